/*
 * Collects what to print, how to print it and the margins, and turns them into recorded pages for
 * the preview window, a printer or a PDF file. The source is set after construction and before the
 * dialog is shown, because FormShow adapts the check boxes to it. Preview and OK both go through
 * BuildPages, which records everything afresh, so each uses the options as they stand at that
 * click. A file list takes precedence over an editor, and an editor over viewer text.
 */
#include "PrintFileDialog.h"

#include "Messages.h"
#include "NumericEdit.h"
#include "PageSetupDialog.h"
#include "PreviewPrinter.h"
#include "PrintTarget.h"
#include "SettingsFile.h"
#include "SyntaxEditor.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zul {

namespace {

// The order left, top, right, bottom is shared by the defaults, the labels, the fields in margins_
// and printOptions, so a change of order has to be made in all of them.
constexpr const char* kMarginKeys[4] = {"margin_left", "margin_top", "margin_right", "margin_bottom"};
constexpr double kMarginDefaults[4] = {1.0, 0.5, 1.0, 0.5};

QString DateNow() { return PrintDateText(QDateTime::currentDateTime()); }

}  // namespace

// The environment is copied, but its settings pointer is not owned: it must be set and must
// outlive the dialog, since the destructor still writes through it. The presenter and the
// callbacks may be unset.
PrintFileDialog::PrintFileDialog(const PrintEnvironment& environment, QWidget* parent)
    : QDialog(parent), env_(environment) {
    setObjectName(QStringLiteral("FPrintFile"));
    setWindowTitle(QStringLiteral("Print File"));
    target_ = env_.openPrinter ? env_.openPrinter() : PrintTarget::SystemPrinter();
    // A machine without a printer prints to a PDF file, named in the print dialog.
    if (!target_) target_ = PrintTarget::PdfPrinter(QString());
    // The preview printer gets a bare pointer to the target. target_ is declared before printer_,
    // so it is destroyed after it; keep that order in the class.
    printer_ = std::make_unique<PreviewPrinter>(target_.get());
    printer_->showError = [this](const QString& text) { showMessage(text); };
    PageSetupDialog(*printer_, *env_.settings, env_.presenter).LoadDefaults();

    chkPrintSelected_ = new QCheckBox(QStringLiteral("Print S&elected Lines"), this);
    chkPrintSelected_->setEnabled(false);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    chkPrintLineNumber_ = new QCheckBox(QStringLiteral("Print &line numbers"), options);
    chkSyntaxPrint_ = new QCheckBox(QStringLiteral("&Syntax print"), options);
    chkFitToPage_ = new QCheckBox(QStringLiteral("&Fit to page"), options);
    chkPrintColors_ = new QCheckBox(QStringLiteral("Print &colors"), options);
    // Stays hidden and disabled unless FormShow finds a DiffFileViewer editor.
    chkPrintColors_->setEnabled(false);
    chkPrintColors_->setVisible(false);
    auto* optionsLayout = new QVBoxLayout(options);
    for (QCheckBox* box : {chkPrintLineNumber_, chkSyntaxPrint_, chkFitToPage_, chkPrintColors_})
        optionsLayout->addWidget(box);

    auto* marginGroup = new QGroupBox(QStringLiteral("Margins (Inches)"), this);
    auto* marginLayout = new QGridLayout(marginGroup);
    const char* labels[4] = {"L&eft:", "&Top:", "&Right:", "&Bottom:"};
    for (int k = 0; k < 4; ++k) {
        margins_[k] = new NumericEdit(marginGroup);
        margins_[k]->setDecimals(2);
        margins_[k]->setValue(kMarginDefaults[k]);
        auto* label = new QLabel(QLatin1String(labels[k]), marginGroup);
        label->setBuddy(margins_[k]);
        marginLayout->addWidget(label, k, 0);
        marginLayout->addWidget(margins_[k], k, 1);
    }

    btnSetup_ = new QPushButton(QStringLiteral("Se&tup"), this);
    btnOK_ = new QPushButton(QStringLiteral("&Ok"), this);
    btnOK_->setDefault(true);
    btnPreview_ = new QPushButton(QStringLiteral("&Preview"), this);
    btnCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {btnSetup_, btnOK_, btnPreview_, btnCancel_}) buttons->addWidget(button);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(chkPrintSelected_);
    auto* groups = new QHBoxLayout;
    groups->addWidget(options);
    groups->addWidget(marginGroup);
    left->addLayout(groups);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    resize(342, 226);

    connect(btnOK_, &QPushButton::clicked, this, &PrintFileDialog::btnOKClick);
    connect(btnPreview_, &QPushButton::clicked, this, &PrintFileDialog::btnPreviewClick);
    connect(btnSetup_, &QPushButton::clicked, this,
            [this] { PageSetup(*printer_, *env_.settings, env_.presenter, this); });
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    btnPreview_->setFocus();

    const IniFile ini = env_.settings->read();
    chkSyntaxPrint_->setChecked(ini.readBool("Print", "SyntaxPrint", false));
    chkPrintLineNumber_->setChecked(ini.readBool("Print", "PrintLineNumber", false));
}

