#include <QApplication>
#include <QMainWindow>

#include "store/DM_Sqlite1.h"
#include "store/dm1.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Tdm data;
    data.DataModuleCreate();
    TDM_Sqlite sqlite;
    sqlite.DataModuleCreate();
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("TARN"));
    w.show();
    return app.exec();
}
