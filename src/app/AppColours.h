#pragma once
// The colours of the user interface (ARGB): the window's fill, the company
// and user names and buttons, captions, a highlight, and warnings.

#include <QRgb>

inline constexpr QRgb FarbeHintergrund = 0xFFEAEAD1;
inline constexpr QRgb FarbeSchriftTop = 0xFF2F9FF2;
inline constexpr QRgb FarbeBeschriftung = 0xFF59635B;
inline constexpr QRgb FarbeGelb = 0xFFFED624;
inline constexpr QRgb FarbeWarnung = 0xFFE94130;
