#pragma once
// The login check in its two halves, so that the network half can run off
// the main thread: what the user typed, and what the server half found.

#include <QString>

// The login as typed (passwords plain).
struct TLoginDaten {
    int MandantPIN = 0;
    QString MandantKennwort, UserKurz, userKennwort;
};

// What the server half found: plain values, made without touching the data
// module; Tdm::ServerLoginUebernehmen applies them on the main thread.
struct TServerLoginErgebnis {
    bool Verbunden = false;           // a base path accepted the connect
    bool Erreichbar = true;           // false: a connect or statement got no answer at all
    bool ZertifikatAbgelehnt = false; // why not: the host's certificate was not accepted
    bool FirmaGeprueft = false;       // the company lookup answered; FirmaID is its result
    int FirmaID = 0;                  // 0 or below: no such active company
    bool FirmaGelesen = false;
    QString FirmaName;
    int Status = 0;
    bool UserGefunden = false;
    QString UserName;
    int LPEID = 0;
    bool Gueltig = false; // the server accepts the login
};
