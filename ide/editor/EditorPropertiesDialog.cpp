/*
 * Lets the user edit the editor options on three tabbed pages and stores them on OK. The
 * constructor builds the pages, brings old colour keys up to date and loads the file; setOptions
 * then spreads an EditorOptions over the widgets and options() gathers it again. The widgets hold
 * the unsaved state, except for the font name and the colour set, which are kept in members.
 * Cancel reloads the file into the widgets. The sample editor lives only while the dialog is
 * shown, so code that touches it tests the pointer first.
 */
#include "EditorPropertiesDialog.h"

#include "ColorBox.h"
#include "SettingsFile.h"
#include "SyntaxEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zul {

namespace {

QCheckBox* checkBox(const QString& caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// QSpinBox pulls values into its range, so an out-of-range setting is changed by loading and
// saving: a right margin of 2000 with maximum 1000 shows as 1000, and OK writes 1000.
QSpinBox* numberField(const char* name, int maximum, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setRange(0, maximum);
    return field;
}

}  // namespace

// The three pages must exist before LoadSettings, because setOptions fills widgets on each of
// them.
EditorPropertiesDialog::EditorPropertiesDialog(SettingsFile& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QStringLiteral("Editor Properties"));
    pages_ = new QTabWidget(this);
    pages_->addTab(buildGeneralPage(), QStringLiteral("&General"));
    pages_->addTab(buildDisplayPage(), QStringLiteral("&Display"));
    pages_->addTab(buildColorPage(), QStringLiteral("&Color"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    // Font changes on the Display page reach only the label there; the sample editor picks them up
    // when the tab changes. The pointer is null when showEvent switches back to the first page
    // before creating the editor.
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        if (sample_) sample_->setEditorFont(GetEditorFont());
    });

    // Has to come before LoadSettings: on an old file the current colour keys are still missing,
    // and loading first would show the colours of scheme "Default" in place of the user's.
    settings_.update([](IniFile& ini) { MigrateOldColorKeys(ini); });
    LoadSettings();
}

EditorPropertiesDialog::~EditorPropertiesDialog() = default;

QWidget* EditorPropertiesDialog::buildGeneralPage() {
    // Created without a parent; addTab in the constructor takes the page over.
    auto* page = new QWidget;
    auto* window = new QGroupBox(QStringLiteral("Window Settings"), page);
    vScroll_ = checkBox(QStringLiteral("Vertical scroll bar"), "chkVScroll", window);
    hScroll_ = checkBox(QStringLiteral("Horizontal scroll bar"), "chkHScroll", window);
    auto* windowLayout = new QVBoxLayout(window);
    windowLayout->addWidget(vScroll_);
    windowLayout->addWidget(hScroll_);

    auto* editor = new QGroupBox(QStringLiteral("Editor Options"), page);
    syntaxOn_ = checkBox(QStringLiteral("Syntax highlighting"), "chkSyntaxOn", editor);
    autoHighlightBrackets_ = checkBox(QStringLiteral("Auto highlight brackets"), "chkAutoHighlightBrackets", editor);
    autoIndent_ = checkBox(QStringLiteral("Auto indent"), "chkAutoIndent", editor);
    wordStarKeys_ = checkBox(QStringLiteral("WordStar keys"), "chkWordstarKeys", editor);
    autoPosBrace_ = checkBox(QStringLiteral("Auto positioning the '}'"), "chkAutoPosCruely", editor);
    auto* editorLayout = new QVBoxLayout(editor);
    for (QWidget* w : {static_cast<QWidget*>(syntaxOn_), static_cast<QWidget*>(autoHighlightBrackets_),
                       static_cast<QWidget*>(autoIndent_), static_cast<QWidget*>(wordStarKeys_),
                       static_cast<QWidget*>(autoPosBrace_)})
        editorLayout->addWidget(w);

    auto* tabs = new QGroupBox(QStringLiteral("Tabs"), page);
    tabSize_ = numberField("editTabSize", 255, tabs);
    // Replaces the lower limit 0 from numberField, so a stored tab size of 0 comes up as 1.
    tabSize_->setMinimum(1);
    tabSize_->setToolTip(QStringLiteral("Tab size"));
    // The two radio buttons exclude each other because they share the parent group box. options()
    // reads only this one.
    keepTabs_ = new QRadioButton(QStringLiteral("&Keep tabs"), tabs);
    keepTabs_->setObjectName(QStringLiteral("radioTabsKeep"));
    insertSpaces_ = new QRadioButton(QStringLiteral("Insert &spaces"), tabs);
    insertSpaces_->setObjectName(QStringLiteral("radioTabsInsertSpaces"));
    auto* tabsLayout = new QFormLayout(tabs);
    tabsLayout->addRow(QStringLiteral("Tab size: "), tabSize_);
    tabsLayout->addRow(keepTabs_);
    tabsLayout->addRow(insertSpaces_);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(window);
    layout->addWidget(editor);
    layout->addWidget(tabs);
    layout->addStretch();
    return page;
}

