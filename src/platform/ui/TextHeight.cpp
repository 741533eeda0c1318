/*
 * Measures by bounding the text in a rectangle of the given width (fraction cut off) and 65535
 * pixels of height.
 */
#include "platform/ui/TextHeight.h"

#include <QFontMetrics>

namespace platform::ui {

int GetTextHeight(const QFont &font, int flags, double Width, const QString &Text)
{
    const QFontMetrics fm(font);
    const QRect r = fm.boundingRect(QRect(0, 0, static_cast<int>(Width), 65535), flags, Text);
    return r.height();
}

} // namespace platform::ui
