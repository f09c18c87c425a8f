/*
 * Lets the user edit margins, orientation, page number, header and footer of a printout. The
 * constructor builds the controls; Execute loads the stored settings and runs the dialog, and
 * showing it fills the controls from the current options. Edits stay in the controls and the three
 * font choices until OK, where ControlsToOptions parses and stores them; Cancel skips that step.
 * Radio buttons carry their option value as a number in a property, which links them to the enums
 * in both directions. "Set Default" writes the control values to the settings file, and
 * LoadDefaults brings them back into the options without showing the dialog.
 */
#include "PageSetupDialog.h"

#include "Messages.h"
#include "PreviewPrinter.h"
#include "PrintTarget.h"

#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zul {

namespace {

// Name of the dynamic property that holds a radio button's option value. Caption and position in
// the row play no part when options are read or set.
const char* const kTag = "tag";

// Every radio button among the container's own children whose tag is `tag` is checked.
void CheckRadioByTag(int tag, QWidget* container) {
    // Radio buttons with the same parent are exclusive in Qt, so checking one unchecks its
    // siblings. A tag that no button has leaves the choice as it was.
    for (QRadioButton* radio : container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (radio->property(kTag).toInt() == tag) radio->setChecked(true);
}

// The tag of the last checked radio button among the container's own children, -1 for none.
int CheckedRadioTag(QWidget* container) {
    // Callers have to deal with -1 before casting to an enum: they compare with 1 or raise it to
    // 0.
    int tag = -1;
    for (QRadioButton* radio : container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (radio->isChecked()) tag = radio->property(kTag).toInt();
    return tag;
}

// Uses the default locale, as the parsing in ControlsToOptions does; the two must agree, since
// 0.75 is "0.750" in English but "0,750" in German. A margin read back from the field has three
// decimals, 0.12345 becoming 0.123.
QString Number3(double value) { return QLocale().toString(value, 'f', 3); }

}  // namespace

// Takes names in step with radios, so names needs at least as many entries. The buttons are direct
// children of the returned widget, which makes them exclusive among themselves and lets the tag
// helpers find them. An empty title gives a plain widget without a frame.
QWidget* PageSetupDialog::radioGroup(QWidget* parent, const QString& title,
                                     std::initializer_list<std::pair<const char*, int>> radios, const char* names[]) {
    QWidget* group = title.isEmpty() ? new QWidget(parent) : new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(group);
    int k = 0;
    for (const auto& [caption, tag] : radios) {
        auto* radio = new QRadioButton(QLatin1String(caption), group);
        radio->setObjectName(QLatin1String(names[k++]));
        radio->setProperty(kTag, tag);
        layout->addWidget(radio);
    }
    return group;
}

PageSetupDialog::PageSetupDialog(PreviewPrinter& printer, SettingsFile& settings, MessagePresenter* presenter,
                                 QWidget* parent)
    : QDialog(parent), printer_(printer), options_(printer.textOptions), presenter_(presenter) {
    // The last part of the settings key, as keyName stays empty here. The object names of the
    // controls below are the names of their stored values, so renaming one loses what was saved
    // for it.
    setObjectName(QStringLiteral("PageSetupForm"));
    setWindowTitle(QStringLiteral("Page Setup"));
    resize(510, 443);

    const char* marginNames[] = {"InchBut", "CentBut"};
    pageMarginGroup_ =
        radioGroup(this, QStringLiteral("Page Margins"), {{"&Inches", 0}, {"&Centimeters", 1}}, marginNames);
    pageMarginGroup_->setObjectName(QStringLiteral("PageMarginGroup"));
    inchBut_ = pageMarginGroup_->findChild<QRadioButton*>(QStringLiteral("InchBut"));
    centBut_ = pageMarginGroup_->findChild<QRadioButton*>(QStringLiteral("CentBut"));
    inchBut_->setChecked(true);
    auto* marginEdits = new QGridLayout;
    const char* marginLabels[4] = {"&Left", "&Right", "&Top", "&Bottom"};
    const char* marginEditNames[4] = {"LeftEdit", "RightEdit", "TopEdit", "BotEdit"};
    for (int k = 0; k < 4; ++k) {
        margins_[k] = new QLineEdit(pageMarginGroup_);
        margins_[k]->setObjectName(QLatin1String(marginEditNames[k]));
        auto* label = new QLabel(QLatin1String(marginLabels[k]), pageMarginGroup_);
        label->setBuddy(margins_[k]);
        // Two label and edit pairs per row: k = 3 goes to row 1 with its label in column 2 and its
        // edit in column 3.
        marginEdits->addWidget(label, k / 2, (k % 2) * 2);
        marginEdits->addWidget(margins_[k], k / 2, (k % 2) * 2 + 1);
    }
    // The cast holds because radioGroup gives its widget a QHBoxLayout in both cases.
    static_cast<QHBoxLayout*>(pageMarginGroup_->layout())->addLayout(marginEdits);

    const char* orientNames[] = {"PortBut", "LandBut"};
    pageOrientGroup_ =
        radioGroup(this, QStringLiteral("Page Orientation"), {{"&Portrait", 0}, {"Land&scape", 1}}, orientNames);
    pageOrientGroup_->setObjectName(QStringLiteral("PageOrientGroup"));
    portBut_ = pageOrientGroup_->findChild<QRadioButton*>(QStringLiteral("PortBut"));
    landBut_ = pageOrientGroup_->findChild<QRadioButton*>(QStringLiteral("LandBut"));
    portBut_->setChecked(true);
    // Adds a framed outline to the orientation group, upright at 56 by 73 or lying at 73 by 56.
    // Only one of the two is visible at a time.
    const auto shape = [this](const char* name, int w, int h) {
        auto* frame = new QFrame(pageOrientGroup_);
        frame->setObjectName(QLatin1String(name));
        frame->setFrameShape(QFrame::Box);
        frame->setFixedSize(w, h);
        pageOrientGroup_->layout()->addWidget(frame);
        return frame;
    };
    portShape_ = shape("PortShape", 56, 73);
    landShape_ = shape("LandShape", 73, 56);
    landShape_->hide();
    // clicked comes from the user and not from setChecked, so code that checks these buttons has
    // to call PortButClick itself.
    connect(portBut_, &QRadioButton::clicked, this, &PageSetupDialog::PortButClick);
    connect(landBut_, &QRadioButton::clicked, this, &PageSetupDialog::PortButClick);

    const auto fontButton = [this](QWidget* parent, const char* name) {
        auto* button = new QPushButton(QStringLiteral("&Font..."), parent);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    auto* pageNumGroup = new QGroupBox(QStringLiteral("Page Number Options"), this);
    const char* placeNames[] = {"PageBotBut", "PageTopBut", "PageNoneBut"};
    // Place and alignment get a panel each. With one common parent the six buttons would be
    // exclusive together, and choosing "Left" would uncheck "Bottom".
    panel1_ = radioGroup(pageNumGroup, QString(), {{"Bottom", 0}, {"Top", 1}, {"None", 2}}, placeNames);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    const char* alignNames[] = {"PageLeftBut", "PageCenterBut", "PageRightBut"};
    // The tags follow the TextAlign values and not the order on screen, so "Center" is 2 though it
    // stands second. The header and footer groups use the same numbers.
    panel2_ = radioGroup(pageNumGroup, QString(), {{"Left", 0}, {"Center", 2}, {"Right", 1}}, alignNames);
    panel2_->setObjectName(QStringLiteral("Panel2"));
    pageNumEdit_ = new QLineEdit(pageNumGroup);
    pageNumEdit_->setObjectName(QStringLiteral("PageNumEdit"));
    pageNumFontBut_ = fontButton(pageNumGroup, "PageNumFontBut");
    auto* pageNumLayout = new QVBoxLayout(pageNumGroup);
    pageNumLayout->addWidget(panel1_);
    pageNumLayout->addWidget(panel2_);
    pageNumLayout->addWidget(new QLabel(QStringLiteral("Page Number Text (%d = Page)"), pageNumGroup));
    pageNumLayout->addWidget(pageNumEdit_);
    pageNumLayout->addWidget(pageNumFontBut_);

    // Builds the header or the footer group. The edit, margin and button parameters are references
    // to the dialog's pointers, so the members are set by the time the lambda returns.
    const auto textGroup = [&](const char* title, const char* groupName, const char* names[], const char* editName,
                               const char* editLabel, const char* marginName, const char* marginLabel,
                               const char* buttonName, QLineEdit*& edit, QLineEdit*& margin, QPushButton*& button) {
        QWidget* group = radioGroup(this, QLatin1String(title), {{"Left", 0}, {"Center", 2}, {"Right", 1}}, names);
        group->setObjectName(QLatin1String(groupName));
        auto* fields = new QGridLayout;
        edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(editName));
        margin = new QLineEdit(group);
        margin->setObjectName(QLatin1String(marginName));
        auto* l1 = new QLabel(QLatin1String(editLabel), group);
        l1->setBuddy(edit);
        auto* l2 = new QLabel(QLatin1String(marginLabel), group);
        l2->setBuddy(margin);
        button = fontButton(group, buttonName);
        fields->addWidget(l1, 0, 0);
        fields->addWidget(edit, 0, 1);
        fields->addWidget(l2, 1, 0);
        fields->addWidget(margin, 1, 1);
        fields->addWidget(button, 2, 1);
        static_cast<QHBoxLayout*>(group->layout())->addLayout(fields);
        return group;
    };
    const char* headerNames[] = {"HdrLeftBut", "HdrCenterBut", "HdrRightBut"};
    headerGroup_ = textGroup("Header Options", "HeaderGroup", headerNames, "HeaderEdit", "&Header", "HdrMarginEdit",
                             "Header &Margin", "HdrFontBut", headerEdit_, hdrMarginEdit_, hdrFontBut_);
    const char* footerNames[] = {"FtrLeftBut", "FtrCenterBut", "FtrRightBut"};
    footerGroup_ = textGroup("Footer Options", "FooterGroup", footerNames, "FooterEdit", "&Footer", "FtrMarginEdit",
                             "Footer &Margin", "FtrFontBut", footerEdit_, ftrMarginEdit_, ftrFontBut_);

    // The dialog has to be their parent: FormSettings finds font choices by searching below the
    // form. The names become prefixes of stored values, as in "HeaderFontDialog_Size".
    pageNumFont_ = new FontChoice(QStringLiteral("PageNumFontDialog"), this);
    headerFont_ = new FontChoice(QStringLiteral("HeaderFontDialog"), this);
    footerFont_ = new FontChoice(QStringLiteral("FooterFontDialog"), this);
    connect(pageNumFontBut_, &QPushButton::clicked, this, [this] { ChooseFont(*pageNumFont_, *pageNumFontBut_); });
    connect(hdrFontBut_, &QPushButton::clicked, this, [this] { ChooseFont(*headerFont_, *hdrFontBut_); });
    connect(ftrFontBut_, &QPushButton::clicked, this, [this] { ChooseFont(*footerFont_, *ftrFontBut_); });

    auto* printerSetupBut = new QPushButton(QStringLiteral("Printer &Setup..."), this);
    auto* okBut = new QPushButton(QStringLiteral("OK"), this);
    okBut->setDefault(true);
    auto* cancelBut = new QPushButton(QStringLiteral("Cancel"), this);
    auto* setDefaultBut = new QPushButton(QStringLiteral("Set &Default"), this);
    // Goes to the override below, which can refuse to close the dialog; Cancel goes straight to
    // QDialog and leaves the options alone.
    connect(okBut, &QPushButton::clicked, this, &PageSetupDialog::accept);
    connect(cancelBut, &QPushButton::clicked, this, &QDialog::reject);
    connect(setDefaultBut, &QPushButton::clicked, this, &PageSetupDialog::SetDefaultButClick);
    // Works on the print target's own printer, apart from the fields of this dialog, so OK and
    // Cancel here do not decide over changes made there. Without a target it shows a message if
    // there is a presenter and does nothing otherwise.
    connect(printerSetupBut, &QPushButton::clicked, this, [this] {
        if (PrintTarget* target = printer_.printer())
            QPageSetupDialog(&target->printer(), this).exec();
        else if (presenter_)
            ShowErrorMessage(*presenter_, "No printer is installed");
    });
    printerSetupBut->setEnabled(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(pageMarginGroup_, 0, 0);
    grid->addWidget(pageOrientGroup_, 0, 1);
    grid->addWidget(headerGroup_, 1, 0);
    // Spans two rows, so the page number group stands beside both the header and the footer group.
    grid->addWidget(pageNumGroup, 1, 1, 2, 1);
    grid->addWidget(footerGroup_, 2, 0);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {printerSetupBut, setDefaultBut}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {okBut, cancelBut}) buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Keeps references to the dialog and to settings, so settings must outlive the dialog. Control
    // values are loaded on each Load but saved only while SetDefaultButClick switches saveValues
    // on.
    formSettings_ = std::make_unique<FormSettings>(*this, settings);
    formSettings_->savePosition = true;
    formSettings_->saveValues = false;
    formSettings_->loadValues = true;
}

PageSetupDialog::~PageSetupDialog() = default;

// Load places the window and also fills the controls with stored values; showEvent then puts the
// current options over them, so the user sees the options in force and not the defaults.
int PageSetupDialog::Execute() {
    formSettings_->Load();
    return exec();
}

// Fills the controls before the base class handles the event.
void PageSetupDialog::showEvent(QShowEvent* event) {
    OptionsToControls();
    QDialog::showEvent(event);
}

void PageSetupDialog::ShowFontButton(FontChoice& choice, QPushButton& button) {
    // Gives a caption such as "Courier 10 pt", so the button itself shows the chosen font.
    button.setText(QStringLiteral("%1 %2 pt").arg(choice.font.family()).arg(choice.font.pointSize()));
}

// The new font goes into the choice and not into the options, so cancelling the page setup drops
// it. A cancelled font dialog changes neither font nor caption.
void PageSetupDialog::ChooseFont(FontChoice& choice, QPushButton& button) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, choice.font, this);
    if (!ok) return;
    choice.font = font;
    ShowFontButton(choice, button);
}

