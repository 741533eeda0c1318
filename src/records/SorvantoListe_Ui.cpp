// The widgets of the list form. Every widget carries its component name as
// objectName; icon-only buttons have a German tooltip and accessible name.

#include "records/ListenModell.h"
#include "records/SorvantoListe.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the widget's objectName and hands back the same pointer with its own type, so a widget can
// be created, named and stored in one assignment, as in named(new QLabel, "Label_Top").
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The toolbar pictures, drawn in code so that the button colour tints them.
enum class Picture { Back, Up, Down, Search, Delete, New, Edit, Functions, Photo, Library, Signature, Scan, Clear };

// The bars' pictures: back, sort direction, search, scan and clear.
void barPath(Picture b, QPainterPath &path)
{
    // Each case adds strokes on the 48 by 48 canvas that pictureIcon draws on, so all coordinates
    // lie between 0 and 48. The paths are only stroked and never filled, so a closed ellipse shows
    // as a ring.
    switch (b) {
    case Picture::Back:
        path.moveTo(28, 12);
        path.lineTo(16, 24);
        path.lineTo(28, 36);
        break;
    case Picture::Up:
        path.moveTo(24, 38);
        path.lineTo(24, 10);
        path.moveTo(14, 20);
        path.lineTo(24, 10);
        path.lineTo(34, 20);
        break;
    case Picture::Down:
        path.moveTo(24, 10);
        path.lineTo(24, 38);
        path.moveTo(14, 28);
        path.lineTo(24, 38);
        path.lineTo(34, 28);
        break;
    case Picture::Search:
        path.addEllipse(QPointF(21, 21), 10, 10);
        path.moveTo(28, 28);
        path.lineTo(38, 38);
        break;
    case Picture::Scan:
        // Six vertical strokes at uneven spacing, 12 px down to 36 px, read as a barcode.
        for (int x : {12, 17, 21, 27, 31, 36}) {
            path.moveTo(x, 12);
            path.lineTo(x, 36);
        }
        break;
    case Picture::Clear:
        path.addEllipse(QPointF(24, 24), 13, 13);
        path.moveTo(19, 19);
        path.lineTo(29, 29);
        path.moveTo(29, 19);
        path.lineTo(19, 29);
        break;
    // A picture from another group adds nothing here and leaves the path empty. pictureIcon only
    // sends this group's pictures to this function.
    default:
        break;
    }
}

// The record acts' pictures: delete, new, edit, functions.
void recordActionPath(Picture b, QPainterPath &path)
{
    // Same 48 by 48 grid and stroke-only drawing as barPath. Delete is a lid line with a handle on
    // top of a tapering bin.
    switch (b) {
    case Picture::Delete:
        path.moveTo(12, 14);
        path.lineTo(36, 14);
        path.moveTo(20, 14);
        path.lineTo(20, 10);
        path.lineTo(28, 10);
        path.lineTo(28, 14);
        path.moveTo(15, 14);
        path.lineTo(17, 38);
        path.lineTo(31, 38);
        path.lineTo(33, 14);
        break;
    case Picture::New:
        path.moveTo(24, 10);
        path.lineTo(24, 38);
        path.moveTo(10, 24);
        path.lineTo(38, 24);
        break;
    case Picture::Edit:
        path.moveTo(12, 36);
        path.lineTo(14, 28);
        path.lineTo(32, 10);
        path.lineTo(38, 16);
        path.lineTo(20, 34);
        // Closing the subpath joins the pencil's tip back to its start, giving a closed outline.
        path.closeSubpath();
        break;
    case Picture::Functions:
        for (int y : {14, 24, 34}) {
            path.moveTo(12, y);
            path.lineTo(36, y);
        }
        break;
    default:
        break;
    }
}

// The file actions' pictures: photo, picture library, signature.
void fileActionPath(Picture b, QPainterPath &path)
{
    // Photo is a rounded body with a lens and a raised top edge. Library is a frame with a
    // mountain line. Signature is two cubic curves above a base line.
    switch (b) {
    case Picture::Photo:
        path.addRoundedRect(QRectF(8, 16, 32, 22), 4, 4);
        path.addEllipse(QPointF(24, 27), 6, 6);
        path.moveTo(18, 16);
        path.lineTo(20, 11);
        path.lineTo(28, 11);
        path.lineTo(30, 16);
        break;
    case Picture::Library:
        path.addRect(QRectF(10, 12, 28, 24));
        path.moveTo(12, 32);
        path.lineTo(20, 22);
        path.lineTo(27, 30);
        path.lineTo(31, 26);
        path.lineTo(36, 32);
        break;
    case Picture::Signature:
        path.moveTo(8, 32);
        path.cubicTo(14, 10, 20, 40, 26, 22);
        path.cubicTo(30, 12, 34, 36, 40, 26);
        path.moveTo(8, 38);
        path.lineTo(40, 38);
        break;
    default:
        break;
    }
}

