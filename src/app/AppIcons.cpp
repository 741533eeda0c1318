/*
 * Draws the window's icons and logo in code, each in the colour the caller passes. Every icon
 * function hands a drawing lambda to paintIcon, which supplies a transparent 64 by 64 pixmap and
 * an antialiased painter and wraps the result in a QIcon. The lambdas share no state apart from
 * the round-capped pen helper and the arrow-head helper. Logo paints its own pixmap at any size
 * instead.
 */
#include "app/AppIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

constexpr int kSize = 64;

template <typename Draw>
QIcon paintIcon(Draw draw)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // pixmap becomes the icon.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return QIcon(pm);
}

QPen thickPen(const QColor &c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Fills a triangle whose point lies 0.6·len ahead of tip along angleDeg and whose base lies
// 0.6·len behind it, 0.75·len to each side. With len 11 that is 6.6 ahead, 6.6 behind and 8.25 to
// each side.
void arrowHead(QPainter &p, const QPointF &tip, qreal angleDeg, qreal len, const QColor &c)
{
    const qreal a = qDegreesToRadians(angleDeg);
    // Sine is negated because the pixmap's y axis grows downward while the angle counts
    // counterclockwise.
    const QPointF dir(qCos(a), -qSin(a));
    const QPointF normal(-dir.y(), dir.x());
    QPolygonF tri;
    tri << tip + dir * len * 0.6 << tip - dir * len * 0.6 + normal * len * 0.75
        << tip - dir * len * 0.6 - normal * len * 0.75;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(tri);
}

} // namespace

namespace AppIcons {

QIcon Back(const QColor &c)
{
    return paintIcon([&](QPainter &p) {
        p.setPen(thickPen(c, 7));
        p.drawPolyline(QPolygonF() << QPointF(40, 12) << QPointF(20, 32) << QPointF(40, 52));
    });
}

QIcon Settings(const QColor &c)
{
    return paintIcon([&](QPainter &p) {
        QPainterPath gear;
        gear.addEllipse(QPointF(32, 32), 19, 19);
        for (int i = 0; i < 8; ++i) {
            QPainterPath tooth;
            // Each tooth spans radius 15 to 29 above the centre, so it overlaps the radius-19 disc
            // and the union leaves no seam. Rotating by i·45 places eight teeth.
            tooth.addRoundedRect(QRectF(-6, -29, 12, 14), 2.5, 2.5);
            QTransform t;
            t.translate(32, 32);
            t.rotate(i * 45.0);
            gear = gear.united(t.map(tooth));
        }
        QPainterPath hole;
        hole.addEllipse(QPointF(32, 32), 8, 8);
        gear = gear.subtracted(hole);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(gear);
    });
}

QIcon Sync(const QColor &c)
{
    return paintIcon([&](QPainter &p) {
        const QRectF r(12, 12, 40, 40);
        p.setPen(thickPen(c, 5.5));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so
        // the two arcs cover 20° to 150° and 200° to 330°.
        p.drawArc(r, 20 * 16, 130 * 16);
        p.drawArc(r, 200 * 16, 130 * 16);
        // Arrow heads at the end of each arc, pointing along the turn.
        const auto at = [&](qreal deg) {
            const qreal a = qDegreesToRadians(deg);
            return QPointF(32 + 20 * qCos(a), 32 - 20 * qSin(a));
        };
        // At the arc's end at 150° the counterclockwise tangent points at 240°, so adding 90 turns
        // each head along the direction of travel.
        arrowHead(p, at(150), 150 + 90, 11, c);
        arrowHead(p, at(330), 330 + 90, 11, c);
    });
}

QIcon Search(const QColor &c)
{
    return paintIcon([&](QPainter &p) {
        p.setPen(thickPen(c, 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(27, 27), 15, 15);
        p.drawLine(QPointF(38, 38), QPointF(53, 53));
    });
}

QIcon Edit(const QColor &c)
{
    return paintIcon([&](QPainter &p) {
        // Drawing in a frame turned 45° about the centre lets the pencil be laid out upright, with
        // its body from y −26 to 12 and its tip from 15 to 26.
        p.translate(32, 32);
        p.rotate(45);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(-6, -26, 12, 38), 2, 2);
        QPolygonF tip;
        tip << QPointF(-6, 15) << QPointF(6, 15) << QPointF(0, 26);
        p.drawPolygon(tip);
    });
}

QIcon Clear(const QColor &c)
{
    return paintIcon([&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(32, 32), 24, 24);
        p.setPen(thickPen(Qt::white, 5));
        p.drawLine(QPointF(23, 23), QPointF(41, 41));
        p.drawLine(QPointF(41, 23), QPointF(23, 41));
    });
}

QIcon Info(const QColor &c)
{
    return paintIcon([&](QPainter &p) {
        p.setPen(thickPen(c, 4.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(32, 32), 25, 25);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(32, 19), 4, 4);
        p.drawRoundedRect(QRectF(28.5, 27, 7, 20), 2, 2);
    });
}

QPixmap Logo(int size, const QColor &background, const QColor &foreground)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    // The corner radius and font size scale with size: at 100 pixels the corners round by 22 and
    // the letter is 62 pixels high.
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(int(size * 0.62));
    p.setFont(f);
    p.setPen(foreground);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("T"));
    return pm;
}

} // namespace AppIcons
