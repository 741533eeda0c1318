// Signatures: the pad below the list, saving its picture with its file row
// and signing journal row, the lookups of the list definition, and fetching
// the picture of a signature made on another device.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/ui/Dialogs.h"
#include "records/FrameUnterschrift1.h"
#include "store/UnfertigeDatei.h"
#include "store/Thread.FTPDownload.h"
#include "tables/ListIdsFieldTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLayout>
#include <QUuid>
#include <QWidget>

namespace {

// Leading and trailing blanks and control characters do not count.
QString ohneRand(const QString &s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && s.at(a).unicode() <= 32)
        ++a;
    while (b > a && s.at(b - 1).unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}


} // namespace

// names

QString TSorvantoListe::UnterschriftDateiname(bool AlsSuchmaske, const QDateTime &Zeit) const
{
    return QStringLiteral("sign_") + QString::number(ListenID) + QLatin1Char('_') + QString::number(ObjektID)
           + QLatin1Char('_') + (AlsSuchmaske ? QStringLiteral("*") : ZeitstempelText(Zeit)) + QStringLiteral(".jpg");
}

// the pad

void TSorvantoListe::ImageButtonUnterschriftClick()
{
    if (!AktErlaubt(!bListenAnsicht && FAktSignieren && bBerechtigtEdit,
                    QStringLiteral("Dieser Datensatz darf nicht unterschrieben werden.")))
        return;
    UnterschriftStarten();
}

TFrameUnterschrift *TSorvantoListe::FrameUnterschrift() const
{
    return FUnterschriftLayout ? FUnterschriftLayout->findChild<TFrameUnterschrift *>() : nullptr;
}

void TSorvantoListe::UnterschriftStarten()
{
    UnterschriftLayoutFreigeben(false);
    auto *layout = new QWidget(TabItem_QXU);
    layout->setObjectName(QStringLiteral("UnterschriftLayout"));
    layout->setFixedHeight(300);
    if (TabItem_QXU->layout())
        TabItem_QXU->layout()->addWidget(layout); // below everything: the bottom of the list tab
    FUnterschriftLayout = layout;
    UnterschriftFrameErzeugen(layout);
    layout->show();
    ToolBar_Unten->hide();
}

void TSorvantoListe::UnterschriftFrameErzeugen(QWidget *Layout)
{
    if (QXUReagiereAufEditStart)
        QXUReagiereAufEditStart();
    auto *frame = new TFrameUnterschrift(Layout);
    auto *l = new QVBoxLayout(Layout);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(frame);
    frame->NotifySignAbbrechenClick = [this](QObject *Sender) { UnterschriftAbbrechen(Sender); };
    frame->NotifySignSpeichernClick = [this](QObject *Sender, const QImage &Bild) {
        UnterschriftSpeichern(Sender, Bild);
    };
    frame->MandantID = MandantID;
    frame->PLD_ID = ListenID;
    frame->OBJ_ID = ObjektID;
}

void TSorvantoListe::UnterschriftLayoutFreigeben(bool bSpeichern)
{
    if (!FUnterschriftLayout)
        return;
    if (QXUReagiereAufEditCancel)
        QXUReagiereAufEditCancel();
    if (bSpeichern) {
        FUnterschriftLayout->hide();
        ToolBar_Unten->show();
    } else {
        QWidget *weg = FUnterschriftLayout;
        FUnterschriftLayout = nullptr;
        weg->hide();
        weg->setParent(nullptr);
        // Later: this may run inside a click of the pad's own buttons.
        weg->deleteLater();
    }
}

// save and cancel

void TSorvantoListe::UnterschriftAbbrechen(QObject *Sender)
{
    Q_UNUSED(Sender);
    UnterschriftLayoutFreigeben(true);
    StarteDatenanzeige(-1, false);
    if (QXUReagiereAufEditCancel)
        QXUReagiereAufEditCancel();
}

void TSorvantoListe::UnterschriftSpeichern(QObject *Sender, const QImage &DieUnterschrift)
{
    Q_UNUSED(Sender);
    UnterschriftLayoutFreigeben(true);
    const QString ordner = UnterschriftenPfad();
    const QDateTime jetzt = FUhr ? FUhr() : QDateTime::currentDateTime();
    const QString name = UnterschriftDateiname(false, jetzt);
    const QString pfad = QDir(ordner).filePath(name);
    // Any picture under the signature mask counts as the record's signature,
    // so the picture is written under a hidden name and takes its own name
    // only once its rows are committed. A process killed before the commit
    // leaves the record unsigned, with nothing registered; the hidden file
    // goes with the clean-up of unregistered files. One killed after it
    // leaves registered rows beside the hidden file: the next look at the
    // signature, the upload and the clean-up give it its name.
    const QString neu = QDir(ordner).filePath(UnfertigeDatei::VerborgenerName(name));

    QString fehler;
    if (QXUDateienPfad.isEmpty())
        fehler = QStringLiteral("kein Firmenordner");
    else if (!QDir().mkpath(ordner))
        fehler = QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(ordner);
    if (!fehler.isEmpty() || !JpegSchreiben(DieUnterschrift, neu, fehler)) {
        qCWarning(lcRecords) << "cannot save the signature" << pfad << fehler;
        platform::ui::dialogs().showMessage(
            ContainerLayout, QStringLiteral("Die Unterschrift kann nicht gespeichert werden.\n%1").arg(fehler));
        return;
    }

    // The file row and the signing row stand or fall together: a signature
    // the server signs must also arrive, and a file nobody registered would
    // only be removed by the clean-up.
    bool ok = false;
    QUuid signierZeile;
    try {
        const bool signieren = SignSQLVorhanden(ListenID);
        // The query keeps the shared connection open while the guard lives.
        // BEGIN takes the file exclusively, as every save of the editor
        // does: it waits there until a running sync has let go, so the
        // COMMIT cannot find the file busy.
        const auto halter = QueryHolen();
        platform::sql::Transaction tr(*halter, platform::sql::Transaction::Lock::Exclusive);
        if (DateiEintragen(name, name, true, QStringLiteral("jpg"), ordner, jetzt)
            && (!signieren || EditZeileFertigEintragen(4, false, signierZeile) == TJournalErgebnis::Ok)) {
            tr.commit();
            ok = true;
        }
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "signature of record" << ObjektID << "not registered:" << e.what();
    }
    // A sync run that found the committed row first may have named it already.
    bool zeilenBleiben = false;
    if (ok && !UnfertigeDatei::Vollenden(ordner, name)) {
        qCWarning(lcRecords) << "cannot give the signature its name" << pfad;
        ok = false;
        zeilenBleiben = !UnterschriftZeilenZuruecknehmen(name, signierZeile);
    }
    if (!ok) {
        // Rows that could not be taken back name the hidden picture: it stays
        // for whoever finds them next to give it its name.
        if (zeilenBleiben)
            qCWarning(lcRecords) << "signature rows stay registered, its picture keeps the hidden name" << neu;
        else if (QFileInfo::exists(neu) && !QFile::remove(neu))
            qCWarning(lcRecords) << "cannot remove the unregistered signature" << neu;
        platform::ui::dialogs().showMessage(ContainerLayout,
                                            QStringLiteral("Die Unterschrift kann nicht eingetragen werden."));
        StarteDatenanzeige(-1, false);
        return;
    }
    if (QXUReagiereAufEditSpeichern)
        QXUReagiereAufEditSpeichern(this);
    StarteDatenanzeige(-1, false);
}

