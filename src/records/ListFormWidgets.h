#pragma once
// The widgets of the list form that its handlers, its host and the tests
// reach by name: one pointer per widget, named as its objectName, and the
// menus and scanners the form owns. The form builds them; this table only
// names them.

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QWidget;
class TPRBarCodeScanner;

struct ListFormWidgets {
    QWidget *ContainerLayout = nullptr;
    QStackedWidget *TabControl1 = nullptr;
    QWidget *TabItem_QXU = nullptr, *TabItem_EditVSB = nullptr, *TabItem_Auswahl = nullptr, *TabItem_LEER = nullptr,
            *TabItem_DocViewer = nullptr;
    QFrame *ColorBox_qxu = nullptr;
    QFrame *ToolBar1 = nullptr, *ColorBox_ToolboxOben = nullptr;
    QLabel *Label_Top = nullptr;
    QToolButton *Button_Retour = nullptr, *Button_sortierung = nullptr, *Button_showSearch = nullptr;
    QWidget *Layout_Search = nullptr;
    QFrame *ColorBox_Search = nullptr;
    QLabel *Label_Suche = nullptr;
    QLineEdit *Edit_AuswahlSearch = nullptr;
    QToolButton *btnEdit_AuswahlClear = nullptr;
    QToolButton *Image_ScanBarcodeUebersicht = nullptr;
    QWidget *Layout_Links = nullptr;
    QListView *ListView_Links = nullptr;
    QFrame *ColorBox3 = nullptr;
    QListView *ListView_Rechts = nullptr;
    QWidget *Layout_Aktionsbuttons = nullptr;
    QPushButton *ButtonAktionButton1 = nullptr;
    QFrame *ToolBar_Unten = nullptr, *ColorBox_ToolboxUnten = nullptr;
    QToolButton *Button_Delete = nullptr, *ImageButtonUnterschrift = nullptr, *Button_Foto = nullptr,
                *Button_FotoLibrary = nullptr, *Button_NEU = nullptr, *Button_Edit = nullptr,
                *Button_Funktionen = nullptr;
    QWidget *Layout_FotoBtn = nullptr;
    QWidget *Layout_Progressbar = nullptr;
    QFrame *ColorBox_Progressbar = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    // Editor, selection list, empty and document screens (shells).
    QFrame *ColorBox_VSB = nullptr, *ToolBar4 = nullptr, *ColorBox_ToolboxEdit = nullptr;
    QLabel *Label_TopEdit = nullptr;
    QPushButton *Button_EditAbbrechen = nullptr, *Button_EditSpeichern = nullptr;
    QFrame *ColorBox_Auswahl = nullptr, *ToolBar2 = nullptr, *ColorBox_AuswahlOben = nullptr;
    QLabel *Label_AuswahlOben = nullptr;
    QToolButton *Button_AuswahlAbbrechen = nullptr, *Button_AuswahlSucheToggle = nullptr;
    QWidget *Layout_AuswahlSuche = nullptr;
    QFrame *ColorBox_AuswahlSuche = nullptr;
    QLabel *Label_AuswahlSuche = nullptr;
    QLineEdit *Edit_AuswahlSuche = nullptr;
    QToolButton *Button_EditAuswahlSucheClear = nullptr, *Image_ScanBarcodeAuswahl = nullptr;
    QListView *ListView_Auswahl = nullptr;
    QFrame *ColorBox_LEER = nullptr;
    QPushButton *Button_DocViewerClose = nullptr;
    QWidget *MultiView_Funktionen = nullptr;
    QListView *ListView_Funktionen = nullptr;

    QScrollArea *VSB = nullptr; // the editor's scroll box, only while the editor is open

    // Four action sheets, each a menu of its first action and "Abbrechen",
    // whose title is the value the action uses. Nothing shows them yet; a
    // caller sets the title and pops one up.
    QMenu *fgActionSheet_TelWaehlen = nullptr;
    QMenu *fgActionSheet_EmailSenden = nullptr;
    QMenu *fgActionSheet_MapsOeffnen = nullptr;
    QMenu *fgActionSheet_WebOeffnen = nullptr;

    // The scanners of the list search (1) and the selection search (2).
    TPRBarCodeScanner *PRBarCodeScanner1 = nullptr;
    TPRBarCodeScanner *PRBarCodeScanner2 = nullptr;
};
