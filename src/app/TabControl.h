#pragma once
// A page control without visible tabs: pages are changed in code only, at
// once or with a short slide. The page switch itself is immediate (the active
// page is the new one as soon as the call returns); only the picture of the
// old page slides away over the new one.

#include <QPointer>
#include <QSet>
#include <QStackedWidget>

enum class TTabTransition { None, Slide };
enum class TTabTransitionDirection { Normal, Reversed };

class TTabControl : public QStackedWidget {
    Q_OBJECT
public:
    explicit TTabControl(QWidget *parent = nullptr);

    QWidget *ActiveTab() const { return currentWidget(); }
    void SetActiveTab(QWidget *tab) { SetActiveTabWithTransition(tab, TTabTransition::None); }
    // Normal slides the old page out to the left, Reversed to the right.
    void SetActiveTabWithTransition(QWidget *tab, TTabTransition transition,
                                    TTabTransitionDirection direction = TTabTransitionDirection::Normal);

    // Whether a page counts as reachable (a hidden page can still be made
    // active in code, as before).
    void SetTabVisible(QWidget *tab, bool visible);
    bool IsTabVisible(QWidget *tab) const { return !m_hidden.contains(tab); }

    // Slide duration in milliseconds; 0 switches without animation.
    static void SetSlideDurationMs(int ms);

signals:
    // Raised whenever the active page changes.
    void Change();

private:
    QSet<QWidget *> m_hidden;
    QPointer<QWidget> m_slideOverlay;
};
