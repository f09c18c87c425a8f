// The Watches window and the watch entry dialog: thin views on WatchesLogic.
//
// In: expressions typed into the grid or composed in the dialog (with the variables in scope at the
// caret, the #defines and a format), the session's halts. Out: the grid of expressions and values, the
// clipboard, the settings through WatchesLogic.
#pragma once

#include "DebugDockForm.h"
#include "WatchesLogic.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace zul {

class TfqevdbgWatch : public QDialog {
    Q_OBJECT

public:
    explicit TfqevdbgWatch(QWidget* parent = nullptr);

    // Add mode (edit = false) or edit mode with the row's expression.
    void Prepare(const WatchSymbols& symbols, bool edit, const std::string& expression = {});
    // The expression with the chosen format's suffix, cut to 75 characters.
    std::string Result() const;
    void InsertVariable();
    void InsertDefine();

    QLineEdit* watchstring;
    QButtonGroup* format;
    QSpinBox* formatplaces;
    QComboBox* variables;
    QComboBox* defines;
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // Cancel

    void accept() override;

private:
    static inline bool lastWasDefine_ = true;  // the kind inserted last, kept between uses
};

class TDebugFormWatches : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormWatches(DebugController* controller, WatchContext context, QWidget* parent = nullptr);

    WatchesLogic& Logic() { return logic_; }
    QTableWidget* Table() const { return watchtable_; }

    void Refresh() override;
    bool SessionStarted() override;
    bool SessionEnded() override;
    void TargetLost() override;  // the values shown as not current; the expressions stay editable
    bool LoadSettings(IniFile& ini) override;
    bool SaveSettings(IniFile& ini) override;
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) override;  // the logic's section

    void AddWatch();
    void EditWatch();
    void DeleteWatch();
    void DeleteAll();
    void CopyExpression();
    void CopyValue();
    void ShowGrid();  // the list into the grid

    // Runs the dialog (tests drive it instead of a modal loop); answers its result.
    std::function<int(TfqevdbgWatch& dialog)> ExecDialog = [](TfqevdbgWatch& d) { return d.exec(); };
    QMenu* Popup() const { return PopupMenu1_; }
    void PreparePopup(bool onDataCell);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunDialog(bool edit);
    void CellChanged(int row, int column);

    WatchesLogic logic_;
    QTableWidget* watchtable_;
    QToolButton* addbut_;
    QToolButton* subbut_;
    QMenu* PopupMenu1_;
    QAction* edit_;
    QAction* delete_;
    QAction* copyExpression_;
    QAction* copyValue_;
    bool filling_ = false;
};

}  // namespace zul
