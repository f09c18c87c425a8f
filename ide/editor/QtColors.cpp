/*
 * Converts between stored colour numbers and QColor, and derives text and line colours that depend
 * on a given background.
 */
#include "QtColors.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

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
    // A top byte of 0x80 marks a palette colour whose index is in the low byte: 0x80000005 gives
    // the Base colour at the time of the call.
    if ((value & 0xFF000000u) == 0x80000000u) return QGuiApplication::palette().color(systemColorRole(value & 0xFFu));
    // Red is in the low byte, the reverse of the 0xRRGGBB order of DiffLineFill: 0xFF0000 is blue
    // here.
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

// Alpha is dropped, and a palette colour comes back as a fixed number that no longer follows the
// palette.
uint32_t FromQColor(const QColor& color) {
    return uint32_t(color.blue()) << 16 | uint32_t(color.green()) << 8 | uint32_t(color.red());
}

QColor ButtonFaceColor() { return QGuiApplication::palette().color(QPalette::Button); }

namespace {

double RelativeLuminance(const QColor& c) {
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The 0.05 keeps the divisor above zero; black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextColor(const QColor& wanted, const QColor& background) {
    // At a luminance of 0.18 black and white both reach a contrast of about 4.6, so the final
    // fallback meets 4.5 on either side.
    const bool lightBackground = RelativeLuminance(background) > 0.18;
    QColor colour = wanted;
    for (int step = 0; step < 20 && ContrastRatio(colour, background) < 4.5; ++step)
        colour = lightBackground ? colour.darker(115) : colour.lighter(120);
    // Needed because lighter() scales brightness and leaves pure black black, however many steps
    // are taken.
    if (ContrastRatio(colour, background) < 4.5) colour = lightBackground ? QColor(Qt::black) : QColor(Qt::white);
    return colour;
}

QColor CurrentLineBackground(const QColor& textBackground) {
    // Six parts background to four parts yellow: white becomes (255, 255, 153), black (102, 102,
    // 0).
    const auto mix = [](int channel, int yellow) { return (channel * 6 + yellow * 4) / 10; };
    return QColor(mix(textBackground.red(), 255), mix(textBackground.green(), 255), mix(textBackground.blue(), 0));
}

}  // namespace zul