// Draws one picture into a transparent 48 by 48 pixmap with a 3.5 px round-capped pen in the given
// colour, then wraps it in an icon. The switch sends each picture to the helper that knows it. An
// int cast to Picture that matches no case leaves the path empty and gives a blank, transparent
// icon.
QIcon pictureIcon(Picture b, const QColor &farbe)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(farbe);
    pen.setWidthF(3.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    switch (b) {
    case Picture::Back:
    case Picture::Up:
    case Picture::Down:
    case Picture::Search:
    case Picture::Scan:
    case Picture::Clear:
        barPath(b, path);
        break;
    case Picture::Delete:
    case Picture::New:
    case Picture::Edit:
    case Picture::Functions:
        recordActionPath(b, path);
        break;
    case Picture::Photo:
    case Picture::Library:
    case Picture::Signature:
        fileActionPath(b, path);
        break;
    }
    p.drawPath(path);
    // The painter must end before the pixmap is wrapped in the icon, so that every stroke is in
    // the pixmap that gets copied.
    p.end();
    return QIcon(pm);
}

// Makes a flat, auto-raised tool button of fixed size, breite by 44, with 48 as the default width.
// The 48 px picture is shown at 26 px, drawn first in white. The hint doubles as tooltip and
// accessible name.
QToolButton *pictureButton(const char *name, Picture b, const QString &hinweis, int breite = 48)
{
    auto *k = named(new QToolButton, name);
    k->setIcon(pictureIcon(b, QColor(Qt::white)));
    k->setIconSize(QSize(26, 26));
    k->setFixedSize(breite, 44);
    k->setAutoRaise(true);
    k->setToolTip(hinweis);
    k->setAccessibleName(hinweis);
    // Stores which picture the button shows, so FarbenAnwenden can redraw it in the host's button
    // colour later. Callers that want a fixed colour clear this property again.
    k->setProperty("sorvantoBild", static_cast<int>(b));
    return k;
}

QFrame *colourBox(const char *name)
{
    auto *f = named(new QFrame, name);
    // Without autoFillBackground the Window colour that setBackground puts in the palette would
    // not be painted.
    f->setAutoFillBackground(true);
    return f;
}

// A box layout edge to edge, without gaps between its items.
template <typename L>
L *tight(L *layout)
{
    // Zero margins and zero spacing, so the items touch each other and the layout's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Fills the page with one coloured box and gives back the box's own layout.
QVBoxLayout *fillingColourBox(QWidget *seite, QFrame *&box, const char *name)
{
    // The box is handed back through the reference before the page's layout takes it. The returned
    // layout belongs to the box, so content added to it sits on the box's colour.
    box = colourBox(name);
    tight(new QVBoxLayout(seite))->addWidget(box);
    return tight(new QVBoxLayout(box));
}

// A bar of fixed height whose face is one coloured box; the box carries the bar's contents.
template <typename W>
W *barWithBox(W *bar, int hoehe, QFrame *&box, const char *name)
{
    // The height is fixed, and the bar's layout has no margins, so the colour box covers the whole
    // bar. The caller must still give the box a layout of its own for the bar's contents, as
    // BaueObereLeiste does.
    bar->setFixedHeight(hoehe);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    box = colourBox(name);
    l->addWidget(box);
    return bar;
}

void setBackground(QWidget *w, QRgb farbe)
{
    // A null widget is skipped. FarbenAnwenden relies on this for widgets that are not built.
    if (!w)
        return;
    QPalette pal = w->palette();
    // The value is read as ARGB, so the top byte is the alpha.
    pal.setColor(QPalette::Window, QColor::fromRgba(farbe));
    w->setPalette(pal);
}

void setTextColour(QWidget *w, QRgb farbe)
{
    if (!w)
        return;
    // Sets both text roles: WindowText is used by labels, ButtonText by push and tool buttons.
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(farbe));
    pal.setColor(QPalette::ButtonText, QColor::fromRgba(farbe));
    w->setPalette(pal);
}

// Shared settings for every list of the form. Items may differ in height, scrolling moves by
// pixels, and there is never a horizontal scroll bar. Entries cannot be edited in place, and one
// entry at most is selected. Mouse tracking lets moves without a pressed button reach the view.
QListView *listView(const char *name)
{
    auto *v = named(new QListView, name);
    v->setFrameShape(QFrame::NoFrame);
    v->setUniformItemSizes(false);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setMouseTracking(true);
    v->setAttribute(Qt::WA_MacShowFocusRect, false);
    return v;
}

} // namespace

