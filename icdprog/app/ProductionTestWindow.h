// The "Production Test" window over its logic (TprdTst).
#pragma once

#include "ProductionTest.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace zul {

// QDialog has to stay the first base class, because moc requires the QObject side to come first.
class ProductionTestWindow : public QDialog, public IProductionTestView {
    Q_OBJECT
public:
    ProductionTestWindow(QWidget* parent, const DbgEntries& dbg);
    void SetMemo(const std::string& text) override;
    void SetRevisionNumber(int number) override;
    int RevisionNumber() const override;
    void SetKind(const std::string& text) override;
    void SetControlsEnabled(bool enabled) override;

    QPushButton* Button(const QString& caption) const;
    QSpinBox* Revision() const { return revision_; }
    QLabel* Kind() const { return kind_; }
    QPlainTextEdit* Results() const { return results_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Built before the widget pointers below, as members follow declaration order, so those are
    // still unset while its constructor runs.
    TprdTst logic_;
    // No destructor here deletes these widgets, so each needs a Qt parent that frees it.
    QSpinBox* revision_;
    QLabel* kind_;
    QPlainTextEdit* results_;
};

}  // namespace zul
