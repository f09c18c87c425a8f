// The "Page Setup" dialog of a preview printer: units, margins, orientation, the header, footer and
// page-number options with their fonts, the system's printer set-up, and "Set &Default", which
// stores the dialog's values as the defaults every new printer picks up (LoadDefaults).
//
// In: the printer and its text options, the settings file (the stored defaults under
// "HKEY_CURRENT_USER\Software\ZUL C\PageSetupForm\..." in [Registry]), the user's answers. Out: the
// options and orientation written back on OK; the values and position stored by "Set &Default".
#pragma once

#include "FormSettings.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zul {

class MessagePresenter;
class PreviewPrinter;
class SettingsFile;
struct TextOptions;

class PageSetupDialog : public QDialog {
    Q_OBJECT

public:
    PageSetupDialog(PreviewPrinter& printer, SettingsFile& settings, MessagePresenter* presenter,
                    QWidget* parent = nullptr);
    ~PageSetupDialog() override;

    int Execute();
    // Options to controls, the stored values over the controls, controls to options.
    void LoadDefaults();
    void OptionsToControls();
    // False (with a message shown) when a margin is not a number; the fields before it are taken.
    bool ControlsToOptions();
    void SetDefaultButClick();

    FormSettings& formSettings() { return *formSettings_; }
    QRadioButton* portBut() const { return portBut_; }
    QRadioButton* landBut() const { return landBut_; }
    QRadioButton* inchBut() const { return inchBut_; }
    QRadioButton* centBut() const { return centBut_; }
    QLineEdit* marginEdit(int index) const { return margins_[index]; }  // left, right, top, bottom
    QLineEdit* headerEdit() const { return headerEdit_; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* radioGroup(QWidget* parent, const QString& title,
                        std::initializer_list<std::pair<const char*, int>> radios, const char* names[]);
    void ShowFontButton(FontChoice& choice, QPushButton& button);
    void ChooseFont(FontChoice& choice, QPushButton& button);
    void PortButClick();

    PreviewPrinter& printer_;
    TextOptions& options_;
    MessagePresenter* presenter_;
    std::unique_ptr<FormSettings> formSettings_;

    QWidget* pageMarginGroup_ = nullptr;
    QWidget* pageOrientGroup_ = nullptr;
    QWidget* panel1_ = nullptr;  // page number place
    QWidget* panel2_ = nullptr;  // page number alignment
    QWidget* headerGroup_ = nullptr;
    QWidget* footerGroup_ = nullptr;
    QRadioButton* inchBut_ = nullptr;
    QRadioButton* centBut_ = nullptr;
    QRadioButton* portBut_ = nullptr;
    QRadioButton* landBut_ = nullptr;
    QWidget* portShape_ = nullptr;
    QWidget* landShape_ = nullptr;
    QLineEdit* margins_[4] = {};
    QLineEdit* pageNumEdit_ = nullptr;
    QLineEdit* headerEdit_ = nullptr;
    QLineEdit* hdrMarginEdit_ = nullptr;
    QLineEdit* footerEdit_ = nullptr;
    QLineEdit* ftrMarginEdit_ = nullptr;
    FontChoice* pageNumFont_ = nullptr;
    FontChoice* headerFont_ = nullptr;
    FontChoice* footerFont_ = nullptr;
    QPushButton* pageNumFontBut_ = nullptr;
    QPushButton* hdrFontBut_ = nullptr;
    QPushButton* ftrFontBut_ = nullptr;
};

// The page set-up dialog of a printer, shown modally; the dialog's result.
int PageSetup(PreviewPrinter& printer, SettingsFile& settings, MessagePresenter* presenter, QWidget* parent);

}  // namespace zul