// Runs on every way out, Cancel included, so the two ticks are saved even when nothing was
// printed. The boxes are child widgets that the base class deletes after this body, so they can
// still be read here.
PrintFileDialog::~PrintFileDialog() {
    const bool syntax = chkSyntaxPrint_->isChecked();
    const bool numbers = chkPrintLineNumber_->isChecked();
    env_.settings->update([&](IniFile& ini) {
        ini.writeBool("Print", "SyntaxPrint", syntax);
        ini.writeBool("Print", "PrintLineNumber", numbers);
    });
}

// A null editor keeps the one already in place, which is how PrintEditorFile sets a title for the
// file that LoadFile has just loaded. An empty title is built from the editor's file name and the
// current time; without an editor it stays empty.
void PrintFileDialog::setEditor(SyntaxEditor* editor, const QString& title) {
    if (editor) editor_ = editor;
    title_ = title.isEmpty() && editor_ ? PrintTitle(editor_->fileName(), DateNow()) : title;
}

void PrintFileDialog::setViewer(const ViewerText& viewer) {
    viewer_ = std::make_unique<ViewerText>(viewer);
    viewerLines_ = std::make_unique<StringLines>(viewer.lines);
    title_ = PrintTitle(viewer.fileName, DateNow());
}

// The files are not opened here: BuildPages loads them one by one, so an unreadable file shows up
// only at Preview or OK.
void PrintFileDialog::setFileList(const QStringList& files, int tabSize) {
    fileList_ = files;
    printingList_ = true;
    tabSize_ = tabSize;
}

// The new editor replaces the old one only after a successful load; on failure editor_ and
// ownEditor_ are unchanged. When a list is printed, each file's editor destroys the one before it.
bool PrintFileDialog::LoadFile(const QString& path, QString* errorText) {
    auto editor = std::make_unique<SyntaxEditor>();
    editor->SetEditorType(EditorType::SyntaxColoringEditor);
    editor->setTabs({tabSize_, TabType::Spaces});
    if (!editor->LoadFile(path, errorText)) return false;
    ownEditor_ = std::move(editor);
    editor_ = ownEditor_.get();
    return true;
}

void PrintFileDialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Numbers are written and read with a decimal point whatever the system language, so 0.75 is
// stored as "0.75" and comes back the same. Text that is not a number, such as "1,5", leaves the
// field at its present value.
void PrintFileDialog::LoadSaveMargins(bool save) {
    if (save) {
        double values[4];
        for (int k = 0; k < 4; ++k) values[k] = margins_[k]->value();
        std::string error;
        if (!env_.settings->update(
                [&](IniFile& ini) {
                    for (int k = 0; k < 4; ++k)
                        ini.writeString("printer", kMarginKeys[k], QString::number(values[k]).toStdString());
                },
                &error))
            showMessage(QString::fromStdString(SettingsNotSavedText(env_.settings->path(), error)));
        return;
    }
    const IniFile ini = env_.settings->read();
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        const double value = QString::fromStdString(ini.readString("printer", kMarginKeys[k])).toDouble(&ok);
        if (ok) margins_[k]->setValue(value);
    }
}

