/*
 * Keeps the strokes drawn on the pad as polygons and paints them in black on white. A left-button
 * press starts a new stroke, moves extend the last stroke while that button is down, and the
 * release ends drawing. paintEvent and Bild both go through Zeichnen, so the exported image
 * matches what is on screen.
 */
#include "records/UnterschriftFeld.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qreal kStrokeWidth = 2;
}

TUnterschriftFeld::TUnterschriftFeld(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills the whole rect with white itself, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(120);
    setCursor(Qt::CrossCursor);
    setAccessibleName(QStringLiteral("Unterschriftsfeld"));
}

QImage TUnterschriftFeld::Bild() const
{
    // expandedTo keeps the image at least 1x1 while the widget has no size yet.
    QImage bild(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    bild.fill(Qt::white);
    QPainter p(&bild);
    Zeichnen(p);
    return bild;
}

void TUnterschriftFeld::Zeichnen(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF &s : FStriche) {
        // A press without movement leaves a one-point stroke, which is drawn as a dot so a tap
        // still shows.
        if (s.size() == 1)
            p.drawPoint(s.first());
        else
            p.drawPolyline(s);
    }
}

void TUnterschriftFeld::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    Zeichnen(p);
}

void TUnterschriftFeld::mousePressEvent(QMouseEvent *ev)
{
    if (ev->button() != Qt::LeftButton)
        return;
    FZeichnet = true;
    FStriche << QPolygonF{ev->position()};
    update();
}

void TUnterschriftFeld::mouseMoveEvent(QMouseEvent *ev)
{
    if (!FZeichnet || FStriche.isEmpty())
        return;
    FStriche.last() << ev->position();
    update();
}

void TUnterschriftFeld::mouseReleaseEvent(QMouseEvent *ev)
{
    if (ev->button() == Qt::LeftButton)
        FZeichnet = false;
}
