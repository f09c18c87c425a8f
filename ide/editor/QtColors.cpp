#include "QtColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace zul {

namespace {

QPalette::ColorRole systemColorRole(uint32_t index) {
    switch (index) {
    case 5:
        return QPalette::Base;  // window background
    case 8:
        return QPalette::Text;  // window text
    case 13:
        return QPalette::Highlight;  // selection background
    case 14:
        return QPalette::HighlightedText;  // selection text
    case 15:
        return QPalette::Button;  // button face
    case 18:
        return QPalette::ButtonText;  // button text
    default:
        return QPalette::WindowText;
    }
}

}  // namespace

QColor ToQColor(uint32_t value) {
    if ((value & 0xFF000000u) == 0x80000000u) return QGuiApplication::palette().color(systemColorRole(value & 0xFFu));
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

uint32_t FromQColor(const QColor& color) {
    return uint32_t(color.blue()) << 16 | uint32_t(color.green()) << 8 | uint32_t(color.red());
}

QColor ButtonFaceColor() { return QGuiApplication::palette().color(QPalette::Button); }

}  // namespace zul