void PrintFileDialog::FormShow() {
    LoadSaveMargins(false);
    if (printingList_) {
        setWindowTitle(QStringLiteral("Print Project"));
        // A list needs none of the steps below: its files are loaded later as
        // SyntaxColoringEditor, so syntax print remains available, and there is no selection to
        // offer.
        return;
    }
    const bool hasSelection = editor_ ? editor_->textCursor().hasSelection() : viewer_ && viewer_->selection;
    if (hasSelection) {
        chkPrintSelected_->setEnabled(true);
        chkPrintSelected_->setChecked(true);
    }
    // Viewer text and the other editor types have no syntax painting, so the box is cleared as
    // well as disabled.
    if (!editor_ || editor_->editorType() != EditorType::SyntaxColoringEditor) {
        chkSyntaxPrint_->setChecked(false);
        chkSyntaxPrint_->setEnabled(false);
    }
    if (editor_ && editor_->editorType() == EditorType::DiffFileViewer) {
        setWindowTitle(QStringLiteral("Print Comparing File"));
        chkPrintColors_->setEnabled(true);
        chkPrintColors_->setVisible(true);
    }
}

// The type is passed in because the files of a list are loaded one at a time. Syntax painting wins
// when both colour boxes are ticked; with neither in effect, painting keeps its default, as do the
// font and colours when their callbacks are unset.
SourcePrintOptions PrintFileDialog::printOptions(EditorType type) const {
    SourcePrintOptions options;
    options.margins = {margins_[0]->value(), margins_[1]->value(), margins_[2]->value(), margins_[3]->value()};
    options.layout.lineNumbers = chkPrintLineNumber_->isChecked();
    options.layout.fitToPage = chkFitToPage_->isChecked();
    options.layout.printLinesOverride = env_.printLinesOverride;
    options.selectedOnly = chkPrintSelected_->isChecked();
    if (chkSyntaxPrint_->isChecked() && type == EditorType::SyntaxColoringEditor)
        options.painting = LinePainting::Syntax;
    else if (chkPrintColors_->isChecked())
        options.painting = LinePainting::Diff;
    if (env_.editorFont) options.editorFont = env_.editorFont();
    if (env_.colorPairs) options.colors = env_.colorPairs();
    return options;
}

// The result points to the editor's lines and comment regions instead of holding copies, so it has
// to be used before LoadFile replaces that editor.
PrintSource PrintFileDialog::editorSource(const QString& title) const {
    PrintSource source;
    source.title = title;
    source.lines = &editor_->lines();
    source.regions = &editor_->commentRegions();
    source.tabSize = editor_->tabs().tabSize;
    if (editor_->textCursor().hasSelection())
        source.selection = SelectedLines(editor_->selectionStart(), editor_->selectionEnd());
    return source;
}

// Without a presenter the message is dropped, and the caller's return value is the only sign of
// failure.
void PrintFileDialog::showMessage(const QString& text) {
    if (env_.presenter) ShowErrorMessage(*env_.presenter, text.toStdString());
}

// Records the chosen source between BeginDoc and EndDoc. Errors leave the loop with break, not
// return, so EndDoc is reached after a failure too. With no source set, nothing is recorded and
// the result is still true.
bool PrintFileDialog::BuildPages() {
    // Without a printer the print dialog proposes a PDF file named after the source.
    if (target_->standsInForAPrinter() && target_->printer().outputFileName().isEmpty())
        target_->printer().setOutputFileName(pdfFileName());
    printer_->BeginDoc();
    QString error;
    bool ok = true;
    if (printingList_) {
        // Taken once, so that all titles of one job show the same time however long the loading
        // takes.
        const QString date = DateNow();
        for (const QString& file : fileList_) {
            QString loadError;
            if (!LoadFile(file, &loadError)) {
                error = loadError;
                ok = false;
                break;
            }
            if (!(ok = PrintText(*printer_, editorSource(PrintTitle(file, date)), printOptions(editor_->editorType()),
                                 &error)))
                break;
            printer_->NewPage();
        }
    } else if (editor_) {
        ok = PrintText(*printer_, editorSource(title_), printOptions(editor_->editorType()), &error);
    } else if (viewer_) {
        // The viewer has no comment regions to pass on, and the TextEditor type given below keeps
        // printOptions from choosing syntax painting.
        PrintSource source;
        source.title = title_;
        source.lines = viewerLines_.get();
        source.selection = viewer_->selection;
        source.tabSize = viewer_->tabSize;
        ok = PrintText(*printer_, source, printOptions(EditorType::TextEditor), &error);
    }
    printer_->EndDoc();
    if (!ok) {
        // Drops the pages recorded before the failure, so that half a job can be neither previewed
        // nor printed.
        printer_->ClearPages();
        showMessage(error);
    }
    return ok;
}

