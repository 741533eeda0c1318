// The record editor: one frame per field that the list's insert or update
// statement names in square brackets, in field order, on a scroll box that
// lives as long as the editing act. Values go to the journal the moment a
// frame reports them; "Speichern" finishes the act, "Abbrechen" drops it.

#include "records/SorvantoListe.h"

#include "platform/logging.h"
#include "platform/text.h"
#include "platform/ui/Dialogs.h"
#include "records/FrameEditBasis.h"
#include "records/FrameEditCombo1.h"
#include "records/FrameEditDate1.h"
#include "records/FrameEditDateTime1.h"
#include "records/FrameEditMemo1.h"
#include "records/FrameEditText1.h"
#include "records/FrameEditTime1.h"
#include "store/EditJournal.h"
#include "tables/ListIdsFieldTypes.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace fieldtype = tables::fieldtype;

using platform::Field;
using platform::sql::Query;

namespace {
using platform::text::numberText;
} // namespace

// the buttons

bool TSorvantoListe::AktErlaubt(bool bListeErlaubt, const QString &Meldung)
{
    // The act needs both the button's own permission and permission to edit at the current list
    // level.
    if (bListeErlaubt && FLPC.LetzteStufeEditierenErlaubt())
        return true;
    // A button left over from an earlier screen: the act is not started.
    qCWarning(lcRecords) << "act refused on list" << ListenID << ": not allowed at this level";
    platform::ui::dialogs().showMessage(ContainerLayout, Meldung);
    // After the message the display is rebuilt with -1, which drops the stale buttons.
    StarteDatenanzeige(-1, false);
    return false;
}

void TSorvantoListe::Button_EditClick()
{
    // While an editor is open, the check is skipped and EditStarten only shows that editor again.
    // Editing is allowed only in the detail view, with FAktAendern set.
    if (!VSB
        && !AktErlaubt(!bListenAnsicht && FAktAendern,
                       QStringLiteral("Dieser Datensatz darf nicht bearbeitet werden.")))
        return;
    EditStarten(false);
}

void TSorvantoListe::Button_NEUClick()
{
    // Creating a record needs the list view and FAktNeu.
    if (!VSB
        && !AktErlaubt(bListenAnsicht && FAktNeu,
                       QStringLiteral("In dieser Liste dürfen keine Datensätze angelegt werden.")))
        return;
    EditStarten(true);
}

