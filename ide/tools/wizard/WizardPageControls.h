// What the wizard's page widgets share: a control's value stored in the model.
#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

namespace zul {

// Stores each value a control sends in `field`, then runs `refresh` (when given).
template <typename Sender, typename Signal, typename Field>
void store(QWidget* page, Sender* sender, Signal signal, Field& field, std::function<void()> refresh = {}) {
    QObject::connect(sender, signal, page, [&field, refresh](auto value) {
        field = value;
        if (refresh) refresh();
    });
}

}  // namespace zul