// Builds the whole form into ContainerLayout. The stacked pages are added in this order: list,
// editor, selection, empty, document viewer, so their indexes are 0 to 4. The functions drawer
// sits beside the stack at the right edge.
void TSorvantoListe::BaueUi()
{
    ContainerLayout = named(new QWidget, "ContainerLayout");
    auto *wurzel = tight(new QHBoxLayout(ContainerLayout));

    TabControl1 = named(new QStackedWidget, "TabControl1");
    // Stretch 1 gives the page stack all the width that the fixed 250 px drawer leaves.
    wurzel->addWidget(TabControl1, 1);

    // The models and the delegate must exist before BaueListenSeite, because BaueListen hands them
    // to the list views. One delegate draws both lists.
    FModellRechts = new TListenModell(this);
    FModellLinks = new TListenModell(this);
    FDelegate = new TListenDelegate(this);

    TabItem_QXU = BaueListenSeite();
    TabControl1->addWidget(TabItem_QXU);
    TabItem_EditVSB = BaueEditSeite();
    TabControl1->addWidget(TabItem_EditVSB);
    TabItem_Auswahl = BaueAuswahlSeite();
    TabControl1->addWidget(TabItem_Auswahl);

    // The empty page is only a colour box, with no controls. Its layout has zero margins but keeps
    // the default spacing.
    TabItem_LEER = named(new QWidget, "TabItem_LEER");
    auto *leer = new QVBoxLayout(TabItem_LEER);
    leer->setContentsMargins(0, 0, 0, 0);
    ColorBox_LEER = colourBox("ColorBox_LEER");
    leer->addWidget(ColorBox_LEER);
    TabControl1->addWidget(TabItem_LEER);

    TabItem_DocViewer = named(new QWidget, "TabItem_DocViewer");
    auto *doc = new QVBoxLayout(TabItem_DocViewer);
    // The close button sits at the right. The stretch below pushes it to the top of the page.
    Button_DocViewerClose = named(new QPushButton(QStringLiteral("Schliessen")), "Button_DocViewerClose");
    doc->addWidget(Button_DocViewerClose, 0, Qt::AlignRight);
    doc->addStretch(1);
    TabControl1->addWidget(TabItem_DocViewer);

    // The functions drawer: a panel at the right edge, shown by Button_Funktionen.
    MultiView_Funktionen = named(new QWidget, "MultiView_Funktionen");
    // The drawer is 250 px wide, so opening it takes that much from the page stack.
    MultiView_Funktionen->setFixedWidth(250);
    auto *mv = new QVBoxLayout(MultiView_Funktionen);
    mv->setContentsMargins(0, 0, 0, 0);
    auto *mvKopf = colourBox("ColorBox2");
    auto *mvKopfL = new QHBoxLayout(mvKopf);
    mvKopfL->addWidget(named(new QLabel(QStringLiteral("Funktionen")), "Label2"));
    mv->addWidget(mvKopf);
    ListView_Funktionen = listView("ListView_Funktionen");
    mv->addWidget(ListView_Funktionen, 1);
    wurzel->addWidget(MultiView_Funktionen);

    // Must follow all page building: VerbindeSignale connects to, and installs filters on, the
    // widgets created above.
    VerbindeSignale();
    // Gives the sort button its ascending picture and hint. FarbenAnwenden then calls
    // SetzeSortierungTag again with the stored direction, once the host's button colour is set.
    SetzeSortierungTag(0);
    FarbenAnwenden();
}

// The list page is one colour box, with its parts stacked top to bottom in the order of these
// calls. Only the lists take spare height, through the stretch set in BaueListen.
QWidget *ListFormView::BaueListenSeite()
{
    auto *seite = named(new QWidget, "TabItem_QXU");
    auto *inhalt = fillingColourBox(seite, ColorBox_qxu, "ColorBox_qxu");

    BaueObereLeiste(inhalt);
    BaueSuchLeiste(inhalt);
    BaueListen(inhalt);
    BaueAktionsKnopf(inhalt);
    BaueUntereLeiste(inhalt);
    BaueFortschritt(inhalt);
    return seite;
}

