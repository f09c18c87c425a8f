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

}  // namespace zul