void TSorvantoListe::EditStarten(bool bNeu)
{
    if (VSB) {
        // One act at a time: the open editor is shown again.
        ZeigeTab(TabItem_EditVSB);
        return;
    }
    // A null guid with no exception means the record is gone. An exception's text is kept to
    // choose the message.
    QUuid guid;
    QString fehler;
    try {
        guid = EditZeileAnlegen(bNeu);
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    }
    if (guid.isNull()) {
        if (!fehler.isEmpty())
            qCWarning(lcRecords) << "cannot start the editor:" << fehler;
        platform::ui::dialogs().showMessage(
            ContainerLayout,
            fehler.isEmpty() ? QStringLiteral("Dieser Datensatz ist auf diesem Gerät nicht mehr vorhanden – der "
                                              "Abgleich hat ihn inzwischen entfernt. Es wurde nichts geändert.")
                             : QStringLiteral("Die Bearbeitung konnte nicht begonnen werden. Bitte versuchen Sie es "
                                              "später erneut."));
        // The host hears of no open editor, and the refreshes it may have
        // held back go on.
        if (QXUReagiereAufEditCancel)
            QXUReagiereAufEditCancel();
        // Only the gone-record case rebuilds the display; after an error the screen is left as it
        // was.
        if (fehler.isEmpty())
            StarteDatenanzeige(-1, false);
        return;
    }
    // FGUIDedit has to be set before the frames are built, because EditFramesErzeugen reads the
    // journal row by this guid.
    FGUIDedit = guid;
    if (QXUReagiereAufEditStart)
        QXUReagiereAufEditStart();

    // The box lives in ColorBox_VSB. Its inner widget has a vertical layout that ends in a
    // stretch, and frames are inserted before the stretch so they stack from the top.
    VSB = new QScrollArea(ColorBox_VSB);
    VSB->setObjectName(QStringLiteral("VSB"));
    VSB->setWidgetResizable(true);
    VSB->setFrameShape(QFrame::NoFrame);
    VSB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inhalt = new QWidget;
    inhalt->setObjectName(QStringLiteral("VSB_Inhalt"));
    inhalt->setAutoFillBackground(true);
    QPalette pal = inhalt->palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    inhalt->setPalette(pal);
    auto *l = new QVBoxLayout(inhalt);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addStretch(1);
    VSB->setWidget(inhalt);
    // The outer layout is created on the first edit only; later boxes are added to the same
    // layout.
    if (!ColorBox_VSB->layout()) {
        auto *cl = new QVBoxLayout(ColorBox_VSB);
        cl->setContentsMargins(0, 0, 0, 0);
    }
    ColorBox_VSB->layout()->addWidget(VSB);

    // The host is told the box is active before the frames are built and the tab is switched.
    VertScrollBoxStatusMelden(true);
    EditFramesErzeugen(VSB);
    ZeigeTab(TabItem_EditVSB);
    // The first field is ready for typing.
    if (auto *erstes = inhalt->findChild<TFrameEditBasis *>()) {
        for (QWidget *w : erstes->findChildren<QWidget *>()) {
            if ((w->focusPolicy() & Qt::ClickFocus) && w->isEnabled()) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void TSorvantoListe::Button_EditSpeichernClick()
{
    // Does nothing unless an editor with a journal row is open. If the focused value cannot be
    // taken over, the editor stays open.
    if (!VSB || FGUIDedit.isNull())
        return;
    // What the user typed into the field that still has the focus counts.
    if (!TFrameEditBasis::FokussiertenWertUebernehmen(VSB))
        return;
    // On a failed save the editor stays open with all its values, so the user can try again or
    // cancel.
    if (!EditSpeichern()) {
        platform::ui::dialogs().showMessage(
            ContainerLayout, QStringLiteral("Die Änderungen konnten nicht gespeichert werden. Der Datensatz ist "
                                            "unverändert; bitte versuchen Sie es noch einmal oder brechen Sie ab."));
        return;
    }
    // The frames are detached before the guid is cleared, so no frame can report a value into the
    // finished act.
    EditFramesStummSchalten();
    FGUIDedit = QUuid();
    if (QXUReagiereAufEditSpeichern)
        QXUReagiereAufEditSpeichern(this);
    ZeigeTab(TabItem_QXU);
    // The box is freed only after the list tab is shown again.
    EditBoxFreigeben();
    StarteDatenanzeige(-1, false);
}

void TSorvantoListe::Button_EditAbbrechenClick()
{
    if (!VSB)
        return;
    // The frames are detached before EditAbbrechen, so no frame reports into the act while it is
    // dropped.
    EditFramesStummSchalten();
    EditAbbrechen();
    ZeigeTab(TabItem_QXU);
    EditBoxFreigeben();
}

void TSorvantoListe::EditFramesStummSchalten()
{
    if (!VSB)
        return;
    // Clears the report callback of every frame in the box.
    for (TFrameEditBasis *f : VSB->findChildren<TFrameEditBasis *>())
        f->setEditSaveDatenAusFrame(nullptr);
}

void TSorvantoListe::EditBoxFreigeben()
{
    // The host is told the box is inactive even when no box exists. VSB is cleared before the
    // delete, so anything reached during teardown sees no open editor; the box is hidden and
    // unparented first.
    VertScrollBoxStatusMelden(false);
    if (VSB) {
        EditFramesStummSchalten();
        QScrollArea *box = VSB;
        VSB = nullptr;
        box->hide();
        box->setParent(nullptr);
        delete box;
    }
}

void TSorvantoListe::VertScrollBoxStatusMelden(bool bAktivieren)
{
    if (QXUVertScrollBoxStatus)
        QXUVertScrollBoxStatus(this, bAktivieren);
}

// the frames

void TSorvantoListe::EditFramesErzeugen(QScrollArea *Box)
{
    QWidget *inhalt = Box ? Box->widget() : nullptr;
    if (!inhalt)
        return;
    try {
        // An empty journal row builds no frames.
        auto zeile = Journal().row(FGUIDedit);
        if (zeile->eof())
            return;

        // EDITistNeu 1 picks the insert statement, and any other value picks the update statement.
        const QString spalte = zeile->fieldByName(QStringLiteral("EDITistNeu")).asInteger() == 1
                                   ? QStringLiteral("PLD_SQLInsert")
                                   : QStringLiteral("PLD_SQLUpdate");
        QString statement;
        {
            auto l = QueryHolen();
            l->setSql(QStringLiteral("select ") + spalte + QStringLiteral(" from ") + FTableListen
                      + QStringLiteral(" where PLD_ID = :id and MandantID = ") + numberText(MandantID));
            // The list id is bound as a parameter, while MandantID is written into the text.
            l->setParam(QStringLiteral("id"), ListenID);
            l->open();
            if (!l->eof())
                statement = l->fields(0).asString().trimmed();
        }

        auto felder = QueryHolen();
        felder->setSql(QStringLiteral("select * from ") + TableFelder + QStringLiteral(" Where MandantID = ")
                       + numberText(MandantID) + QStringLiteral(" AND PFD_PLD_ID = ") + numberText(ListenID)
                       + QStringLiteral(" order by PFD_Reihenfolge"));
        felder->open();
        for (; !felder->eof(); felder->next()) {
            const QString name = felder->fieldByName(QStringLiteral("PFD_FeldName")).asString();
            // A field is used only when its name appears in brackets in the statement; for
            // example, the field Ort needs "[Ort]". A field with an empty name is skipped.
            if (name.isEmpty() || !statement.contains(QLatin1Char('[') + name + QLatin1Char(']')))
                continue;
            EditFrameErzeugen(inhalt, *felder, *zeile);
        }
    } catch (const std::exception &e) {
        // The frames made so far stay; the user can still save or cancel.
        qCWarning(lcRecords) << "building the editor's frames stopped:" << e.what();
    }
}

namespace {
// The start text of a text-like field: numbers in the locale's form
// without group separators and with every digit they have, so that an
// untouched number survives a save unchanged.
QString startText(TSorvantoListe &liste, const Field &wert, int typ, int key, const QString &spalte)
{
    // A non-null Integer or Decimal value that parses as a double goes through ZahlText. Any other
    // value, including one that does not parse, takes the display form from FeldWertFormatieren.
    if ((typ == fieldtype::Integer || typ == fieldtype::Decimal) && !wert.isNull()) {
        bool ok = false;
        const double d = wert.value().toDouble(&ok);
        if (ok)
            return TFrameEdit::ZahlText(d);
    }
    QString text;
    liste.FeldWertFormatieren(wert.value(), typ, key, spalte, text);
    return text;
}

// The frame of a field by its type, with its caption and start value; it
// is not yet told its field, so filling it reports nothing.
TFrameEditBasis *frameForType(TSorvantoListe &liste, QWidget *Inhalt, const Query &Feld, int typ, int key,
                              const QString &spalte, const Field &wert, const QColor &farbe)
{
    // The callbacks capture this pointer and are stored in frames that belong to the box's inner
    // widget.
    TSorvantoListe *form = &liste;
    const int dropDown = Feld.fieldByName(QStringLiteral("PFD_DropDownKey")).asInteger();
    const QString bezeichnung = Feld.fieldByName(QStringLiteral("PFD_Bezeichnung")).asString();
    // A drop-down key makes a combo only for the text-like types; every other type ignores the
    // key.
    const bool combo =
        dropDown != 0
        && (typ == fieldtype::Text || typ == fieldtype::Phone || typ == fieldtype::Email || typ == fieldtype::Web);
    if (combo) {
        auto *f = new TFrameEditCombo(Inhalt);
        f->BezeichnungSetzen(bezeichnung, farbe);
        f->StartwertSetzen(startText(liste, wert, typ, key, spalte));
        // Free typing into the combo needs PFD_DDerlaubeEdit to be 1.
        f->Edit_ComboEdit->setEnabled(Feld.fieldByName(QStringLiteral("PFD_DDerlaubeEdit")).asInteger() == 1);
        f->setDropDownKEY(dropDown);
        f->setEditZeigeAuswahlListe([form](QObject *Sender, int DDK_Key, const QString &sCaption) {
            form->AuswahlListeZeigen(Sender, DDK_Key, sCaption);
        });
        f->setSetzeIgnoreAppEvent([form] { form->IgnoreAppEventSetzen(); });
        return f;
    }
    if (typ == fieldtype::Memo || typ == fieldtype::Address || typ == fieldtype::LongText) {
        auto *f = new TFrameMemo(Inhalt);
        f->BezeichnungSetzen(bezeichnung, farbe);
        f->StartwertSetzen(startText(liste, wert, typ, key, spalte));
        return f;
    }
    if (typ == fieldtype::Date) {
        auto *f = new TFrameEditDate(Inhalt);
        f->BezeichnungSetzen(bezeichnung, farbe);
        // Date and time frames receive the raw value, not a formatted text.
        f->StartwertSetzen(wert.value());
        f->setEditFrameSendIgnoreAppEvent([form] { form->IgnoreAppEventSetzen(); });
        return f;
    }
    if (typ == fieldtype::DateTime) {
        auto *f = new TFrameEditDateTime(Inhalt);
        f->BezeichnungSetzen(bezeichnung, farbe);
        f->StartwertSetzen(wert.value());
        f->setEditFrameSendIgnoreAppEvent([form] { form->IgnoreAppEventSetzen(); });
        return f;
    }
    if (typ == fieldtype::Time) {
        auto *f = new TFrameEditTime(Inhalt);
        f->BezeichnungSetzen(bezeichnung, farbe);
        f->StartwertSetzen(wert.value());
        f->setEditFrameSendIgnoreAppEvent([form] { form->IgnoreAppEventSetzen(); });
        return f;
    }
    // Any other type in the accepted range gets a plain text frame.
    auto *f = new TFrameEdit(Inhalt);
    f->BezeichnungSetzen(bezeichnung, farbe);
    f->StartwertSetzen(startText(liste, wert, typ, key, spalte));
    return f;
}
} // namespace

void TSorvantoListe::EditFrameErzeugen(QWidget *Inhalt, const Query &Feld, const Query &Zeile)
{
    const int typ = Feld.fieldByName(QStringLiteral("PFD_FeldTyp")).asInteger();
    // Only types from Text to Time inclusive get a frame; this depends on the numeric order of the
    // constants.
    if (typ < fieldtype::Text || typ > fieldtype::Time)
        return;
    const QString feldName = Feld.fieldByName(QStringLiteral("PFD_FeldName")).asString();
    const QString spalte = WertSpalte(feldName);
    // WertSpalte maps the field to its value column, and that column must exist in the journal
    // row.
    if (spalte.isEmpty() || !Zeile.hasField(spalte)) {
        // Its values could never be stored; the field is left out.
        qCWarning(lcRecords) << "editor leaves out field" << feldName << "of list" << ListenID
                             << ": not a value column";
        return;
    }
    const int key = Feld.fieldByName(QStringLiteral("PFD_KEY")).asInteger();
    const Field wert = Zeile.fieldByName(spalte);
    // With FColorBeschriftung at 0, the opaque ARGB value 0xFF00008B is used.
    const QColor farbe = QColor::fromRgba(FColorBeschriftung ? FColorBeschriftung : 0xFF00008B);
    TFrameEditBasis *frame = frameForType(*this, Inhalt, Feld, typ, key, spalte, wert, farbe);

    // Only now is the frame told its field: filling it reported nothing.
    frame->setFeldName(spalte);
    frame->setFeldTyp(typ);
    frame->setEditSaveDatenAusFrame(
        [this](QObject *Sender, const QString &FeldName, int FeldTyp, const QVariant &Wert, bool WertIstNULL) {
            return EditSaveDatenAusFrame(Sender, FeldName, FeldTyp, Wert, WertIstNULL);
        });
    // The key is the frame's name and Tag; for example, key 17 gives "F17".
    frame->setObjectName(QStringLiteral("F") + numberText(key));
    frame->setProperty("Tag", key);
    auto *l = static_cast<QVBoxLayout *>(Inhalt->layout());
    // The frame goes before the trailing stretch, so frames keep field order.
    l->insertWidget(l->count() - 1, frame);
}

// deleting

void TSorvantoListe::Button_DeleteClick()
{
    // Unlike editing, deleting has no open-editor shortcut; the level and FAktLoeschen checks
    // always run.
    if (!AktErlaubt(!bListenAnsicht && FAktLoeschen, QStringLiteral("Dieser Datensatz darf nicht gelöscht werden.")))
        return;
    IgnoreAppEventSetzen();
    // The form may be destroyed before the answer arrives, and the QPointer then turns the
    // callback into a no-op.
    QPointer<TSorvantoListe> selbst(this);
    platform::ui::dialogs().askYesNo(ContainerLayout, QStringLiteral("Soll dieser Datensatz gelöscht werden?"),
                                     [selbst](bool bJa) {
                                         if (selbst)
                                             selbst->DatensatzLoeschenAusfuehren(bJa);
                                     });
}

void TSorvantoListe::DatensatzLoeschenAusfuehren(bool bJa)
{
    if (!bJa)
        return;
    QUuid g;
    // On Fehler the record and the list level are kept and only the message is shown.
    const TJournalErgebnis r = EditZeileFertigEintragen(3, true, g);
    if (r == TJournalErgebnis::Fehler) {
        JournalMeldung(r, QStringLiteral("Der Datensatz konnte nicht gelöscht werden. Er ist unverändert; bitte "
                                         "versuchen Sie es später erneut."));
        return;
    }
    // Every other result is reported through JournalMeldung without extra text.
    JournalMeldung(r, QString());
    // Deleted, or already gone: the detail has nothing left to show.
    ListenEbeneZurueck();
    StarteDatenanzeige(-1, false);
    // The host hears of a saved change only when the result is Ok.
    if (r == TJournalErgebnis::Ok && QXUReagiereAufEditSpeichern)
        QXUReagiereAufEditSpeichern(this);
}
