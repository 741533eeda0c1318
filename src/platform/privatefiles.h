#pragma once
// The local database holds the stored logins with both passwords, and a
// company's folder the decrypted copies of its documents: both are the
// user's alone. New folders are made 0700 and new files 0600; folders and
// files left more open by an older version are tightened when the program
// starts.

#include <QString>

class QFileDevice;

namespace platform::privatefiles {

// Creates the folder and its missing parents, each readable by the user only.
// Folders that exist already keep their rights. False when it cannot be made.
bool makePrivateFolder(const QString &path);

// Takes every right of group and others off an existing file or folder.
// False when that fails; True when there was nothing to take.
bool restrictToOwner(const QString &path);

// Makes a file just opened for writing the user's alone (0600) before
// anything is written to it. For a QSaveFile that is its temporary file,
// whose rights the final name keeps. False (logged) when that fails.
bool keepToOwner(QFileDevice &openFile);

// restrictToOwner for a folder and everything in it, hidden entries
// included; links are neither followed nor changed. Failures are logged.
void restrictTreeToOwner(const QString &folder);

// Makes the database's folder 0700, creates the file empty with 0600 when it
// is missing (SQLite gives its journal files the rights of the file) and
// tightens the file and an existing "-journal", "-wal" or "-shm" beside it.
// Failures are logged; opening the database reports the ones that matter.
void secureDatabaseFile(const QString &dbPath);

} // namespace platform::privatefiles
