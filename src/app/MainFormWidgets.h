/*
 * A plain aggregate of raw widget pointers with no behaviour of its own. Each member starts as
 * nullptr, so a widget the window has not built yet reads as null, and code that may run before
 * the build has to check for that. The struct frees none of the widgets. Copying it copies only
 * the pointers, so every copy names the same widget objects.
 */
#pragma once
// The widgets of the main window that its handlers and the tests reach by
// name: one pointer per widget, named as its objectName. The window builds
// them (MainForm1*.cpp); this table only names them.

class QComboBox;
// Forward declarations are enough because the struct stores only pointers; a file that calls into
// one of these widgets must include that widget's own header.
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTextBrowser;
class QToolButton;
class QWidget;
class TClickLabel;
class TTabControl;
class TToggleSwitch;

// Every member has a default initialiser, so a default-constructed or value-initialised
// MainFormWidgets starts with all pointers null.
struct MainFormWidgets {
    // Top bar.
    QFrame *ToolBar1 = nullptr;
    QFrame *ColorBox_Toolbar = nullptr;
    TClickLabel *Label_Sorvanto = nullptr;
    QToolButton *Image_Synch = nullptr;
    QToolButton *Image_SettingsButton = nullptr;
    QLabel *LabelSyncFortschritt = nullptr;
    QPushButton *Button_UpdateVerfuegbar = nullptr;
    QToolButton *Button_RetourOben = nullptr;
    QToolButton *Image_AufruferAppIcon = nullptr;

    // Pages.
    QScrollArea *VertScrollBox_App = nullptr;
    TTabControl *TabControl1 = nullptr;
    QWidget *TabItem_QXU = nullptr;
    QWidget *ContainerLayout = nullptr;
    QWidget *TabItem_Settings = nullptr;
    QWidget *TabItem_Auswahl = nullptr;
    QWidget *TabItem_log = nullptr;
    QWidget *TabItem_News = nullptr;
    QWidget *TabItem_DSGVO = nullptr;

    // Settings page.
    QFrame *ColorBox_Settings = nullptr;
    QScrollArea *VertScrollBox_Settings = nullptr;
    QLabel *Label_AppVersion = nullptr;
    QLabel *Label_ServerVersionInfo = nullptr;
    QLabel *label_Firmaname = nullptr;
    QLabel *Label_UserName = nullptr;
    QLabel *Label_FirmaPin = nullptr;
    QLabel *Label_FirmaKennwort = nullptr;
    QLabel *Label_UserKurz = nullptr;
    QLabel *Label_UserKennwort = nullptr;
    QLineEdit *Edit_FirmaPin = nullptr;
    QLineEdit *Edit_FirmaKennwort = nullptr;
    QLineEdit *Edit_userKurz = nullptr;
    QLineEdit *Edit_userKennwort = nullptr;
    QLabel *Label_TextVerschluesselung = nullptr;
    QLabel *Label_Crypto1 = nullptr;
    QLabel *Label_Crypto2 = nullptr;
    QLabel *Label_Crypto3 = nullptr;
    QLineEdit *Edit_Crypto1 = nullptr;
    QLineEdit *Edit_Crypto2 = nullptr;
    QLineEdit *Edit_Crypto3 = nullptr;
    // The Layout_ members are held as plain QWidget pointers, so code that reaches them gets only
    // the QWidget interface unless it casts.
    QWidget *Layout_SettingSplitt = nullptr;
    QLabel *Label_Switch1 = nullptr;
    TToggleSwitch *Switch1 = nullptr;
    QWidget *Layout_SettingsGoogleMaps = nullptr;
    QLabel *Label_Switch2 = nullptr;
    TToggleSwitch *Switch2 = nullptr;
    QWidget *Layout_Setting30Sekunden = nullptr;
    QLabel *Label_30Sekunden = nullptr;
    TToggleSwitch *Switch_30Sekunden = nullptr;
    QWidget *Layout_SettingBilderPixel = nullptr;
    QLabel *Label_BilderPixel = nullptr;
    QComboBox *ComboBox_BilderPixel = nullptr;
    QWidget *Layout_SettingBilderSpeichern = nullptr;
    QLabel *Label_BilderSpeichern = nullptr;
    TToggleSwitch *Switch_BilderSpeichern = nullptr;
    QWidget *Layout_SettingDateienLoeschen = nullptr;
    QLabel *Label_DateienLoeschen = nullptr;
    TToggleSwitch *Switch_DateienLoeschen = nullptr;
    QWidget *Layout_SettingAusrichtung = nullptr;
    QLabel *Label_Ausrichtung = nullptr;
    TToggleSwitch *Switch_Ausrichtung = nullptr;
    QLabel *Label_TextDTLocalFullSync = nullptr;
    QLabel *Label_DTLocalFullSync = nullptr;
    QLabel *Label_TextDTServer = nullptr;
    QLabel *Label_DTServer = nullptr;
    QLabel *Label_InfoDatenschutz = nullptr;
    QToolButton *Button1 = nullptr;