// Looks only at the portrait button, so exactly one outline is switched on whatever the other
// button says.
void PageSetupDialog::PortButClick() {
    portShape_->setVisible(portBut_->isChecked());
    landShape_->setVisible(!portBut_->isChecked());
}

void PageSetupDialog::OptionsToControls() {
    CheckRadioByTag(int(printer_.units), pageMarginGroup_);
    // The order left, right, top, bottom is that of margins_ as filled in the constructor.
    const double margins[4] = {options_.marginLeft, options_.marginRight, options_.marginTop, options_.marginBottom};
    for (int k = 0; k < 4; ++k) margins_[k]->setText(Number3(margins[k]));
    CheckRadioByTag(printer_.orientation == QPageLayout::Landscape ? 1 : 0, pageOrientGroup_);
    // Needed because checking a button from code sends no clicked signal; without it the outline
    // could show the other orientation.
    PortButClick();
    // Here and for the alignments the enum value is used as the tag, so a change of the enum
    // numbers needs the same change in the constructor's tag lists.
    CheckRadioByTag(int(options_.printPageNumber), panel1_);
    CheckRadioByTag(int(options_.pageNumAlign), panel2_);
    pageNumEdit_->setText(options_.pageNumText);
    pageNumFont_->font = options_.pageNumFont;
    ShowFontButton(*pageNumFont_, *pageNumFontBut_);
    headerEdit_->setText(options_.header);
    hdrMarginEdit_->setText(Number3(options_.headerMargin));
    CheckRadioByTag(int(options_.headerAlign), headerGroup_);
    headerFont_->font = options_.headerFont;
    ShowFontButton(*headerFont_, *hdrFontBut_);
    footerEdit_->setText(options_.footer);
    ftrMarginEdit_->setText(Number3(options_.footerMargin));
    CheckRadioByTag(int(options_.footerAlign), footerGroup_);
    footerFont_->font = options_.footerFont;
    ShowFontButton(*footerFont_, *ftrFontBut_);
}

