// The Output window's content: the error list and the find list under the tabs "Compiler" and "Find"
// at the bottom.
//
// In: the compile command's error-file lines, the find commands' results, tab changes. Out: the list
// of the selected tab, filling the window; the lists' double-clicks and pop-up menu go to the
// navigator the main window provides.
#pragma once

#include "OutputNavigator.h"

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace zul {

class ErrorList;
class FindResultsList;

class OutputWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCompilerTab = 0;
    static constexpr int kFindTab = 1;

    explicit OutputWindow(QWidget* parent = nullptr);

    OutputNavigator& navigator() { return navigator_; }
    ErrorList* errorList() const { return errors_; }
    FindResultsList* findList() const { return finds_; }
    QTabBar* tabSet() const { return tabs_; }

    // Tab 1 shows the find list, any other the error list.
    void SelectTab(int tab);
    int selectedTab() const { return tab_; }

private:
    OutputNavigator navigator_;
    ErrorList* errors_;
    FindResultsList* finds_;
    QStackedWidget* lists_;
    QTabBar* tabs_;
    int tab_ = kCompilerTab;
};

}  // namespace zul
