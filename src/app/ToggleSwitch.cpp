/*
 * Paints a check box as a rounded track with a round knob at its left or right end, coloured by
 * the checked and enabled state.
 */
#include "app/ToggleSwitch.h"

#include <QPainter>

TToggleSwitch::TToggleSwitch(QWidget *parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the 56 by 32 size hint the track is 52 by 24 with radius 12, and the knob is 20 across,
    // at x = 32 when on and x = 4 when off.
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const qreal r = track.height() / 2;
    QColor trackColor = isChecked() ? m_on : QColor(0xC8, 0xC8, 0xC0);
    if (!isEnabled())
        trackColor.setAlpha(110);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, r, r);

    const qreal d = track.height() - 4;
    const qreal x = isChecked() ? track.right() - d - 2 : track.left() + 2;
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(m_on.darker(130), 1.5));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), r + 1, r + 1);
    }
}
