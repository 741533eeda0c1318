#pragma once

#include <QFont>
#include <QString>

namespace platform::ui {

// Height in pixels that a text needs at a width with the given font
// and alignment/wrapping flags (Qt::TextWordWrap and the like).
int GetTextHeight(const QFont &font, int flags, double Width, const QString &Text);

} // namespace platform::ui
