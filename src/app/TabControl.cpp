/*
 * Switches the pages of a QStackedWidget at once. For a slide, it lays a label holding a picture
 * of the old page over the new one and animates the label's position out of view. The label
 * deletes itself when the animation ends, and m_slideOverlay tracks it so that the next switch can
 * remove it.
 */
#include "app/TabControl.h"

#include <QLabel>
#include <QPropertyAnimation>

namespace {
// Shared by every TTabControl: SetSlideDurationMs changes it for all of them.
int g_slideMs = 220;
}

TTabControl::TTabControl(QWidget *parent) : QStackedWidget(parent)
{
    connect(this, &QStackedWidget::currentChanged, this, [this](int) { emit Change(); });
}

void TTabControl::SetSlideDurationMs(int ms)
{
    g_slideMs = ms < 0 ? 0 : ms;
}

void TTabControl::SetTabVisible(QWidget *tab, bool visible)
{
    if (visible)
        m_hidden.remove(tab);
    else
        m_hidden.insert(tab);
}

void TTabControl::SetActiveTabWithTransition(QWidget *tab, TTabTransition transition, TTabTransitionDirection direction)
{
    if (!tab || indexOf(tab) < 0 || tab == currentWidget())
        return;
    // A slide still running is cut short: deleting its label also deletes the animation, which is
    // the label's child.
    if (m_slideOverlay)
        delete m_slideOverlay;

    // The old page is grabbed only when a slide can be shown: a hidden control, zero width or no
    // current page switches without a picture.
    const bool animate = transition == TTabTransition::Slide && g_slideMs > 0 && isVisible() && currentWidget()
                         && width() > 0;
    QPixmap oldPicture;
    if (animate)
        oldPicture = currentWidget()->grab();

    setCurrentWidget(tab);

    if (!animate)
        return;
    auto *overlay = new QLabel(this);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setPixmap(oldPicture);
    overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
    m_slideOverlay = overlay;

    auto *anim = new QPropertyAnimation(overlay, "pos", overlay);
    anim->setDuration(g_slideMs);
    anim->setStartValue(QPoint(0, 0));
    // Example: at width 400, Normal ends the label at x = -400 and Reversed at x = 400.
    const int dx = direction == TTabTransitionDirection::Normal ? -width() : width();
    anim->setEndValue(QPoint(dx, 0));
    anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    anim->start();
}
