#pragma once
// The entries of the list form's two list views as a model/view pair: the
// model keeps one TListenEintrag per entry (the texts, tags and hidden
// values list building writes, and the geometry the layout rule computes),
// the delegate draws an entry from it.
//
// Screen readers read an entry through the model: its display text is the
// main text (Text1, or a header's text), its accessible description the
// caption line and the second line.

#include <QAbstractListModel>
#include <QImage>
#include <QRgb>
#include <QStyledItemDelegate>

#include <vector>

struct TListenEintrag {
    bool IstHeader = false;
    QString HeaderText;

    QString Text1;
    QString Bezeichnung;
    QString Text2;
    QString TextDatenTyp;        // field type, "-1000" child list, "-2000" signature, "-3000" document
    QString TextFeldnameID;      // child list: parent's linking column; document: cloud file name
    QString TextFeldnameChildID; // child list: child's linking column
    QString TextListeBezeichnung;
    QString TextPARAllowEdit;
    int Tag = 0;
    QString TagString;
    bool AccessoryVisible = true;

    QRgb FarbeText1 = 0xFF000000;
    QRgb FarbeBezeichnung = 0xFF000000;
    QRgb FarbeText2 = 0xFF000000;
    QRgb FarbeHeader = 0xFF000000;

    // ImageDateiTyp (documents) or Image_Unterschrift (signature).
    QImage Bild;
    bool BildVisible = false;

    // Geometry, written by the layout rule.
    int Text1X = 10;
    int Text1Y = 20;
    int Text1Breite = 381;
    int Text1Hoehe = 25;
    int BezeichnungHoehe = 20;
    int Text2Y = 30;
    int Text2Hoehe = 0;
    int Hoehe = 45;
};

class TListenModell : public QAbstractListModel {
    Q_OBJECT
public:
    enum Rollen {
        Text1Rolle = Qt::UserRole + 1,
        BezeichnungRolle,
        Text2Rolle,
        TextDatenTypRolle,
        TagRolle,
        TagStringRolle,
        IstHeaderRolle,
        AccessoryRolle,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void BeginUpdate();
    void EndUpdate();
    // Ends every update still open (a fill that failed half-way).
    void EndAllUpdates();
    void Clear();
    // Appends an entry and returns it for filling (valid until the next Add).
    TListenEintrag &Add();
    int Count() const { return static_cast<int>(FEintraege.size()); }
    const TListenEintrag &Eintrag(int i) const { return FEintraege.at(static_cast<size_t>(i)); }
    TListenEintrag &EintragAendern(int i) { return FEintraege.at(static_cast<size_t>(i)); }
    // After the geometry of the entries changed (new width).
    void GeometrieGeaendert();

private:
    std::vector<TListenEintrag> FEintraege;
    int FUpdate = 0;
};

class TListenDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Fonts of the entry objects (pixel sizes).
    static QFont FontText1();
    static QFont FontBezeichnung();
    static QFont FontText2();
    static QFont FontHeader();
    static constexpr int HeaderHoehe = 25;
};
