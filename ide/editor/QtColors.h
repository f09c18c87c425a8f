// Colour values of the settings file as Qt colours and back.
//
// In: a colour value (blue * 65536 + green * 256 + red, or a system colour 0x80000000 + index as
// older settings files may hold). Out: the Qt colour; a system colour takes the matching colour of
// the application palette.
#pragma once

#include <QColor>

#include <cstdint>

namespace zul {

QColor ToQColor(uint32_t value);
uint32_t FromQColor(const QColor& color);

// The colour of window frames and margins ("button face").
QColor ButtonFaceColor();

// The band behind the debugged program's current line: the text's background mixed with yellow
// (white gives a light yellow, black a dark olive), so the text's own colours stay readable on it.
QColor CurrentLineBackground(const QColor& textBackground);

// `wanted` made darker (on a light background) or lighter (on a dark one) until text in it reads on
// `background`: a contrast ratio of at least 4.5 to 1 (relative luminance, as the common accessibility
// rule measures it). A colour that already reads is kept.
QColor ReadableTextColor(const QColor& wanted, const QColor& background);
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace zul