// Top bar: back, title, sort, search.
void ListFormView::BaueObereLeiste(QVBoxLayout *inhalt)
{
    // A 48 px bar. The title label's stretch of 1 keeps back at the left and sort and search at
    // the right.
    ToolBar1 = barWithBox(named(new QFrame, "ToolBar1"), 48, ColorBox_ToolboxOben, "ColorBox_ToolboxOben");
    auto *oben = new QHBoxLayout(ColorBox_ToolboxOben);
    oben->setContentsMargins(2, 0, 2, 0);
    Button_Retour = pictureButton("Button_Retour", Picture::Back, QStringLiteral("Zurück"));
    oben->addWidget(Button_Retour);
    Label_Top = named(new QLabel, "Label_Top");
    Label_Top->setAlignment(Qt::AlignCenter);
    QFont tf = Label_Top->font();
    tf.setPixelSize(17);
    tf.setBold(true);
    Label_Top->setFont(tf);
    oben->addWidget(Label_Top, 1);
    // Starts with the Up picture. SetzeSortierungTag replaces picture, tooltip and accessible name
    // to match the stored direction.
    Button_sortierung = pictureButton("Button_sortierung", Picture::Up, QStringLiteral("Sortierung umkehren"));
    oben->addWidget(Button_sortierung);
    Button_showSearch =
        pictureButton("Button_showSearch", Picture::Search, QStringLiteral("Suche ein- oder ausblenden"));
    oben->addWidget(Button_showSearch);
    inhalt->addWidget(ToolBar1);
}

// Search bar.
void ListFormView::BaueSuchLeiste(QVBoxLayout *inhalt)
{
    // A 50 px bar. Edit_AuswahlSearch's textChanged signal is what runs the list search.
    Layout_Search = barWithBox(named(new QWidget, "Layout_Search"), 50, ColorBox_Search, "ColorBox_Search");
    auto *such = new QHBoxLayout(ColorBox_Search);
    such->setContentsMargins(8, 6, 8, 6);
    Label_Suche = named(new QLabel(QStringLiteral("Suche:")), "Label_Suche");
    Label_Suche->setFixedWidth(63);
    such->addWidget(Label_Suche);
    Edit_AuswahlSearch = named(new QLineEdit, "Edit_AuswahlSearch");
    Edit_AuswahlSearch->setAccessibleName(QStringLiteral("Suchtext"));
    Edit_AuswahlSearch->setPlaceholderText(QStringLiteral("Suchbegriffe"));
    such->addWidget(Edit_AuswahlSearch, 1);
    btnEdit_AuswahlClear =
        pictureButton("btnEdit_AuswahlClear", Picture::Clear, QStringLiteral("Suchtext löschen"), 36);
    // The clear and scan buttons keep fixed grey icons. Clearing sorvantoBild makes FarbenAnwenden
    // skip them, so host colours never reach them.
    btnEdit_AuswahlClear->setIcon(pictureIcon(Picture::Clear, QColor(0x80, 0x80, 0x80)));
    btnEdit_AuswahlClear->setProperty("sorvantoBild", QVariant());
    such->addWidget(btnEdit_AuswahlClear);
    Image_ScanBarcodeUebersicht =
        pictureButton("Image_ScanBarcodeUebersicht", Picture::Scan, QStringLiteral("Barcode scannen"), 50);
    Image_ScanBarcodeUebersicht->setIcon(pictureIcon(Picture::Scan, QColor(0x40, 0x40, 0x40)));
    Image_ScanBarcodeUebersicht->setProperty("sorvantoBild", QVariant());
    such->addWidget(Image_ScanBarcodeUebersicht);
    inhalt->addWidget(Layout_Search);
}

// The two lists side by side; the left one only in the split view.
void ListFormView::BaueListen(QVBoxLayout *inhalt)
{
    // The left list is 400 px wide and hidden at first. A 1 px ColorBox3 at its right edge parts
    // it from the right list. The right list takes all remaining width.
    auto *listen = tight(new QHBoxLayout);
    Layout_Links = named(new QWidget, "Layout_Links");
    Layout_Links->setFixedWidth(400);
    auto *ll = tight(new QHBoxLayout(Layout_Links));
    ListView_Links = listView("ListView_Links");
    ListView_Links->setAccessibleName(QStringLiteral("Übergeordnete Liste"));
    ListView_Links->setModel(FModellLinks);
    // Both views share the same delegate, so entries of both lists are drawn alike.
    ListView_Links->setItemDelegate(FDelegate);
    ll->addWidget(ListView_Links, 1);
    ColorBox3 = colourBox("ColorBox3");
    ColorBox3->setFixedWidth(1);
    setBackground(ColorBox3, 0xFFDDDDDD);
    ll->addWidget(ColorBox3);
    listen->addWidget(Layout_Links);
    Layout_Links->hide();
    ListView_Rechts = listView("ListView_Rechts");
    ListView_Rechts->setAccessibleName(QStringLiteral("Liste"));
    ListView_Rechts->setModel(FModellRechts);
    ListView_Rechts->setItemDelegate(FDelegate);
    listen->addWidget(ListView_Rechts, 1);
    inhalt->addLayout(listen, 1);
}

