#pragma once
// A file written under a hidden name first and given its own name only once
// its rows are committed: a process cut in between leaves the hidden file
// beside a row that names a file that is not there yet. Whoever finds such a
// row (the upload, the clean-up, the list form showing a signature) finishes
// the step here before it decides the file is gone.

#include <QString>

class UnfertigeDatei {
public:
    // The hidden name a file takes until its rows are committed.
    static QString VerborgenerName(const QString &Name);
    // The own name of a hidden name; empty when Name is no hidden name.
    static QString EigenerName(const QString &Name);
    // Gives the hidden file of Name in Ordner its own name when the file
    // itself is missing: a save was cut before it named its file, and the
    // mending is logged. True when the file exists under its own name now.
    // A rename that fails is logged, and the hidden file stays.
    static bool Vollenden(const QString &Ordner, const QString &Name);
    // The same as the last step of the save that wrote the hidden file: an
    // ordinary rename, logged only when it fails.
    static bool Benennen(const QString &Ordner, const QString &Name);

private:
    static bool NameGeben(const QString &Ordner, const QString &Name, bool Gefunden);
};