// The rows of a signature whose picture could not take its name: without
// them nothing is sent, and the server signs nothing without its picture.
bool TSorvantoListe::UnterschriftZeilenZuruecknehmen(const QString &Dateiname, const QUuid &SignierZeile)
{
    try {
        const auto q = QueryHolen();
        platform::sql::Transaction tr(*q, platform::sql::Transaction::Lock::Exclusive);
        if (!TableDateien.isEmpty()) {
            q->setSql(QStringLiteral(" delete from ") + TableDateien + QStringLiteral(" where MandantID = ")
                      + QString::number(MandantID) + QStringLiteral(" and DAT_FileNameInCloud = :name"));
            q->setParam(QStringLiteral("name"), Dateiname);
            q->execSql();
        }
        if (!SignierZeile.isNull() && !TableEDIT.isEmpty()) {
            q->setSql(QStringLiteral(" delete from ") + TableEDIT + QStringLiteral(" where EDITGUID = :g"));
            q->setParam(QStringLiteral("g"), guidText(SignierZeile));
            q->execSql();
        }
        tr.commit();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "rows of the unnamed signature" << Dateiname << "not taken back:" << e.what();
        return false;
    }
}

// list definition

bool TSorvantoListe::SignSQLVorhanden(int PLD)
{
    if (!bBerechtigtEdit || TableEDIT.isEmpty()
        || ProbeCache(FSpaltePLD_SQLSignExist, FTableListen, QStringLiteral("PLD_SQLSign")) != 1)
        return false;
    try {
        auto q = QueryHolen();
        q->setSql(QStringLiteral(" select PLD_SQLSign from ") + FTableListen
                  + QStringLiteral(" where PLD_ID = :id and MandantID = ") + QString::number(MandantID));
        q->setParam(QStringLiteral("id"), PLD);
        q->open();
        return !q->eof() && !ohneRand(q->fields(0).asString()).isEmpty();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot read the signing statement of list" << PLD << e.what();
        return false;
    }
}

bool TSorvantoListe::UnterschriftAufServerSuchen(int PLD, int OBJ, QString &Dateiname)
{
    Dateiname.clear();
    try {
        auto q = QueryHolen();
        q->setSql(QStringLiteral(" select Text2 from ") + TableDaten + QStringLiteral(" where Mandantid = ")
                  + QString::number(MandantID) + QStringLiteral("   and PLD_ID = ") + QString::number(tables::listid::FileRegister) + QStringLiteral(" ")
                  + QStringLiteral("   and PAR_ID = :obj   and Zahl1 = :pld   and Zahl2 = 1"));
        q->setParam(QStringLiteral("obj"), OBJ);
        q->setParam(QStringLiteral("pld"), PLD);
        q->open();
        if (q->eof())
            return false;
        Dateiname = q->fields(0).asString();
        return !Dateiname.trimmed().isEmpty();
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "cannot look up the signature of record" << OBJ << e.what();
        return false;
    }
}

// fetching a picture

void TSorvantoListe::TaskDownloadFilesVonFTP(const QString &CloudName)
{
    // One fetch per name; the redraw that follows it finds the file under
    // its register name.
    if (QXUDateienPfad.isEmpty() || FSignaturAbrufe.contains(CloudName))
        return;
    FSignaturAbrufe.insert(CloudName);
    const std::shared_ptr<TMeldeWache> wache = Wache();
    const TFTPZugang zugang = FTPZugang();
    const QString ordner = UnterschriftenPfad();
    TFTPDownload::Pool().start([this, wache, zugang, ordner, CloudName] {
        const bool ok = TFTPDownload::DateiHolen(zugang, CloudName, ordner, CloudName, wache->AbbruchFlag())
                        == TFTPDownload::TErgebnis::Ok;
        // Runs only while the form exists.
        wache->Senden([this, CloudName, ok] {
            FSignaturAbrufe.remove(CloudName);
            if (ok)
                StarteDatenanzeige(-1, false);
        });
    });
}
