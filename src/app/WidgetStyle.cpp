/*
 * Builds style-sheet text from colours and keeps a set of properties per widget, rewriting the
 * widget's whole sheet on each change.
 */
#include "app/WidgetStyle.h"

#include <QColor>
#include <QVariantMap>
#include <QWidget>

QString FarbeAlsText(QRgb c)
{
    const QColor col = QColor::fromRgba(c);
    if (col.alpha() == 255)
        return col.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(col.red()).arg(col.green()).arg(col.blue()).arg(col.alpha());
}

void SetzeWidgetStil(QWidget *w, const QString &property, const QString &value)
{
    if (!w)
        return;
    // The properties live in a dynamic property of the widget; a repeated name replaces its old
    // value, and the rules come out sorted by name.
    QVariantMap stil = w->property("_widgetStil").toMap();
    stil.insert(property, value);
    w->setProperty("_widgetStil", stil);
    QString regeln;
    for (auto it = stil.cbegin(); it != stil.cend(); ++it)
        regeln += it.key() + QStringLiteral(": ") + it.value().toString() + QStringLiteral("; ");
    w->setStyleSheet(QStringLiteral("#") + w->objectName() + QStringLiteral(" { ") + regeln + QStringLiteral("}"));
}