// The action button below the lists, hidden until a host asks for it.
void ListFormView::BaueAktionsKnopf(QVBoxLayout *inhalt)
{
    // Hidden at first. Its button's click runs ButtonAktionButton1Click, which passes the button,
    // ListenID and ObjektID to the host callback, and only when that callback is set.
    Layout_Aktionsbuttons = named(new QWidget, "Layout_Aktionsbuttons");
    auto *al = new QVBoxLayout(Layout_Aktionsbuttons);
    al->setContentsMargins(0, 0, 0, 0);
    ButtonAktionButton1 = named(new QPushButton, "ButtonAktionButton1");
    ButtonAktionButton1->setFixedHeight(40);
    al->addWidget(ButtonAktionButton1);
    Layout_Aktionsbuttons->hide();
    inhalt->addWidget(Layout_Aktionsbuttons);
}

// Bottom bar.
void ListFormView::BaueUntereLeiste(QVBoxLayout *inhalt)
{
    // Delete, signature and the photo pair sit at the left. The stretch at 670 pushes new, edit
    // and functions to the right end.
    ToolBar_Unten = barWithBox(named(new QFrame, "ToolBar_Unten"), 48, ColorBox_ToolboxUnten, "ColorBox_ToolboxUnten");
    auto *unten = new QHBoxLayout(ColorBox_ToolboxUnten);
    unten->setContentsMargins(2, 0, 2, 0);
    Button_Delete = pictureButton("Button_Delete", Picture::Delete, QStringLiteral("Datensatz löschen"));
    unten->addWidget(Button_Delete);
    ImageButtonUnterschrift =
        pictureButton("ImageButtonUnterschrift", Picture::Signature, QStringLiteral("Unterschreiben"));
    unten->addWidget(ImageButtonUnterschrift);
    Layout_FotoBtn = named(new QWidget, "Layout_FotoBtn");
    // The photo group is fixed at 137 px. Its two 48 px buttons sit at the left, and the inner
    // stretch fills the rest.
    Layout_FotoBtn->setFixedWidth(137);
    auto *fl = new QHBoxLayout(Layout_FotoBtn);
    fl->setContentsMargins(0, 0, 0, 0);
    Button_Foto = pictureButton("Button_Foto", Picture::Photo, QStringLiteral("Foto aufnehmen"));
    fl->addWidget(Button_Foto);
    Button_FotoLibrary = pictureButton("Button_FotoLibrary", Picture::Library, QStringLiteral("Fotobibliothek"));
    fl->addWidget(Button_FotoLibrary);
    fl->addStretch(1);
    unten->addWidget(Layout_FotoBtn);
    unten->addStretch(1);
    Button_NEU = pictureButton("Button_NEU", Picture::New, QStringLiteral("Neuer Datensatz"));
    unten->addWidget(Button_NEU);
    Button_Edit = pictureButton("Button_Edit", Picture::Edit, QStringLiteral("Datensatz bearbeiten"));
    unten->addWidget(Button_Edit);
    Button_Funktionen = pictureButton("Button_Funktionen", Picture::Functions, QStringLiteral("Funktionen"));
    unten->addWidget(Button_Funktionen);
    inhalt->addWidget(ToolBar_Unten);
}