    // Selection page.
    QFrame *ColorBox_Auswahl = nullptr;
    QFrame *ColorBox_AuswahlOben = nullptr;
    QToolButton *Button_auswahlAbbruch = nullptr;
    QLabel *Label_AuswahlOben = nullptr;
    QToolButton *Button_AuswahlEditieren = nullptr;
    QToolButton *Button_showSearch = nullptr;
    QWidget *Layout_Search = nullptr;
    QFrame *ColorBox_AuswahlSearch = nullptr;
    QLabel *Label_AuswahlSuche = nullptr;
    QLineEdit *Edit_AuswahlSearch = nullptr;
    QToolButton *btnEdit_AuswahlClear = nullptr;
    // Several members are declared as QToolButton or QLabel although their names begin with Image
    // or btn; code has to go by the declared type, not the name.
    QLabel *Label_AuswahlHinweis = nullptr; // what a tap does, or why the list is empty
    QListWidget *ListView_Auswahl = nullptr;

    // Log page.
    QListWidget *ListView_LOG = nullptr;
    QPushButton *Button_LogClear = nullptr;

    // News page.
    QFrame *ColorBox_TabNews = nullptr;
    QLabel *Image2 = nullptr;
    QTextBrowser *Memo_News = nullptr;
    TClickLabel *Label1 = nullptr;

    // Privacy page.
    QFrame *ColorBox_DSGVO_Tab = nullptr;
    QFrame *ColorBox_dsgvo = nullptr;
    QLabel *Image_DSGVOLogo = nullptr;
    QTextBrowser *Memo_DSGVO = nullptr;
    TClickLabel *Label_DSGVOWebseite = nullptr;

    // Bottom bars.
    QFrame *ToolBar_Settings = nullptr;
    QFrame *ColorBox_ToolbarSettings = nullptr;
    QPushButton *Button_LoginAuswahl = nullptr;
    QPushButton *Button_NeuLaden = nullptr;
    QPushButton *btn_Einloggen = nullptr;
    QFrame *ToolBar_News_Startseite = nullptr;
    QFrame *ColorBox_News = nullptr;
    QPushButton *Button_News = nullptr;
    QFrame *ToolBar_DSGVO = nullptr;
    QFrame *ColorBox_dsgvo_toolbar = nullptr;
    QPushButton *Button_DSGVO_OK = nullptr;
    QFrame *ToolBar_News = nullptr;
    QFrame *ColorBox_News_Toolbar = nullptr;
    QPushButton *Button_News_OK = nullptr;
    // This one is held as a QFrame, unlike the QWidget-typed Layout_ members of the settings page,
    // so code that reaches it must treat it as a frame.
    QFrame *Layout_ProgressBarMain = nullptr;
    QProgressBar *TMSFMXProgressBar1 = nullptr;
    QLabel *Label_AnzahlDateienUpload = nullptr;
    QFrame *ColorBox_XBotom = nullptr;
};
