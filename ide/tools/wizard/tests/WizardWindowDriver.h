// Test helper of the wizards' window tests: what a person does with a wizard dialog — clicks on its
// tabs and on the box of a check box or radio button, a part chosen from its list — and its controls
// found by name.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace zul::testing {

class WizardWindowDriver {
public:
    explicit WizardWindowDriver(QDialog& dialog) : dialog_(dialog) {}

    void showTab(const char* name) {
        auto* tabs = child<QTabBar>("TabSet");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QLatin1String(name))
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        QCoreApplication::processEvents();  // the page's layout, so clicks land on its controls
    }
    template <typename T>
    T* child(const char* name) {
        T* w = dialog_.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A click on the box of a check box or radio button (a click beside its caption misses it).
    static void clickBox(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    void choosePart(const char* part) {
        auto* device = child<QComboBox>("NP_DEVICE");
        device->setCurrentIndex(device->findText(QString::fromUtf8(part)));
    }

private:
    QDialog& dialog_;
};

}  // namespace zul::testing