QWidget* EditorPropertiesDialog::buildDisplayPage() {
    auto* page = new QWidget;
    auto* margin = new QGroupBox(QStringLiteral("Margin"), page);
    leftMarginVisible_ = checkBox(QStringLiteral("Visible left margin"), "chkLeftMarginVisible", margin);
    rightMarginVisible_ = checkBox(QStringLiteral("Visible right margin"), "chkRightMarginVisible", margin);
    leftMarginWidth_ = numberField("editLeftMarginWidth", 500, margin);
    rightMargin_ = numberField("editRightMargin", 1000, margin);
    lineNumbers_ = checkBox(QStringLiteral("Show Line Numbers"), "chkShowLineNumbers", margin);
    auto* marginLayout = new QFormLayout(margin);
    marginLayout->addRow(leftMarginVisible_);
    marginLayout->addRow(QStringLiteral("Left margin width"), leftMarginWidth_);
    marginLayout->addRow(rightMarginVisible_);
    marginLayout->addRow(QStringLiteral("Right margin"), rightMargin_);
    marginLayout->addRow(lineNumbers_);
    connect(leftMarginVisible_, &QCheckBox::toggled, this, &EditorPropertiesDialog::updateEnabled);
    connect(rightMarginVisible_, &QCheckBox::toggled, this, &EditorPropertiesDialog::updateEnabled);
    connect(lineNumbers_, &QCheckBox::toggled, this, &EditorPropertiesDialog::updateEnabled);

    auto* fontGroup = new QGroupBox(QStringLiteral("Font Style"), page);
    fontBox_ = new QFontComboBox(fontGroup);
    fontBox_->setObjectName(QStringLiteral("comboEditorFont"));
    fontBox_->setFontFilters(QFontComboBox::MonospacedFonts);
    fontSize_ = new QComboBox(fontGroup);
    fontSize_->setObjectName(QStringLiteral("comboFontSize"));
    fontSize_->setEditable(true);
    // The built-in completer would finish a typed "1" to a listed size such as "10" and so change
    // the size being entered.
    fontSize_->setCompleter(nullptr);
    // Digits only, but not only the listed sizes: 48 can be typed. Empty text passes too, and
    // options() turns it into 9.
    fontSize_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), fontSize_));
    // The items go in before currentTextChanged is connected. The first one changes the text, and
    // updateFontSample would then run options() while widgets it reads, such as those of the
    // colour page, do not exist yet.
    for (int size = 7; size <= 30; ++size) fontSize_->addItem(QString::number(size));
    italic_ = checkBox(QStringLiteral("Italic"), "chkItalic", fontGroup);
    bold_ = checkBox(QStringLiteral("Bold"), "chkBold", fontGroup);
    underline_ = checkBox(QStringLiteral("Underline"), "chkUnderline", fontGroup);
    auto* fontLayout = new QFormLayout(fontGroup);
    fontLayout->addRow(QStringLiteral("Editor font"), fontBox_);
    fontLayout->addRow(QStringLiteral("Font size"), fontSize_);
    fontLayout->addRow(italic_);
    fontLayout->addRow(bold_);
    fontLayout->addRow(underline_);
    // The font box may settle on another family when the stored one is not available. During
    // setOptions that substitute must not replace fontName_, otherwise pressing OK would save it
    // although the user never chose a font.
    connect(fontBox_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (!filling_) fontName_ = font.family();
        updateFontSample();
    });
    connect(fontSize_, &QComboBox::currentTextChanged, this, &EditorPropertiesDialog::updateFontSample);
    for (QCheckBox* box : {italic_, bold_, underline_})
        connect(box, &QCheckBox::toggled, this, &EditorPropertiesDialog::updateFontSample);

    auto* sample = new QGroupBox(QStringLiteral("Sample"), page);
    fontSample_ = new QLabel(QStringLiteral("AaBbYyZz"), sample);
    fontSample_->setAlignment(Qt::AlignCenter);
    fontSample_->setMinimumHeight(48);
    auto* sampleLayout = new QVBoxLayout(sample);
    sampleLayout->addWidget(fontSample_);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(margin);
    layout->addWidget(fontGroup);
    layout->addWidget(sample);
    layout->addStretch();
    return page;
}

