// What the wizard's page widgets share: controls made with their names, a control's value stored in
// the model.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QObject>
#include <QWidget>

#include <functional>
#include <string>

namespace zul {

template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

inline QCheckBox* checkBox(const char* name, const char* caption) {
    return named(new QCheckBox(QString::fromUtf8(caption)), name);
}

// A drop-down list of the items (C texts or std::string).
template <typename Items>
QComboBox* comboList(const char* name, const Items& items) {
    auto* combo = named(new QComboBox, name);
    for (const auto& item : items) combo->addItem(QString::fromStdString(std::string(item)));
    return combo;
}

// Stores each value a control sends in `field`, then runs `refresh` (when given).
template <typename Sender, typename Signal, typename Field>
void store(QWidget* page, Sender* sender, Signal signal, Field& field, std::function<void()> refresh = {}) {
    QObject::connect(sender, signal, page, [&field, refresh](auto value) {
        field = value;
        if (refresh) refresh();
    });
}

}  // namespace zul
