#include "app/QtTranslation.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace {

// Qt's own translation folder first, then Debian's.
QStringList translationFolders()
{
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral("/usr/share/qt6/translations")};
}

QString folderHolding(const QString &baseName)
{
    for (const QString &folder : translationFolders())
        if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(baseName + QStringLiteral(".qm"))).isFile())
            return folder;
    return {};
}

} // namespace

bool installGermanQtTranslation(QCoreApplication &app)
{
    // "qtbase" holds every text of the widgets the program uses.
    const QString name = QStringLiteral("qtbase_de");
    const QString folder = folderHolding(name);
    auto *translator = new QTranslator(&app);
    if (folder.isEmpty() || !translator->load(name, folder)) {
        qCWarning(lcUi) << "Qt's German translation" << name << "not found in" << translationFolders()
                        << "- Qt's own texts stay English";
        delete translator;
        return false;
    }
    if (!QCoreApplication::installTranslator(translator)) {
        qCWarning(lcUi) << "Qt's German translation could not be installed";
        delete translator;
        return false;
    }
    // Numbers and dates that Qt formats by itself follow the same language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return true;
}
