#include "app/PageScrollBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QWidget>
#include <QtMath>

void PageScrollBox::attach(QScrollArea *area, QWidget *content)
{
    m_area = area;
    m_content = content;
}

bool PageScrollBox::keepAboveKeyboard(QWidget *target, QWidget *window, const QRectF &keyboard)
{
    QRectF r(QPointF(target->mapTo(window, QPoint(0, 0))), QSizeF(target->size()));
    QScrollBar *vbar = m_area->verticalScrollBar();
    r.translate(0, vbar->value());
    if (!r.intersects(keyboard) || keyboard.top() >= r.bottom())
        return false;
    const int versatz = qCeil(r.bottom() - keyboard.top());
    // Let the pages grow beyond the viewport so they can move up.
    m_content->setMinimumHeight(m_area->viewport()->height() + versatz);
    m_content->adjustSize();
    m_area->widget()->updateGeometry();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    vbar->setRange(0, qMax(vbar->maximum(), versatz));
    vbar->setValue(versatz);
    return true;
}

void PageScrollBox::reset()
{
    m_area->verticalScrollBar()->setValue(0);
    m_content->setMinimumHeight(0);
    m_content->updateGeometry();
}

void PageScrollBox::setTouchTracking(bool on)
{
    if (m_touchTracking == on)
        return;
    m_touchTracking = on;
    QWidget *flaeche = m_area->viewport();
    // QScroller registers a new recogniser with every grab and never frees
    // the one an ungrab drops, so it is grabbed once and afterwards only
    // the viewport's interest in that gesture is switched.
    if (m_gesture == Qt::GestureType(0)) {
        if (!on)
            return;
        m_gesture = QScroller::grabGesture(flaeche, QScroller::TouchGesture);
        return;
    }
    if (on)
        flaeche->grabGesture(m_gesture);
    else
        flaeche->ungrabGesture(m_gesture);
}
