/*
 * Stacks the error list and the find list above a tab bar and keeps tab_, the bar and the visible
 * list in step. A click on a tab arrives through currentChanged, a change from code through
 * SelectTab, and both reduce the index to one of the two tabs.
 */
#include "OutputWindow.h"

#include "ErrorList.h"
#include "FindResultsList.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace zul {

OutputWindow::OutputWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OutputPanel"));
    errors_ = new ErrorList(navigator_, this);
    finds_ = new FindResultsList(navigator_, this);
    lists_ = new QStackedWidget(this);
    lists_->addWidget(errors_);
    lists_->addWidget(finds_);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabSet1"));
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->addTab(QStringLiteral("Compiler"));
    tabs_->addTab(QStringLiteral("Find"));
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        tab_ = tab == kFindTab ? kFindTab : kCompilerTab;
        lists_->setCurrentIndex(tab_);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lists_);
    layout->addWidget(tabs_, 0, Qt::AlignLeft);
    SelectTab(kCompilerTab);
}

// Sets the list itself because currentChanged is not sent when the bar is already on that tab, as
// at the end of the constructor.
void OutputWindow::SelectTab(int tab) {
    tab_ = tab == kFindTab ? kFindTab : kCompilerTab;
    tabs_->setCurrentIndex(tab_);
    lists_->setCurrentIndex(tab_);
}

}  // namespace zul
