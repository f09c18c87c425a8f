// The modeless replace dialog of the Edit menu.
//
// In: the search and replace texts and the match-case option the user sets. Out: `findNext` and
// `replace` (with Replace All or not) for the main window to act on; the request the dialog holds.
// It searches downwards and offers no whole-word option.
#pragma once

#include "SearchState.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace zul {

class ReplaceDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReplaceDialog(QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    QString replaceText() const;
    bool matchCase() const;
    ReplaceRequest request(bool replaceAll) const;

    QLineEdit* findField() const { return find_; }
    QLineEdit* replaceField() const { return replace_; }
    QCheckBox* matchCaseBox() const { return matchCase_; }

signals:
    void findNext();
    void replace(bool all);

private:
    QLineEdit* find_;
    QLineEdit* replace_;
    QCheckBox* matchCase_;
};

}  // namespace zul