void PrintFileDialog::btnPreviewClick() {
    if (!BuildPages()) return;
    printer_->previewCaption = QStringLiteral("Print Preview");
    printer_->title = title_;
    printer_->Preview(this);
}

// For a list the first file gives the name. "/src/main.cpp" gives "/src/main.pdf", or "main.pdf"
// in the home folder when "/src" is not writable; only the last suffix goes, so "a.b.cpp" becomes
// "a.b.pdf". With no source name it is "print.pdf" in the home folder.
QString PrintFileDialog::pdfFileName() const {
    QString source;
    if (printingList_ && !fileList_.isEmpty())
        source = fileList_.first();
    else if (editor_)
        source = editor_->fileName();
    else if (viewer_)
        source = viewer_->fileName;
    const QFileInfo info(source);
    if (source.isEmpty() || !QFileInfo(info.absolutePath()).isWritable())
        return QDir::home().filePath((source.isEmpty() ? QStringLiteral("print") : info.completeBaseName()) +
                                     QStringLiteral(".pdf"));
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
}

// Each failure returns before the margins are saved and the dialog accepted, so the user can
// correct the options and try again. When no pages were recorded for a real printer, no job is
// started and the dialog still closes as accepted.
void PrintFileDialog::btnOKClick() {
    if (!BuildPages()) return;
    printer_->title = title_;
    if (target_->standsInForAPrinter()) {
        // No printer: the print dialog offers the PDF file (and the pages) before anything is written.
        QString error;
        if (!printer_->Print(this, &error)) {
            // Print can return false without an error text; the dialog then simply stays open.
            if (!error.isEmpty()) showMessage(error);
            return;
        }
    } else if (printer_->PageCount() > 0 && !printer_->PrintAll(*target_)) {
        showMessage(QStringLiteral("The printer could not start the print job."));
        return;
    }
    LoadSaveMargins(true);
    accept();
}

namespace {

void RunDialog(const PrintEnvironment& environment, PrintFileDialog& dialog) {
    if (environment.runDialog)
        environment.runDialog(dialog);
    else
        dialog.exec();
}

}  // namespace

void PrintEditorFile(const PrintEnvironment& environment, const QString& fileName, const QString& title, int tabSize,
                     SyntaxEditor* editor, QWidget* parent) {
    PrintFileDialog dialog(environment, parent);
    if (!fileName.isEmpty()) {
        QString error;
        // Must come before LoadFile, which gives the tab size to the new editor. An editor passed
        // in by the caller keeps its own tab size instead.
        dialog.setTabSize(tabSize);
        if (!dialog.LoadFile(fileName, &error)) {
            if (environment.presenter) ShowErrorMessage(*environment.presenter, error.toStdString());
            return;
        }
        dialog.setEditor(nullptr, title);
    } else {
        dialog.setEditor(editor, title);
    }
    RunDialog(environment, dialog);
}

void PrintViewerFile(const PrintEnvironment& environment, const ViewerText& viewer, QWidget* parent) {
    PrintFileDialog dialog(environment, parent);
    dialog.setViewer(viewer);
    RunDialog(environment, dialog);
}

void PrintFileList(const PrintEnvironment& environment, const QStringList& files, int tabSize, QWidget* parent) {
    PrintFileDialog dialog(environment, parent);
    dialog.setFileList(files, tabSize);
    RunDialog(environment, dialog);
}

}  // namespace zul
