#pragma once
// The window's pictures, drawn in code in a given colour so that the theme
// colours can tint them.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace AppIcons {

QIcon Back(const QColor &c);     // arrow to the left
QIcon Settings(const QColor &c); // gear wheel
QIcon Sync(const QColor &c);     // two circling arrows
QIcon Search(const QColor &c);   // magnifier
QIcon Edit(const QColor &c);     // pencil
QIcon Clear(const QColor &c);    // cross in a circle
QIcon Info(const QColor &c);     // "i" in a circle
// The product picture: a rounded square with the initial.
QPixmap Logo(int size, const QColor &background, const QColor &foreground);

} // namespace AppIcons