// The download progress bar, hidden until a download runs.
void ListFormView::BaueFortschritt(QVBoxLayout *inhalt)
{
    // A 20 px bar with a fixed light background of its own.
    Layout_Progressbar =
        barWithBox(named(new QWidget, "Layout_Progressbar"), 20, ColorBox_Progressbar, "ColorBox_Progressbar");
    setBackground(ColorBox_Progressbar, 0xFFEAEAD1);
    auto *pbl = new QHBoxLayout(ColorBox_Progressbar);
    pbl->setContentsMargins(4, 2, 4, 2);
    ProgressBar1 = named(new QProgressBar, "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    // Mouse events pass through the bar to whatever lies beneath it.
    ProgressBar1->setAttribute(Qt::WA_TransparentForMouseEvents);
    pbl->addWidget(ProgressBar1);
    inhalt->addWidget(Layout_Progressbar);
}

// The editor page has a bar with cancel, title and save, and below it ColorBox_VSB, which takes
// all remaining height. Unlike the other pages, it is not wrapped in fillingColourBox.
QWidget *ListFormView::BaueEditSeite()
{
    auto *seite = named(new QWidget, "TabItem_EditVSB");
    auto *l = tight(new QVBoxLayout(seite));
    ToolBar4 = barWithBox(named(new QFrame, "ToolBar4"), 48, ColorBox_ToolboxEdit, "ColorBox_ToolboxEdit");
    auto *k = new QHBoxLayout(ColorBox_ToolboxEdit);
    Button_EditAbbrechen = named(new QPushButton(QStringLiteral("Abbrechen")), "Button_EditAbbrechen");
    // Text on the bar itself, in the bar's font colour, like its tool buttons.
    Button_EditAbbrechen->setFlat(true);
    k->addWidget(Button_EditAbbrechen);
    Label_TopEdit = named(new QLabel(QStringLiteral("Editor")), "Label_TopEdit");
    Label_TopEdit->setAlignment(Qt::AlignCenter);
    QFont ef = Label_TopEdit->font();
    ef.setPixelSize(17);
    ef.setBold(true);
    Label_TopEdit->setFont(ef);
    k->addWidget(Label_TopEdit, 1);
    Button_EditSpeichern = named(new QPushButton(QStringLiteral("Speichern")), "Button_EditSpeichern");
    Button_EditSpeichern->setFlat(true);
    // Both text buttons get 15 px bold text and at least 40 px height, so they are as easy to tap
    // as the icon buttons.
    for (QPushButton *b : {Button_EditAbbrechen, Button_EditSpeichern}) {
        QFont bf = b->font();
        bf.setPixelSize(15);
        bf.setBold(true);
        b->setFont(bf);
        b->setMinimumHeight(40);
    }
    k->addWidget(Button_EditSpeichern);
    l->addWidget(ToolBar4);
    ColorBox_VSB = colourBox("ColorBox_VSB");
    l->addWidget(ColorBox_VSB, 1);
    return seite;
}

// Built like the list page: a top bar with back, title and search toggle, a search bar with the
// same fixed-grey clear and scan buttons, and the list of values, which takes the spare height.
QWidget *ListFormView::BaueAuswahlSeite()
{
    auto *seite = named(new QWidget, "TabItem_Auswahl");
    auto *inhalt = fillingColourBox(seite, ColorBox_Auswahl, "ColorBox_Auswahl");
    ToolBar2 = barWithBox(named(new QFrame, "ToolBar2"), 48, ColorBox_AuswahlOben, "ColorBox_AuswahlOben");
    auto *k = new QHBoxLayout(ColorBox_AuswahlOben);
    Button_AuswahlAbbrechen =
        pictureButton("Button_AuswahlAbbrechen", Picture::Back, QStringLiteral("Auswahl abbrechen"));
    k->addWidget(Button_AuswahlAbbrechen);
    Label_AuswahlOben = named(new QLabel, "Label_AuswahlOben");
    Label_AuswahlOben->setAlignment(Qt::AlignCenter);
    QFont af = Label_AuswahlOben->font();
    af.setPixelSize(17);
    af.setBold(true);
    Label_AuswahlOben->setFont(af);
    k->addWidget(Label_AuswahlOben, 1);
    Button_AuswahlSucheToggle =
        pictureButton("Button_AuswahlSucheToggle", Picture::Search, QStringLiteral("Suche ein- oder ausblenden"));
    k->addWidget(Button_AuswahlSucheToggle);
    inhalt->addWidget(ToolBar2);
    Layout_AuswahlSuche =
        barWithBox(named(new QWidget, "Layout_AuswahlSuche"), 50, ColorBox_AuswahlSuche, "ColorBox_AuswahlSuche");
    auto *s = new QHBoxLayout(ColorBox_AuswahlSuche);
    s->setContentsMargins(8, 6, 8, 6);
    Label_AuswahlSuche = named(new QLabel(QStringLiteral("Suche:")), "Label_AuswahlSuche");
    Label_AuswahlSuche->setFixedWidth(63);
    s->addWidget(Label_AuswahlSuche);
    Edit_AuswahlSuche = named(new QLineEdit, "Edit_AuswahlSuche");
    Edit_AuswahlSuche->setAccessibleName(QStringLiteral("Suchtext der Auswahl"));
    s->addWidget(Edit_AuswahlSuche, 1);
    // Drawn as those of the list's search bar.
    Button_EditAuswahlSucheClear =
        pictureButton("Button_EditAuswahlSucheClear", Picture::Clear, QStringLiteral("Suchtext löschen"), 36);
    Button_EditAuswahlSucheClear->setIcon(pictureIcon(Picture::Clear, QColor(0x80, 0x80, 0x80)));
    Button_EditAuswahlSucheClear->setProperty("sorvantoBild", QVariant());
    s->addWidget(Button_EditAuswahlSucheClear);
    Image_ScanBarcodeAuswahl =
        pictureButton("Image_ScanBarcodeAuswahl", Picture::Scan, QStringLiteral("Barcode scannen"), 50);
    Image_ScanBarcodeAuswahl->setIcon(pictureIcon(Picture::Scan, QColor(0x40, 0x40, 0x40)));
    Image_ScanBarcodeAuswahl->setProperty("sorvantoBild", QVariant());
    s->addWidget(Image_ScanBarcodeAuswahl);
    inhalt->addWidget(Layout_AuswahlSuche);
    ListView_Auswahl = listView("ListView_Auswahl");
    ListView_Auswahl->setAccessibleName(QStringLiteral("Auswahlwerte"));
    // One value a line, high enough to be tapped.
    ListView_Auswahl->setStyleSheet(QStringLiteral("QListView { background: transparent; font-size: 15px; } "
                                                   "QListView::item { min-height: 40px; padding-left: 14px; "
                                                   "border-bottom: 1px solid #D8D8C0; }"));
    inhalt->addWidget(ListView_Auswahl, 1);
    // FarbenAnwenden sets this box's colour again. It uses the host's background when set,
    // otherwise this same colour.
    setBackground(ColorBox_Auswahl, 0xFFEAEAD1);
    return seite;
}

// Connects every control of the form to its handler through lambdas. It needs all widgets from
// BaueUi to exist, and runs once, from BaueUi.
void TSorvantoListe::VerbindeSignale()
{
    // Each handler runs in the form's context: when the form is gone, so is
    // the connection.
    connect(Button_Retour, &QToolButton::clicked, this, [this] { Button_RetourClick(); });
    // Each of these calls its handler with no arguments. The list handlers further down get only
    // the clicked row number.
    connect(Button_showSearch, &QToolButton::clicked, this, [this] { Button_showSearchClick(); });
    connect(Button_sortierung, &QToolButton::clicked, this, [this] { Button_sortierungClick(); });
    connect(Edit_AuswahlSearch, &QLineEdit::textChanged, this, [this] { Edit_AuswahlSearchChangeTracking(); });
    connect(btnEdit_AuswahlClear, &QToolButton::clicked, this, [this] { btnEdit_AuswahlClearClick(); });
    connect(ListView_Rechts, &QListView::clicked, this,
            [this](const QModelIndex &i) { ListView_RechtsItemClick(i.row()); });
    connect(ListView_Rechts, &QListView::activated, this, [this](const QModelIndex &i) {
        // Enter on an entry acts as a click (keyboard users); a mouse click
        // already arrived through clicked().
        if (ListView_Rechts->hasFocus() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            ListView_RechtsItemClick(i.row());
    });
    connect(ListView_Links, &QListView::clicked, this,
            [this](const QModelIndex &i) { ListView_LinksItemClick(i.row()); });
    connect(ButtonAktionButton1, &QPushButton::clicked, this, [this] { ButtonAktionButton1Click(); });
    connect(Button_Edit, &QToolButton::clicked, this, [this] { Button_EditClick(); });
    connect(Button_NEU, &QToolButton::clicked, this, [this] { Button_NEUClick(); });
    connect(Button_Delete, &QToolButton::clicked, this, [this] { Button_DeleteClick(); });
    connect(Button_EditSpeichern, &QPushButton::clicked, this, [this] { Button_EditSpeichernClick(); });
    connect(Button_EditAbbrechen, &QPushButton::clicked, this, [this] { Button_EditAbbrechenClick(); });
    connect(ImageButtonUnterschrift, &QToolButton::clicked, this, [this] { ImageButtonUnterschriftClick(); });
    connect(Button_Foto, &QToolButton::clicked, this, [this] { Button_FotoClick(); });
    connect(Button_FotoLibrary, &QToolButton::clicked, this, [this] { Button_FotoLibraryClick(); });
    connect(Button_DocViewerClose, &QPushButton::clicked, this, [this] { Button_DocViewerCloseClick(); });
    // Connects the drawer's functions and the scanners. It sits between the list page's and the
    // selection page's connections.
    VerbindeFunktionenUndScanner();
    connect(Button_AuswahlAbbrechen, &QToolButton::clicked, this, [this] { Button_auswahlAbbrechenClick(); });
    connect(Button_AuswahlSucheToggle, &QToolButton::clicked, this, [this] { Button_AuswahlSucheToggleClick(); });
    connect(Edit_AuswahlSuche, &QLineEdit::textChanged, this, [this] { Edit_AuswahlSucheChangeTracking(); });
    connect(Button_EditAuswahlSucheClear, &QToolButton::clicked, this, [this] { Button_EditAuswahlSucheClearClick(); });
    connect(ListView_Auswahl, &QListView::clicked, this,
            [this](const QModelIndex &i) { ListView_AuswahlItemClick(i.row()); });
    connect(ListView_Auswahl, &QListView::activated, this, [this](const QModelIndex &i) {
        // Enter on a value chooses it; a mouse click came through clicked().
        if (ListView_Auswahl->hasFocus() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            ListView_AuswahlItemClick(i.row());
    });
    // Mouse presses of a list view arrive at its viewport, and key presses at the view itself. So
    // the right list's viewport and both views are filtered, and the viewport is also kept in
    // FViewportRechts.
    FViewportRechts = ListView_Rechts->viewport();
    FViewportRechts->installEventFilter(this);
    ListView_Rechts->installEventFilter(this);
    ListView_Links->installEventFilter(this);
}

// Any value other than 1 counts as 0. With 1 the button shows Down and the descending hint; with 0
// it shows Up and the ascending hint. Button_sortierungClick flips it: a stored 1 becomes 0, and
// anything else becomes 1.
void ListFormView::SetzeSortierungTag(int Tag)
{
    FSortierungTag = Tag == 1 ? 1 : 0;
    const Picture b = FSortierungTag == 1 ? Picture::Down : Picture::Up;
    Button_sortierung->setProperty("sorvantoBild", static_cast<int>(b));
    // A colour of 0 means the host set none, and white is used instead. The picture is redrawn
    // here, so the button always shows the current direction in the current button colour.
    Button_sortierung->setIcon(pictureIcon(b, QColor::fromRgba(FColorButtonText ? FColorButtonText : 0xFFFFFFFF)));
    const QString hinweis = FSortierungTag == 1 ? QStringLiteral("Absteigend sortiert – umkehren")
                                                : QStringLiteral("Aufsteigend sortiert – umkehren");
    Button_sortierung->setToolTip(hinweis);
    Button_sortierung->setAccessibleName(hinweis);
}

// Applies the host's colours to the form. Each colour field that is 0 counts as unset and falls
// back to a built-in default. It can be called again after the host changes its colours, because
// every step overwrites the previous result.
void ListFormView::FarbenAnwenden()
{
    // These boxes use the host's background, or the dark default when it is 0. setBackground skips
    // any null entry.
    for (QWidget *w : {static_cast<QWidget *>(ColorBox_ToolboxOben), static_cast<QWidget *>(ColorBox_ToolboxEdit),
                       static_cast<QWidget *>(ColorBox_ToolboxUnten), static_cast<QWidget *>(ColorBox_VSB),
                       static_cast<QWidget *>(ColorBox_Search), static_cast<QWidget *>(ColorBox_AuswahlSuche),
                       static_cast<QWidget *>(ColorBox_AuswahlOben), static_cast<QWidget *>(ColorBox_LEER)})
        setBackground(w, FColorHintergrund ? FColorHintergrund : 0xFF3C4A5A);
    // The list and selection screens take the host's background too; until
    // a host sets one they keep their own light colours.
    setBackground(ColorBox_qxu, FColorHintergrund ? FColorHintergrund : 0xFFF5F5F5);
    setBackground(ColorBox_Auswahl, FColorHintergrund ? FColorHintergrund : 0xFFEAEAD1);
    // Title texts fall back to white when FColorSchriftTop is 0. So does the label colour when
    // FColorBeschriftung is 0.
    const QRgb top = FColorSchriftTop ? FColorSchriftTop : 0xFFFFFFFF;
    setTextColour(Label_Top, top);
    setTextColour(Label_TopEdit, top);
    const QRgb besch = FColorBeschriftung ? FColorBeschriftung : 0xFFFFFFFF;
    setTextColour(Label_Suche, besch);
    setTextColour(Label_AuswahlSuche, besch);
    setTextColour(Label_AuswahlOben, besch);
    const QRgb knopf = FColorButtonText ? FColorButtonText : 0xFFFFFFFF;
    // Every picture button of a bar of the background colour, the selection
    // page's too (the search bars draw theirs in fixed greys).
    for (QToolButton *k : ContainerLayout->findChildren<QToolButton *>()) {
        // Only buttons that still carry a picture number are recoloured. The fixed-grey clear and
        // scan buttons have an invalid property and are skipped.
        const QVariant b = k->property("sorvantoBild");
        // The sort button is left out here because its picture depends on the direction.
        // SetzeSortierungTag below redraws it with the new colour.
        if (b.isValid() && k != Button_sortierung)
            k->setIcon(pictureIcon(static_cast<Picture>(b.toInt()), QColor::fromRgba(knopf)));
    }
    // Applies the new button colour to the sort picture without changing the direction, by passing
    // the current FSortierungTag again.
    if (Button_sortierung)
        SetzeSortierungTag(FSortierungTag);
    // The text buttons take the button colour through their palette, because they have no picture
    // to redraw.
    for (QWidget *w : {static_cast<QWidget *>(ButtonAktionButton1), static_cast<QWidget *>(Button_EditSpeichern),
                       static_cast<QWidget *>(Button_EditAbbrechen)})
        setTextColour(w, knopf);
}
