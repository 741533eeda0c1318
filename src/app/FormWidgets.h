#pragma once
// Small builders the main window's pages share: every widget gets its
// component name as objectName, and touch-sized buttons and rows.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QToolButton>

namespace form_widgets {

// Layout sizes of a touch screen: rows and buttons a finger can hit.
inline constexpr int kBarHoehe = 60;
inline constexpr int kZeileHoehe = 52;
inline constexpr int kIconGroesse = 30;

template <typename W>
inline W *benannt(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

inline QLabel *neuesLabel(const QString &name, const QString &text, QWidget *parent = nullptr)
{
    auto *l = benannt(new QLabel(text, parent), name);
    return l;
}

inline QToolButton *neuerIconButton(const QString &name, QWidget *parent = nullptr)
{
    auto *b = benannt(new QToolButton(parent), name);
    b->setIconSize(QSize(kIconGroesse, kIconGroesse));
    b->setFixedSize(48, 48);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

inline QPushButton *neuerBarButton(const QString &name, const QString &text)
{
    auto *b = benannt(new QPushButton(text), name);
    b->setProperty("barButton", true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFlat(true);
    return b;
}

inline QFrame *neueKarte(const QString &name)
{
    auto *f = benannt(new QFrame, name);
    f->setProperty("card", true);
    return f;
}

inline QLabel *neuerAbschnitt(const QString &name, const QString &text)
{
    auto *l = neuesLabel(name, text);
    l->setProperty("sectionTitle", true);
    return l;
}

} // namespace form_widgets
