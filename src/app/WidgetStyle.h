#pragma once
// Colours applied to single widgets through their style sheets, so that the
// window's colours can change at run time without touching the shared sheet.

#include <QRgb>
#include <QString>

class QWidget;

// Applies one style-sheet property to a single widget (by its objectName),
// keeping the other properties set this way.
void SetzeWidgetStil(QWidget *w, const QString &property, const QString &value);
// A colour as style-sheet text: "#rrggbb", or "rgba(...)" when not opaque.
QString FarbeAlsText(QRgb c);