// Counterpart of OptionsToControls. The first number that cannot be read stops the copy and gives
// false, which accept uses to keep the dialog open.
bool PageSetupDialog::ControlsToOptions() {
    // An empty field fails as well. The target is written only after the text has been read, so a
    // bad entry leaves the old number in place; without a presenter it fails with no message.
    const auto number = [this](QLineEdit* edit, double& target) {
        bool ok = false;
        const double value = QLocale().toDouble(edit->text(), &ok);
        if (!ok) {
            if (presenter_)
                ShowErrorMessage(
                    *presenter_,
                    QStringLiteral("'%1' is not a valid floating point value").arg(edit->text()).toStdString());
            return false;
        }
        target = value;
        return true;
    };
    // With no button checked the tag is -1, which gives inches here and portrait below.
    printer_.units = CheckedRadioTag(pageMarginGroup_) == 1 ? PrintUnits::Centimeters : PrintUnits::Inches;
    // The checks run left, top, right, bottom, hence the indexes 0, 2, 1, 3. The || stops at the
    // first bad field, so the user gets one message and not four.
    if (!number(margins_[0], options_.marginLeft) || !number(margins_[2], options_.marginTop) ||
        !number(margins_[1], options_.marginRight) || !number(margins_[3], options_.marginBottom))
        return false;
    printer_.orientation = CheckedRadioTag(pageOrientGroup_) == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    // With no button checked, -1 is raised to 0, the tag of "Bottom"; for the alignments 0 is
    // "Left".
    options_.printPageNumber = PageNumberPlace(std::max(0, CheckedRadioTag(panel1_)));
    options_.pageNumAlign = TextAlign(std::max(0, CheckedRadioTag(panel2_)));
    options_.pageNumText = pageNumEdit_->text();
    options_.pageNumFont = pageNumFont_->font;
    options_.header = headerEdit_->text();
    if (!number(hdrMarginEdit_, options_.headerMargin)) return false;
    options_.headerAlign = TextAlign(std::max(0, CheckedRadioTag(headerGroup_)));
    options_.headerFont = headerFont_->font;
    options_.footer = footerEdit_->text();
    if (!number(ftrMarginEdit_, options_.footerMargin)) return false;
    options_.footerAlign = TextAlign(std::max(0, CheckedRadioTag(footerGroup_)));
    options_.footerFont = footerFont_->font;
    return true;
}

