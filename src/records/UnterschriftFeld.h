#pragma once
// The signature pad: records the strokes drawn with the mouse (or a finger,
// which Qt hands over as mouse events) and renders them onto white.

#include <QImage>
#include <QPolygonF>
#include <QVector>
#include <QWidget>

class TUnterschriftFeld : public QWidget {
    Q_OBJECT
public:
    explicit TUnterschriftFeld(QWidget *parent = nullptr);

    // The pad as shown: white, the strokes in black, the size of the widget.
    QImage Bild() const;
    bool IstLeer() const { return FStriche.isEmpty(); }

protected:
    void paintEvent(QPaintEvent *ev) override;
    void mousePressEvent(QMouseEvent *ev) override;
    void mouseMoveEvent(QMouseEvent *ev) override;
    void mouseReleaseEvent(QMouseEvent *ev) override;

private:
    void Zeichnen(QPainter &p) const;

    QVector<QPolygonF> FStriche;
    bool FZeichnet = false;
};
