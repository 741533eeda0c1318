#pragma once
// The scroll box around the main window's pages: it moves the pages up so
// that a field stays above an on-screen keyboard, and switches the touch
// scroll gesture of its viewport on and off.

#include <QRectF>
#include <Qt>

class QScrollArea;
class QWidget;

class PageScrollBox {
public:
    // area: the scroll box; content: the widget it scrolls, holding the pages.
    void attach(QScrollArea *area, QWidget *content);

    // Moves the pages up so that target (a widget of window) ends above the
    // keyboard (window coordinates); true when that needed an offset.
    bool keepAboveKeyboard(QWidget *target, QWidget *window, const QRectF &keyboard);
    // Back to the top, without an offset.
    void reset();

    void setTouchTracking(bool on);
    bool touchTracking() const { return m_touchTracking; }

private:
    QScrollArea *m_area = nullptr;
    QWidget *m_content = nullptr;
    bool m_touchTracking = false;
    // The touch scroll gesture of the viewport, registered at its first use.
    Qt::GestureType m_gesture = Qt::GestureType(0);
};