void PageSetupDialog::accept() {
    // On a bad number QDialog::accept is not called, so the dialog stays open with the text as
    // typed.
    if (ControlsToOptions()) QDialog::accept();
}

// Stores what the controls and font choices show now, without going through the options, so OK is
// not needed first. Any answer but Yes leaves the file alone; without a presenter there is no
// question and the values are saved.
void PageSetupDialog::SetDefaultButClick() {
    if (presenter_ && presenter_->show("Are you sure you want to save these values as the Default Settings?", "Confirm",
                                       MessageKind::Warning, ButtonSet::YesNoCancel) != MessageAnswer::Yes)
        return;
    // Switched on for this one Save and off again whether or not it succeeds. The window position
    // is written along with the values, since savePosition stays on.
    formSettings_->saveValues = true;
    QString error;
    if (!formSettings_->Save(&error) && presenter_) ShowErrorMessage(*presenter_, error.toStdString());
    formSettings_->saveValues = false;
}

// The order matters. The controls first take the current options, then Load replaces those that
// have a stored value, and the result is copied back, so an option that was never stored keeps its
// current value.
void PageSetupDialog::LoadDefaults() {
    OptionsToControls();
    formSettings_->Load();
    ControlsToOptions();
}

// Runs the dialog once and returns the result of exec(): QDialog::Accepted after OK with readable
// numbers, QDialog::Rejected after Cancel.
int PageSetup(PreviewPrinter& printer, SettingsFile& settings, MessagePresenter* presenter, QWidget* parent) {
    PageSetupDialog dialog(printer, settings, presenter, parent);
    return dialog.Execute();
}

}  // namespace zul
