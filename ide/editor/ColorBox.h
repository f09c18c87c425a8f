// A colour choice with an "Automatic" entry.
//
// In: a colour value to show (kColorNone shows the "Automatic" entry) or the user's choice among
// "Automatic", the sixteen standard colours and "Custom..." (a colour dialog). Out: the chosen
// colour value and a signal when the user changes it. A colour that is no entry yet is added.
#pragma once

#include <QComboBox>

#include <cstdint>

namespace zul {

class ColorBox : public QComboBox {
    Q_OBJECT

public:
    explicit ColorBox(QWidget* parent = nullptr);

    uint32_t colorValue() const;
    void setColorValue(uint32_t value);

signals:
    void colorChanged(uint32_t value);

private:
    int indexOfValue(uint32_t value) const;
    int addColor(uint32_t value, const QString& name);
    void chosen(int index);

    int customIndex_ = -1;
    int lastIndex_ = 0;
};

}  // namespace zul
