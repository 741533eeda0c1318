/*
 * Fills a QListWidget through the shared entry-list interface. Picker items carry their detail,
 * detail colour and tag in custom roles, and log lines go on top, sized for word wrap. of() makes
 * one such object per widget, as a direct child the widget owns.
 */
#include "app/ListWidgetEntries.h"

#include "app/AppColours.h"
#include "platform/ui/TextHeight.h"

#include <QColor>
#include <QListWidget>

ListWidgetEntries::ListWidgetEntries(QListWidget *widget) : EntryList(widget), m_widget(widget)
{
    setObjectName(QStringLiteral("entries"));
}

ListWidgetEntries *ListWidgetEntries::of(QListWidget *widget)
{
    if (!widget)
        return nullptr;
    // Only direct children are searched, so the object the constructor parents to the widget is
    // found again on later calls.
    if (auto *e = widget->findChild<ListWidgetEntries *>(QString(), Qt::FindDirectChildrenOnly))
        return e;
    return new ListWidgetEntries(widget);
}

void ListWidgetEntries::clear()
{
    m_widget->clear();
}

void ListWidgetEntries::append(const QList<ListEntry> &entries)
{
    // The earlier update state is put back rather than forced on, so a caller that had updates off
    // keeps them off.
    const bool updates = m_widget->updatesEnabled();
    m_widget->setUpdatesEnabled(false);
    for (const ListEntry &e : entries) {
        auto *item = new QListWidgetItem(e.text);
        item->setForeground(QColor(Qt::black));
        item->setData(AuswahlDetailRole, e.detail);
        item->setData(AuswahlDetailColorRole, QColor::fromRgba(FarbeBeschriftung));
        item->setData(AuswahlTagRole, e.tag);
        item->setData(AuswahlTagStringRole, e.tagText);
        m_widget->addItem(item);
    }
    m_widget->setUpdatesEnabled(updates);
}

void ListWidgetEntries::prependLine(const QString &line)
{
    const bool updates = m_widget->updatesEnabled();
    m_widget->setUpdatesEnabled(false);
    m_widget->setWordWrap(true);
    auto *item = new QListWidgetItem(line);
    // The line is measured at the widget width minus 40, at least 1, and given 20 pixels of
    // padding: a 300-pixel widget measures at 260.
    const int breite = qMax(1, m_widget->width() - 40);
    const int hoehe = platform::ui::GetTextHeight(m_widget->font(), Qt::TextWordWrap, breite, line);
    item->setSizeHint(QSize(breite, hoehe + 20));
    m_widget->insertItem(0, item);
    m_widget->setUpdatesEnabled(updates);
}
