// Test helper of the window tests: acting on a modal window that a call opens and waits for.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace zul::testing {

// Runs `act` on the modal window that the next call opens (once the event loop of that window runs).
inline void OnNextModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

}  // namespace zul::testing
