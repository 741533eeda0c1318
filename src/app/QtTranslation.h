#pragma once
// Qt's own texts (the buttons of message boxes, the context menus of edit
// fields, the file dialogs) in German, as every text of the program is.

class QCoreApplication;

// Loads Qt's German translation and installs it on the application; the
// translator is owned by the application. False (and a log line) when the
// translation files are not installed: Qt then keeps its English texts.
bool installGermanQtTranslation(QCoreApplication &app);