QWidget* EditorPropertiesDialog::buildColorPage() {
    auto* page = new QWidget;
    scheme_ = new QComboBox(page);
    scheme_->setObjectName(QStringLiteral("comboColorSpeedSetting"));
    // Items are added in scheme order, so the box index is the scheme number that schemeChosen and
    // options() use.
    for (int s = 0; s < kColorSchemeCount; ++s) scheme_->addItem(QString::fromLatin1(ColorSchemeName(s)));
    // The activated signal comes only from a user's choice. With currentIndexChanged, setOptions
    // selecting the stored scheme would load that preset over the user's own colours.
    connect(scheme_, &QComboBox::activated, this, &EditorPropertiesDialog::schemeChosen);

    elements_ = new QListWidget(page);
    elements_->setObjectName(QStringLiteral("listElements"));
    for (int e = 0; e < kColorElementCount; ++e) elements_->addItem(QString::fromLatin1(ColorElementName(e)));
    // The row is set before the connection because showElementColors uses the two colour boxes,
    // which are created further down. Row numbers equal element numbers.
    elements_->setCurrentRow(0);
    elements_->setMaximumHeight(120);
    connect(elements_, &QListWidget::currentRowChanged, this, &EditorPropertiesDialog::showElementColors);

    foreground_ = new ColorBox(page);
    foreground_->setObjectName(QStringLiteral("colorForeground"));
    background_ = new ColorBox(page);
    background_->setObjectName(QStringLiteral("colorBackground"));
    connect(foreground_, &ColorBox::colorChanged, this, [this](uint32_t v) { elementColorChanged(true, v); });
    connect(background_, &ColorBox::colorChanged, this, [this](uint32_t v) { elementColorChanged(false, v); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Color speed setting"), scheme_);
    form->addRow(QStringLiteral("Element"), elements_);
    form->addRow(QStringLiteral("Forground color"), foreground_);
    form->addRow(QStringLiteral("Background color"), background_);

    sampleGroup_ = new QGroupBox(QStringLiteral("Sample"), page);
    sampleGroup_->setMinimumSize(360, 240);
    // The layout attaches itself to the group box and stays empty until showEvent adds the sample
    // editor through layout().
    new QVBoxLayout(sampleGroup_);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(sampleGroup_, 1);
    return page;
}

void EditorPropertiesDialog::LoadSettings() {
    EditorOptions options;
    options.Load(settings_.read());
    setOptions(options);
}

// Returns false when the update fails and then passes the reason on if errorText is not null. The
// widgets keep their contents, so the caller can let the user try again.
bool EditorPropertiesDialog::SaveSettings(QString* errorText) {
    const EditorOptions chosen = options();
    std::string error;
    if (settings_.update([&](IniFile& ini) { chosen.Save(ini); }, &error)) return true;
    if (errorText) *errorText = QString::fromStdString(error);
    return false;
}

// The object starts with the defaults and each field is then overwritten. A new option needs a
// line here and in setOptions; without the line here, OK would write its default over the stored
// value.
EditorOptions EditorPropertiesDialog::options() const {
    EditorOptions o;
    o.verticalScrollBar = vScroll_->isChecked();
    o.horizontalScrollBar = hScroll_->isChecked();
    o.syntaxHighlighting = syntaxOn_->isChecked();
    o.autoHighlightBrackets = autoHighlightBrackets_->isChecked();
    o.autoIndent = autoIndent_->isChecked();
    o.wordStarKeys = wordStarKeys_->isChecked();
    o.autoPositionBrace = autoPosBrace_->isChecked();
    o.tabSize = tabSize_->value();
    o.keepTabs = keepTabs_->isChecked();
    o.leftMarginVisible = leftMarginVisible_->isChecked();
    o.rightMarginVisible = rightMarginVisible_->isChecked();
    o.leftMarginWidth = leftMarginWidth_->value();
    o.rightMargin = rightMargin_->value();
    o.lineNumbers = lineNumbers_->isChecked();
    o.font.name = fontName_.toStdString();
    // An empty size box would convert to 0; 9 is also the default in EditorFontSetting.
    o.font.size = fontSize_->currentText().isEmpty() ? 9 : fontSize_->currentText().toInt();
    o.font.italic = italic_->isChecked();
    o.font.bold = bold_->isChecked();
    o.font.underline = underline_->isChecked();
    o.colorScheme = scheme_->currentIndex();
    o.colors = colors_;
    return o;
}

// The setters emit signals while only part of the widgets is filled, so handlers can run on a
// mixture of old and new values. filling_ protects the font name meanwhile, and the refresh calls
// at the end run once everything is in place.
void EditorPropertiesDialog::setOptions(const EditorOptions& o) {
    filling_ = true;
    vScroll_->setChecked(o.verticalScrollBar);
    hScroll_->setChecked(o.horizontalScrollBar);
    syntaxOn_->setChecked(o.syntaxHighlighting);
    autoHighlightBrackets_->setChecked(o.autoHighlightBrackets);
    autoIndent_->setChecked(o.autoIndent);
    wordStarKeys_->setChecked(o.wordStarKeys);
    autoPosBrace_->setChecked(o.autoPositionBrace);
    tabSize_->setValue(o.tabSize);
    keepTabs_->setChecked(o.keepTabs);
    insertSpaces_->setChecked(!o.keepTabs);
    leftMarginVisible_->setChecked(o.leftMarginVisible);
    rightMarginVisible_->setChecked(o.rightMarginVisible);
    leftMarginWidth_->setValue(o.leftMarginWidth);
    rightMargin_->setValue(o.rightMargin);
    lineNumbers_->setChecked(o.lineNumbers);
    fontName_ = QString::fromStdString(o.font.name);
    fontBox_->setCurrentFont(SyntaxEditor::EditorFont(o.font));
    // The box is editable, so a size outside the list, such as 48, still appears as its text.
    fontSize_->setCurrentText(QString::number(o.font.size));
    italic_->setChecked(o.font.italic);
    bold_->setChecked(o.font.bold);
    underline_->setChecked(o.font.underline);
    // A stored 7 selects entry 4 and -1 selects entry 0. Unclamped, either would leave the box
    // without a selection, and options() would return -1.
    scheme_->setCurrentIndex(std::clamp(o.colorScheme, 0, kColorSchemeCount - 1));
    colors_ = o.colors;
    filling_ = false;
    // Called explicitly because a widget set to the value it already has emits no signal, and
    // assigning colors_ notifies nobody.
    showElementColors();
    updateEnabled();
    updateFontSample();
    recolorSample();
}

// Built from the current widgets, so it reflects unsaved choices and follows the empty-size rule
// in options().
QFont EditorPropertiesDialog::GetEditorFont() const { return SyntaxEditor::EditorFont(options().font); }

int EditorPropertiesDialog::GetTabSize() const { return tabSize_->value(); }

bool EditorPropertiesDialog::GetWordStarKeys() const { return wordStarKeys_->isChecked(); }

void EditorPropertiesDialog::showElementColors() {
    // currentRow is -1 when no row is selected; Font, element 0, is used then, as -1 would index
    // outside the colour array. The boxes get the raw values, not the resolved ones, so that
    // Automatic stays visible as such.
    const int element = std::max(0, elements_->currentRow());
    foreground_->setColorValue(colors_.color(element, true));
    background_->setColorValue(colors_.color(element, false));
}

// The whole sample is recoloured because a change to Font also affects elements whose own colour
// is Automatic. The scheme box is not touched and keeps showing the last chosen preset.
void EditorPropertiesDialog::elementColorChanged(bool foreground, uint32_t value) {
    colors_.setColor(std::max(0, elements_->currentRow()), foreground, value);
    recolorSample();
}

// Replaces the complete colour set, including single colours edited before; Cancel brings back the
// stored ones.
void EditorPropertiesDialog::schemeChosen(int scheme) {
    colors_.LoadScheme(scheme);
    showElementColors();
    recolorSample();
}

// Changes made while no sample editor exists are not lost: showEvent applies colors_ when it
// creates one.
void EditorPropertiesDialog::recolorSample() {
    if (sample_) sample_->SetColors(colors_.GetColorPairs());
}

void EditorPropertiesDialog::updateFontSample() { fontSample_->setFont(GetEditorFont()); }

// Disabling only blocks input. The number of a hidden margin stays in its field and is still
// saved.
void EditorPropertiesDialog::updateEnabled() {
    leftMarginWidth_->setEnabled(leftMarginVisible_->isChecked());
    rightMargin_->setEnabled(rightMarginVisible_->isChecked());
}

QStringList EditorPropertiesDialog::SampleLines() {
    const char* lines[] = {
        "// Syntax Highlighting",
        "#include <stdio.h>",
        "int function(long param)",
        "{",
        "   int i, j = 0;",
        "   /* Iterate */",
        "   for (i = 0; i < 5; i++)",
        "   {",
        "       j += param;",
        "       j += 0x234;",
        "   }",
        "   return j;",
        "}",
        "",
    };
    QStringList sample;
    // Pads short lines with blanks to 35 characters; longer lines would not be cut.
    for (const char* line : lines) sample.append(QString::fromLatin1(line).leftJustified(35, QLatin1Char(' ')));
    return sample;
}

void EditorPropertiesDialog::showEvent(QShowEvent* event) {
    pages_->setCurrentIndex(0);
    // A repeated show event without a hide in between must not add a second editor to the layout.
    if (!sample_) {
        sample_ = new SyntaxEditor(sampleGroup_);
        sample_->setObjectName(QStringLiteral("sampleEditor"));
        sampleGroup_->layout()->addWidget(sample_);
        sample_->setPlainText(SampleLines().join(QLatin1Char('\n')));
        sample_->SetEditorType(EditorType::SyntaxColoringEditor);
        sample_->setReadOnly(true);
        sample_->SetDebug(true);
        sample_->SetCurrentLine(5);
        sample_->SetLineFlag(7, true);
        sample_->setSampleEditor(true, 9);
        sample_->setShowRightMargin(true);
        sample_->setRightMargin(80);
        sample_->SetShowNewMargin(true);
        sample_->SetLeftMargin(20);
        // Font and colours come from the current widgets and colors_, since earlier changes found
        // no editor to apply to.
        sample_->setEditorFont(GetEditorFont());
        sample_->SetColors(colors_.GetColorPairs());
        // The positions count from 1 and name the parentheses of the third sample line, "int
        // function(long param)": the opening one is character 13, the closing one 24. They must be
        // adjusted when that line changes or moves in SampleLines.
        sample_->SetBraceHighlight(true, {3, 13}, {3, 24});
    }
    QDialog::showEvent(event);
}

void EditorPropertiesDialog::hideEvent(QHideEvent* event) {
    delete sample_;
    // Must be cleared after the delete, since recolorSample, the tab handler and showEvent decide
    // by this pointer whether an editor exists.
    sample_ = nullptr;
    QDialog::hideEvent(event);
}

// When saving fails the dialog stays open with the user's entries, and QDialog::accept is not
// reached, so callers do not see an accepted result.
void EditorPropertiesDialog::accept() {
    QString error;
    if (!SaveSettings(&error)) {
        QMessageBox::critical(this, QStringLiteral("Error"), error);
        return;
    }
    QDialog::accept();
}

void EditorPropertiesDialog::reject() {
    // Drops the edits, so that a dialog object shown again, or asked through its getters, gives
    // the stored values. It runs before QDialog::reject so that handlers of the rejected signal
    // already see them.
    LoadSettings();
    QDialog::reject();
}

}  // namespace zul
