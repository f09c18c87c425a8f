// The "Editor Properties" dialog: every editor option and the colour set, kept in qev.ini.
//
// In: the settings file and the user's changes. Out: the options the controls hold (the getters
// other windows read), the dialog's keys written into the settings file on OK (read again first, so
// other windows' keys stay as they are on disk) and read back on Cancel, and a colour sample drawn
// by a real SyntaxEditor. Creating the dialog moves an older settings layout's colour keys to the
// current ones and writes the file when it changed.
#pragma once

#include "EditorOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace zul {

class ColorBox;
class SettingsFile;
class SyntaxEditor;

class EditorPropertiesDialog : public QDialog {
    Q_OBJECT

public:
    explicit EditorPropertiesDialog(SettingsFile& settings, QWidget* parent = nullptr);
    ~EditorPropertiesDialog() override;

    // Reads every option of the settings file into the controls.
    void LoadSettings();
    // Writes every option into the settings file and saves it; false with errorText on failure.
    bool SaveSettings(QString* errorText = nullptr);

    EditorOptions options() const;
    void setOptions(const EditorOptions& options);

    ColorPairs GetColorPairs() const { return colors_.GetColorPairs(); }
    ColorPair GetElementColors(int element) const { return colors_.ElementColors(element); }
    void SaveColors() { savedColors_ = colors_; }
    void RestoreColors() { colors_ = savedColors_; }
    QFont GetEditorFont() const;
    int GetTabSize() const;
    bool GetWordStarKeys() const;

    // The sample editor of the "&Color" page while the dialog is shown, else nullptr.
    SyntaxEditor* sampleEditor() const { return sample_; }
    // The lines of the sample, each padded to 35 characters.
    static QStringList SampleLines();

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildDisplayPage();
    QWidget* buildColorPage();
    void showElementColors();
    void elementColorChanged(bool foreground, uint32_t value);
    void schemeChosen(int scheme);
    void recolorSample();
    void updateFontSample();
    void updateEnabled();

    SettingsFile& settings_;
    ColorSet colors_;
    ColorSet savedColors_;
    QString fontName_;
    bool filling_ = false;

    QTabWidget* pages_ = nullptr;
    QCheckBox* vScroll_ = nullptr;
    QCheckBox* hScroll_ = nullptr;
    QCheckBox* syntaxOn_ = nullptr;
    QCheckBox* autoHighlightBrackets_ = nullptr;
    QCheckBox* autoIndent_ = nullptr;
    QCheckBox* wordStarKeys_ = nullptr;
    QCheckBox* autoPosBrace_ = nullptr;
    QSpinBox* tabSize_ = nullptr;
    QRadioButton* keepTabs_ = nullptr;
    QRadioButton* insertSpaces_ = nullptr;
    QCheckBox* leftMarginVisible_ = nullptr;
    QCheckBox* rightMarginVisible_ = nullptr;
    QSpinBox* leftMarginWidth_ = nullptr;
    QSpinBox* rightMargin_ = nullptr;
    QCheckBox* lineNumbers_ = nullptr;
    QFontComboBox* fontBox_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QLabel* fontSample_ = nullptr;
    QComboBox* scheme_ = nullptr;
    QListWidget* elements_ = nullptr;
    ColorBox* foreground_ = nullptr;
    ColorBox* background_ = nullptr;
    QGroupBox* sampleGroup_ = nullptr;
    SyntaxEditor* sample_ = nullptr;
};

}  // namespace zul
