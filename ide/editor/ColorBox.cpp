/*
 * Fills a combo box with colours, each entry carrying its value as item data, and turns the user's
 * choice into a colour value. Values set by code and colours picked in the dialog both go through
 * setColorValue, which reuses a matching entry or inserts one before "Custom...". The last real
 * choice is remembered so that a cancelled dialog can return to it.
 */
#include "ColorBox.h"

#include "EditorOptions.h"
#include "QtColors.h"

#include <QColorDialog>
#include <QPixmap>

namespace zul {

namespace {

// Must stay Qt::UserRole, the role under which addItem and insertItem store their user data.
constexpr int kValueRole = Qt::UserRole;
// One above the largest 32-bit number, so it equals no uint32_t colour value.
constexpr qulonglong kCustomEntry = 0x100000000ull;

QIcon swatch(const QColor& color) {
    QPixmap pixmap(14, 14);
    pixmap.fill(color);
    return QIcon(pixmap);
}

}  // namespace

ColorBox::ColorBox(QWidget* parent) : QComboBox(parent) {
    addItem(QStringLiteral("Automatic"), QVariant::fromValue(qulonglong(kColorNone)));
    const struct {
        const char* name;
        int r, g, b;
    } standard[] = {
        {"Black", 0, 0, 0},        {"Maroon", 128, 0, 0},    {"Green", 0, 128, 0},  {"Olive", 128, 128, 0},
        {"Navy", 0, 0, 128},       {"Purple", 128, 0, 128},  {"Teal", 0, 128, 128}, {"Gray", 128, 128, 128},
        {"Silver", 192, 192, 192}, {"Red", 255, 0, 0},       {"Lime", 0, 255, 0},   {"Yellow", 255, 255, 0},
        {"Blue", 0, 0, 255},       {"Fuchsia", 255, 0, 255}, {"Aqua", 0, 255, 255}, {"White", 255, 255, 255},
    };
    for (const auto& c : standard) addColor(ColorValue(c.r, c.g, c.b), QString::fromLatin1(c.name));
    addItem(QStringLiteral("Custom..."), QVariant::fromValue(kCustomEntry));
    customIndex_ = count() - 1;
    // The activated signal comes from user interaction only, so setColorValue does not emit
    // colorChanged.
    connect(this, &QComboBox::activated, this, &ColorBox::chosen);
}

int ColorBox::addColor(uint32_t value, const QString& name) {
    // While the constructor runs, customIndex_ is -1 and entries are appended; later ones take the
    // place of "Custom...", which moves down by one.
    const int index = customIndex_ < 0 ? count() : customIndex_;
    insertItem(index, swatch(ToQColor(value)), name, QVariant::fromValue(qulonglong(value)));
    if (customIndex_ >= 0) ++customIndex_;
    return index;
}

int ColorBox::indexOfValue(uint32_t value) const {
    for (int i = 0; i < count(); ++i)
        if (i != customIndex_ && itemData(i, kValueRole).toULongLong() == value) return i;
    return -1;
}

uint32_t ColorBox::colorValue() const { return uint32_t(currentData(kValueRole).toULongLong()); }

void ColorBox::setColorValue(uint32_t value) {
    int index = indexOfValue(value);
    if (index < 0) index = addColor(value, ToQColor(value).name());
    setCurrentIndex(index);
    lastIndex_ = index;
}

void ColorBox::chosen(int index) {
    if (index == customIndex_) {
        // The box already shows "Custom..." here, so the previous colour has to come from
        // lastIndex_.
        const uint32_t previous = uint32_t(itemData(lastIndex_, kValueRole).toULongLong());
        const QColor start = previous == kColorNone ? QColor(Qt::black) : ToQColor(previous);
        const QColor picked = QColorDialog::getColor(start, this);
        // An invalid colour means the dialog was cancelled: the old entry returns and no signal is
        // sent.
        if (!picked.isValid()) {
            setCurrentIndex(lastIndex_);
            return;
        }
        setColorValue(FromQColor(picked));
    } else {
        lastIndex_ = index;
    }
    emit colorChanged(colorValue());
}

}  // namespace zul
