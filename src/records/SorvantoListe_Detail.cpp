// The detail of one record: its toolbar, headers, field entries, child
// lists, signature and documents.

#include "records/SorvantoListe_Fill.h"

#include "platform/logging.h"
#include "platform/text.h"
#include "records/ListenModell.h"
#include "store/Thread.FTPDownload.h"
#include "tables/ListIdsFieldTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace fieldtype = tables::fieldtype;

using platform::sql::Query;

namespace {
using platform::text::numberText;

// The pictures of the file types, drawn in code: a sheet with a folded
// corner and the type's short name.
QImage fileTypeImage(const QString &name)
{
    // Renders a 90 by 90 picture on a transparent background, so only the sheet is drawn; grey is
    // the colour for any name the chain below does not list, such as "DIV".
    QImage img(90, 90, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor farbe(0x6B, 0x72, 0x80);
    if (name == QLatin1String("PDF"))
        farbe = QColor(0xE9, 0x41, 0x30);
    else if (name == QLatin1String("DOC"))
        farbe = QColor(0x2F, 0x6F, 0xD2);
    else if (name == QLatin1String("XLS"))
        farbe = QColor(0x08, 0x9B, 0x5F);
    else if (name == QLatin1String("PIC"))
        farbe = QColor(0x94, 0x77, 0x93);
    else if (name == QLatin1String("UPLOAD"))
        farbe = QColor(0xE0, 0x9A, 0x1C);
    // The five points leave the top right corner cut from (58,6) to (74,22); the two lines that
    // follow draw the fold's inner edges, meeting at (58,22).
    QPolygonF blatt({QPointF(18, 6), QPointF(58, 6), QPointF(74, 22), QPointF(74, 84), QPointF(18, 84)});
    p.setPen(QPen(farbe, 4));
    p.setBrush(Qt::white);
    p.drawPolygon(blatt);
    p.drawLine(QPointF(58, 6), QPointF(58, 22));
    p.drawLine(QPointF(58, 22), QPointF(74, 22));
    QFont f;
    // Only a name of five or more characters gets the 13 pixel size; every other name gets 18.
    f.setPixelSize(name.size() > 4 ? 13 : 18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(farbe);
    if (name == QLatin1String("UPLOAD")) {
        // An arrow up: waiting for its upload.
        QPainterPath pfeil;
        // The second moveTo starts a new subpath, so the shaft from (46,70) up to (46,36) and the
        // arrowhead from (34,48) over the tip to (58,48) are stroked without being joined.
        pfeil.moveTo(46, 70);
        pfeil.lineTo(46, 36);
        pfeil.moveTo(34, 48);
        pfeil.lineTo(46, 36);
        pfeil.lineTo(58, 48);
        // The white brush set for the sheet is still active, so it is cleared here; otherwise the
        // open arrowhead path would be filled.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(farbe, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(pfeil);
    } else {
        // The text is centred in the sheet's body below the fold; "DIV" is written as "..." and
        // any other name as it stands.
        p.drawText(QRectF(18, 30, 56, 44), Qt::AlignCenter,
                   name == QLatin1String("DIV") ? QStringLiteral("...") : name);
    }
    p.end();
    return img;
}

// The upload state is checked before the type, so a PDF that is not yet uploaded still gets
// "UPLOAD". The type is trimmed and upper-cased before comparing, so " jpeg " gives "PIC", and an
// empty or unknown type gives "DIV".
QString imageNameForType(const QString &typ, bool hochgeladen)
{
    if (!hochgeladen)
        return QStringLiteral("UPLOAD");
    const QString t = typ.trimmed().toUpper();
    if (t == QLatin1String("PDF"))
        return QStringLiteral("PDF");
    if (t == QLatin1String("JPG") || t == QLatin1String("JPEG") || t == QLatin1String("PNG")
        || t == QLatin1String("BMP") || t == QLatin1String("TIF") || t == QLatin1String("TIFF"))
        return QStringLiteral("PIC");
    if (t == QLatin1String("DOC") || t == QLatin1String("DOCX"))
        return QStringLiteral("DOC");
    if (t == QLatin1String("XLS") || t == QLatin1String("XLSX"))
        return QStringLiteral("XLS");
    return QStringLiteral("DIV");
}

// A file name delivered by the server is used inside our folder only when it
// is a plain name: no folder parts, nothing that climbs out.
bool isPlainFileName(const QString &name)
{
    return TFTPDownload::IstSchlichterDateiname(name);
}
} // namespace

// isHidden reports an explicit hide, so the test holds even while the bar or its parent is itself
// hidden. The bar shows only when no signature pad is open and at least one of the five buttons is
// not hidden.
void TSorvantoListe::LeisteUntenAnzeigen()
{
    // An open signature pad keeps the bar hidden through redraws.
    const bool padOffen = UnterschriftLayout() && !UnterschriftLayout()->isHidden();
    ToolBar_Unten->setVisible(!padOffen
                              && (!Button_Edit->isHidden() || !Button_Delete->isHidden()
                                  || !ImageButtonUnterschrift->isHidden() || !Layout_FotoBtn->isHidden()
                                  || !Button_Funktionen->isHidden()));
}

// Does nothing unless EditKnoepfe is set; DetailKnoepfe sets it before its first call.
void TSorvantoListe::EditKnoepfeSetzen(const TFill &f)
{
    if (!f.EditKnoepfe)
        return;
    // The flags of the level shown. At the start of a fill they may still be
    // those of an earlier look at it (or of a level just pushed); at its end
    // this fill has set them, and a record signed here forbids what its list
    // forbids after a signature. Both times the buttons follow them.
    const bool darf = FLPC.LetzteStufeEditierenErlaubt();
    // In the list view only the New button counts, and the bar's visibility follows that button
    // directly instead of going through LeisteUntenAnzeigen.
    if (f.bLA) {
        FAktNeu = f.DarfNeu;
        const bool neu = f.DarfNeu && darf;
        Button_NEU->setVisible(neu);
        ToolBar_Unten->setVisible(neu);
        return;
    }
    // The FAkt flags keep the list's own permissions without the level check; AktErlaubt adds that
    // check again when a button is pressed.
    FAktAendern = f.DarfAendern;
    FAktLoeschen = f.DarfLoeschen;
    // Once a signature is shown, signing is no longer offered for this record.
    FAktSignieren = f.DarfSignieren && !f.UnterschriftGezeigt;
    Button_Edit->setVisible(f.DarfAendern && darf);
    Button_Delete->setVisible(f.DarfLoeschen && darf);
    // A record is signed once.
    ImageButtonUnterschrift->setVisible(f.DarfSignieren && bBerechtigtEdit && darf && !f.UnterschriftGezeigt);
    LeisteUntenAnzeigen();
}

// Computes the record's permissions into f and then sets the buttons from them. bDokumente is
// reset first, so it is false whenever UnterschriftUndDokumente does not set it.
void TSorvantoListe::DetailKnoepfe(TFill &f, bool &bDokumente)
{
    f.EditKnoepfe = true;
    f.DarfAendern = UpdateErlaubt(f.PLD);
    f.DarfLoeschen = DeleteErlaubt(f.PLD);
    Button_NEU->hide();
    bDokumente = false;
    f.DarfSignieren = UnterschriftUndDokumente(f.PLD, bDokumente);
    // The photo button needs documents on this list, and the list must not be display-only.
    Layout_FotoBtn->setVisible(bDokumente && !DokNurAnzeige(f.PLD));
    Button_Funktionen->setVisible(FunktionenVorhanden(f.PLD));
    // Decided again at the end of the fill, from the flags it sets.
    EditKnoepfeSetzen(f);
    Button_sortierung->hide();
    // On a phone the search is always hidden; otherwise it shows when the last position was a list
    // view in either pane. If there is no last position, the search is hidden.
    if (QXUiAmPhone) {
        SucheAnzeigen(false);
    } else {
        const TListenPosition *t = FLPC.Letzte();
        SucheAnzeigen(t && (t->bListenansicht || t->leftbListenansicht));
    }
}

void TSorvantoListe::DetailHeader(TFill &f, const QString &Text)
{
    // The header is added to the model and passed to the view at once. With FColorHintergrund at
    // 0, the colour of code "S" is used.
    TListenEintrag &h = f.M->Add();
    h.IstHeader = true;
    h.HeaderText = Text;
    h.FarbeHeader = FColorHintergrund ? FColorHintergrund : FarbeAusCode(QStringLiteral("S"));
    ListView_RechtsUpdateObjects(f.View, h);
}

// The field definitions are opened once, and DetailFelder rewinds them for each record row. The
// signature and document decisions are taken once, before the loop.
void TSorvantoListe::DetailFuellen(TFill &f)
{
    bool dokumente = false;
    DetailKnoepfe(f, dokumente);
    const bool unterschrift = f.DarfSignieren;

    auto felder = QueryHolen();
    felder->setSql(FAbfrage.fieldsSql(f.PLD));
    felder->open();

    auto rec = QueryHolen();
    // beforeQuery runs before detailSql builds the statement for this fill.
    FAbfrage.beforeQuery(QStringLiteral("Detail"));
    rec->setSql(FAbfrage.detailSql(f));
    rec->open();

    // FFuellListe names the list being filled, and the guard sets it back to -1 on every exit,
    // including an exception thrown from the loop.
    FFuellListe = f.PLD;
    struct ResetOnExit {
        int &target;
        ~ResetOnExit() { target = -1; }
    } zurueck{FFuellListe};

    // For each record row the sections are appended in a fixed order: edit-status note, header,
    // fields, child lists, signature, documents.
    for (; !rec->eof(); rec->next()) {
        if (rec->fieldByName(QStringLiteral("IstEditStatus")).asFloat() > 0)
            DetailHeader(f, QStringLiteral("geänderter Datensatz wird verarbeitet"));
        const QString kopf = rec->fieldByName(QStringLiteral("Header")).asString();
        if (!kopf.trimmed().isEmpty())
            DetailHeader(f, kopf);
        DetailFelder(f, *felder, *rec);
        KindListenFuellen(f);
        if (unterschrift)
            UnterschriftAbschnitt(f);
        if (dokumente)
            DokumenteAbschnitt(f);
    }
    // UnterschriftAbschnitt may have hidden the signature button, so the bar is decided again from
    // the final button states.
    LeisteUntenAnzeigen();
}

void TSorvantoListe::DetailFelder(TFill &f, Query &Felder, const Query &Rec)
{
    // Felder is shared by every record row of the fill, so it is rewound before each pass.
    for (Felder.first(); !Felder.eof(); Felder.next()) {
        const QString feldName = Felder.fieldByName(QStringLiteral("PFD_FeldName")).asString().trimmed();
        // A field that names no column of the record has no value to show.
        if (feldName.isEmpty() || !Rec.hasField(feldName))
            continue;
        const platform::Field wert = Rec.fieldByName(feldName);
        // A value that is empty or only whitespace is skipped.
        if (wert.asString().trimmed().isEmpty())
            continue;
        // The empty date is day 0 of the date count, 1899-12-30 at midnight.
        const QDateTime dt = wert.asDateTime();
        // Only columns whose names start with "Datum", in any case, are checked for the empty
        // date; other columns that hold this value are still shown.
        if (feldName.startsWith(QLatin1String("Datum"), Qt::CaseInsensitive) && dt.isValid()
            && dt.date() == QDate(1899, 12, 30) && dt.time() == QTime(0, 0))
            continue;
        const int typ = Felder.fieldByName(QStringLiteral("PFD_FeldTyp")).asInteger();
        TListenEintrag &e = f.M->Add();
        e.Bezeichnung = Felder.fieldByName(QStringLiteral("PFD_Bezeichnung")).asString();
        e.FarbeBezeichnung = QXUStyleBookVorhanden && FColorBeschriftung ? FColorBeschriftung
                                                                         : FarbeAusCode(QStringLiteral("S"));
        // The type, the field key and the column name let FeldWertFormatieren choose the display
        // form, which it writes into Text1.
        FeldWertFormatieren(wert.value(), typ, Felder.fieldByName(QStringLiteral("PFD_KEY")).asInteger(), feldName,
                            e.Text1);
        e.FarbeText1 = FarbeAusCode(Felder.fieldByName(QStringLiteral("PFD_Textfarbe")).asString());
        // The field type is stored as text. Child lists use "-1000", the signature "-2000" and
        // documents "-3000", which keeps these rows apart from field rows.
        e.TextDatenTyp = numberText(typ);
        // Every type from Address to Web inclusive gets an accessory; this depends on the numeric
        // order of the fieldtype constants.
        e.AccessoryVisible = typ >= fieldtype::Address && typ <= fieldtype::Web;
        ListView_RechtsUpdateObjects(f.View, e);
    }
}

// child lists

void TSorvantoListe::KindListenFuellen(TFill &f)
{
    // When the query returns no child list, no "Weiterführend..." header is added.
    auto q = QueryHolen();
    q->setSql(FAbfrage.childListsSql(f.PLD, f.OBJ, bBerechtigtInsert));
    q->open();
    if (q->eof())
        return;

    TListenEintrag &h = f.M->Add();
    h.IstHeader = true;
    h.HeaderText = QStringLiteral("Weiterführend...");
    h.FarbeHeader = FColorHintergrund ? FColorHintergrund : FarbeAusCode(QStringLiteral("S"));

    for (; !q->eof(); q->next())
        KindListeEintragen(f, *q);
}

void TSorvantoListe::KindListeEintragen(TFill &f, const Query &q)
{
    // The Tag carries the child list's id, and the field names that link parent and child are kept
    // in the entry for following the link.
    const int pld = q.fieldByName(QStringLiteral("PLD_ID")).asInteger();
    const QString name = q.fieldByName(QStringLiteral("PLD_Bezeichnung")).asString();
    const QString feldBez = q.fieldByName(QStringLiteral("FeldBez")).asString();
    const QString feldBezChild = q.fieldByName(QStringLiteral("FeldBezChild")).asString();
    if (!ListeErlaubt(pld)
        || !KindEintragZeigen(f, pld, q.fieldByName(QStringLiteral("IstInsert")).asInteger(),
                              q.fieldByName(QStringLiteral("IstParentDef")).asInteger(), feldBez, feldBezChild))
        return;
    TListenEintrag &e = f.M->Add();
    e.Tag = pld;
    e.AccessoryVisible = true;
    e.Bezeichnung.clear();
    e.Text1 = name;
    e.FarbeText1 = FarbeAusCode(QStringLiteral("S"));
    e.TextDatenTyp = QStringLiteral("-1000");
    e.TextFeldnameID = feldBez;
    e.TextFeldnameChildID = feldBezChild;
    // Every nonzero AllowEdit becomes "1"; for example, 2 gives "1".
    e.TextPARAllowEdit = q.fieldByName(QStringLiteral("AllowEdit")).asInteger() == 0 ? QStringLiteral("0")
                                                                                     : QStringLiteral("1");
    e.TextListeBezeichnung = name;
    ListView_RechtsUpdateObjects(f.View, e);
    // In the left pane, the entry that matches the last position by both list id and name is
    // marked for selection; Count() - 1 is the index of the entry just added.
    if (f.Links) {
        const TListenPosition *t = FLPC.Letzte();
        if (t && t->PLD_ID == pld && t->sListenName == name)
            f.LinksAuswahl = f.M->Count() - 1;
    }
}

// A child list is shown without a query when inserting is allowed (IstInsert > 0) or it has no
// parent definition (IstParentDef 0). In every other case it is shown only when childRowsPresent
// finds rows for list C.
bool TSorvantoListe::KindEintragZeigen(const TFill &f, int C, int IstInsert, int IstParentDef, const QString &FeldBez,
                                       const QString &FeldBezChild)
{
    if (IstInsert > 0)
        return true;
    if (IstParentDef == 0)
        return true;
    return FAbfrage.childRowsPresent(f, C, FeldBez, FeldBezChild);
}

// signature section

void TSorvantoListe::UnterschriftAbschnitt(TFill &f)
{
    // The local search needs a files path. UnterschriftVollenden runs first, and then the
    // name-sorted first match of sign_<PLD>_<OBJ>_*.jpg is taken; for example, PLD 12 and OBJ 345
    // match sign_12_345_*.jpg.
    QString lokal;
    if (!QXUDateienPfad.isEmpty()) {
        UnterschriftVollenden(f.PLD, f.OBJ);
        const QDir dir(UnterschriftenPfad());
        const QStringList treffer = dir.entryList({QStringLiteral("sign_") + numberText(f.PLD) + QStringLiteral("_")
                                                   + numberText(f.OBJ) + QStringLiteral("_*.jpg")},
                                                  QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        if (!treffer.isEmpty())
            lokal = dir.filePath(treffer.first());
    }
    QString server;
    // The server is asked only when no local picture was found.
    if (lokal.isEmpty() && UnterschriftAufServerSuchen(f.PLD, f.OBJ, server)) {
        // A signature of another device lies under its register name once
        // fetched; looking there first keeps a redraw from fetching it again.
        server = server.trimmed();
        if (!QXUDateienPfad.isEmpty() && isPlainFileName(server)) {
            const QString dort = QDir(UnterschriftenPfad()).filePath(server);
            if (QFileInfo(dort).isFile())
                lokal = dort;
        }
    }
    // With neither a local file nor a server name, no section is added and UnterschriftGezeigt
    // stays false, so signing can still be offered.
    if (lokal.isEmpty() && server.trimmed().isEmpty())
        return;

    // The flag is set even when the picture is only about to be downloaded, so EditKnoepfeSetzen
    // also hides the sign button in that case.
    f.UnterschriftGezeigt = true;
    TListenEintrag &h = f.M->Add();
    h.IstHeader = true;
    h.HeaderText = QStringLiteral("Unterschrift");
    h.FarbeHeader = FColorHintergrund ? FColorHintergrund : FarbeAusCode(QStringLiteral("S"));

    TListenEintrag &e = f.M->Add();
    e.TextDatenTyp = QStringLiteral("-2000");
    e.AccessoryVisible = false;
    // A picture that cannot be read is logged, and the entry stays with an empty image.
    if (!lokal.isEmpty()) {
        QImageReader leser(lokal);
        e.Bild = leser.read();
        if (e.Bild.isNull())
            qCWarning(lcRecords) << "cannot read the signature picture" << lokal << leser.errorString();
    } else if (isPlainFileName(server)) {
        // The download is only started here; on a later fill the file is found under its register
        // name by the check above.
        TaskDownloadFilesVonFTP(server);
    } else {
        qCWarning(lcRecords) << "signature file name of record" << f.OBJ << "is not a plain file name, not fetched";
    }
    e.BildVisible = true;
    e.Hoehe = 100;
    ImageButtonUnterschrift->hide();
}

// documents section

void TSorvantoListe::DokumenteAbschnitt(TFill &f)
{
    // A std::exception at any point ends the section with a log line; the header and the entries
    // already added remain.
    try {
        const QString PLD = numberText(f.PLD), OBJ = numberText(f.OBJ), M = numberText(MandantID);
        auto q = QueryHolen();
        // The register rows in TableDaten for this record and list count as uploaded (1), and the
        // record's non-signature files in TableDateien bring their own upload flag. Grouping by
        // type, name and cloud name sums these flags, so a file present in both gets at least 1
        // and counts as uploaded. The ids are written into the text rather than bound as
        // parameters.
        q->setSql(QStringLiteral(
                      " Select Text1, Text2, Text3, sum(Uploaded) Uploaded  from (  SELECT  Text1, Text2, Text3, 1 "
                      "Uploaded  FROM ")
                  + TableDaten + QStringLiteral(" WHERE ") + QStringLiteral("  pld_id = ")
                  + QString::number(tables::listid::FileRegister) + QStringLiteral(" AND ")
                  + QStringLiteral("  PAR_ID = ") + OBJ + QStringLiteral(" AND ") + QStringLiteral("  Zahl1 = ") + PLD
                  + QStringLiteral(" AND ") + QStringLiteral("  Zahl2 = 0 AND ") + QStringLiteral("  MandantID = ") + M
                  + QStringLiteral(" UNION ALL ") + QStringLiteral(" SELECT ") + QStringLiteral(" DAT_Typ Text1, ")
                  + QStringLiteral(" DAT_Filename Text2, ") + QStringLiteral(" Dat_FilenameInCloud Text3, ")
                  + QStringLiteral(" DAT_FTPuploaded Uploaded ") + QStringLiteral(" FROM ") + TableDateien
                  + QStringLiteral("  Where ") + QStringLiteral("  MandantID = ") + M + QStringLiteral(" AND ")
                  + QStringLiteral("  DAT_PLD_ID = ") + PLD + QStringLiteral(" AND ")
                  + QStringLiteral("  DAT_OBJ_ID = ") + OBJ + QStringLiteral(" AND ")
                  + QStringLiteral("  DAT_IstUnterschrift = 0 ") + QStringLiteral(" ) ")
                  + QStringLiteral(" group by Text1,Text2,Text3"));
        q->open();
        if (q->eof())
            return;
        TListenEintrag &h = f.M->Add();
        h.IstHeader = true;
        h.HeaderText = QStringLiteral("Dokumente");
        h.FarbeHeader = FColorHintergrund ? FColorHintergrund : FarbeAusCode(QStringLiteral("S"));
        for (; !q->eof(); q->next()) {
            TListenEintrag &e = f.M->Add();
            e.Text1 = q->fieldByName(QStringLiteral("Text2")).asString();
            e.FarbeText1 = FarbeAusCode(QStringLiteral("S"));
            const QString cloud = q->fieldByName(QStringLiteral("Text3")).asString();
            const QString bild = imageNameForType(q->fieldByName(QStringLiteral("Text1")).asString(),
                                                  q->fieldByName(QStringLiteral("Uploaded")).asFloat() != 0);
            e.Bild = QImage();
            // Only pictures get a thumbnail, and only when a plain cloud name lies in the
            // documents folder; the file is scaled to 45 by 45 while it is read.
            if (bild == QLatin1String("PIC") && !QXUDateienPfad.isEmpty() && isPlainFileName(cloud)) {
                const QString pfad = QDir(DokumentePfad()).filePath(cloud);
                if (QFileInfo::exists(pfad)) {
                    QImageReader leser(pfad);
                    leser.setScaledSize(QSize(45, 45));
                    e.Bild = leser.read();
                }
            }
            // The drawn type picture is used when the type is not a picture, the file is missing
            // or it could not be read.
            if (e.Bild.isNull())
                e.Bild = fileTypeImage(bild);
            e.BildVisible = true;
            e.TextDatenTyp = QStringLiteral("-3000");
            // The cloud name is kept in TextFeldnameID for opening the document later.
            e.TextFeldnameID = cloud;
            e.AccessoryVisible = true;
            ListView_RechtsUpdateObjects(f.View, e);
        }
    } catch (const std::exception &e) {
        qCWarning(lcRecords) << "documents of record" << f.OBJ << "not shown:" << e.what();
    }
}
