// The "Print File" dialog: prints the file of an editor or viewer tab, or a list of files (a
// project), with line numbers, syntax colours, fit to page and margins; previews the pages first.
//
// In: the settings file (sections "Print": "SyntaxPrint", "PrintLineNumber"; "printer": the four
// margins), the editor font and colour pairs, the lines per page of "PRINTLINES=", the printer (none
// when the system has none) and the source. Out: the pages recorded by Preview or OK, shown in the
// preview window or printed; the check boxes written back when the dialog goes, the margins when
// pages were printed with OK. Without a printer the pages go to a PDF file: OK then shows the print
// dialog, which names the file; margins that leave no room for a line are refused with a message
// and nothing is printed.
#pragma once

#include "SourcePages.h"
#include "SyntaxEditor.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;

namespace zul {

class MessagePresenter;
class NumericEdit;
class PreviewPrinter;
class PrintTarget;
class SettingsFile;

struct PrintEnvironment {
    SettingsFile* settings = nullptr;
    MessagePresenter* presenter = nullptr;
    std::function<QFont()> editorFont;
    std::function<ColorPairs()> colorPairs;
    int printLinesOverride = 0;  // "PRINTLINES=nn" of the command line, 0 without
    // Opens the printer the pages go to; nullptr when no printer is installed (the pages then go to a
    // PDF file). Unset: the system's.
    std::function<std::unique_ptr<PrintTarget>()> openPrinter;
    // Shows a dialog and returns its result; unset: exec(). Tests answer without a modal loop.
    std::function<int(QDialog&)> runDialog;
};

// The text of a read-only viewer tab.
struct ViewerText {
    QString fileName;
    int tabSize = 3;
    QStringList lines;
    std::optional<PrintedLines> selection;  // 1-based lines
};

class PrintFileDialog : public QDialog {
    Q_OBJECT

public:
    explicit PrintFileDialog(const PrintEnvironment& environment, QWidget* parent = nullptr);
    ~PrintFileDialog() override;

    // The sources; one of them is set before the dialog is shown.
    void setEditor(SyntaxEditor* editor, const QString& title);
    void setViewer(const ViewerText& viewer);
    void setFileList(const QStringList& files, int tabSize);
    // Loads a file into an editor of the dialog's own, with the tab size of setFileList or
    // setTabSize, and prints that editor.
    void setTabSize(int tabSize) { tabSize_ = tabSize; }
    bool LoadFile(const QString& path, QString* errorText = nullptr);

    // The check boxes and margins as the dialog shows them (after FormShow).
    void FormShow();
    // Records the pages; false (with a message shown) when they cannot be laid out.
    bool BuildPages();
    void btnPreviewClick();
    void btnOKClick();

    PreviewPrinter& printer() { return *printer_; }
    QCheckBox* printSelected() const { return chkPrintSelected_; }
    QCheckBox* lineNumbers() const { return chkPrintLineNumber_; }
    QCheckBox* syntaxPrint() const { return chkSyntaxPrint_; }
    QCheckBox* fitToPage() const { return chkFitToPage_; }
    QCheckBox* printColors() const { return chkPrintColors_; }
    NumericEdit* marginEdit(int index) const { return margins_[index]; }  // left, top, right, bottom
    const QString& title() const { return title_; }
    QPushButton* okButton() const { return btnOK_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadSaveMargins(bool save);
    SourcePrintOptions printOptions(EditorType type) const;
    PrintSource editorSource(const QString& title) const;
    void showMessage(const QString& text);
    // The PDF file a machine without a printer proposes: the source's name with ".pdf", beside it
    // when that folder can be written, else in the home folder.
    QString pdfFileName() const;

    PrintEnvironment env_;
    std::unique_ptr<PrintTarget> target_;
    std::unique_ptr<PreviewPrinter> printer_;
    QString title_;
    SyntaxEditor* editor_ = nullptr;
    std::unique_ptr<SyntaxEditor> ownEditor_;
    std::unique_ptr<ViewerText> viewer_;
    std::unique_ptr<StringLines> viewerLines_;
    QStringList fileList_;
    bool printingList_ = false;
    int tabSize_ = 3;

    QCheckBox* chkPrintSelected_ = nullptr;
    QCheckBox* chkPrintLineNumber_ = nullptr;
    QCheckBox* chkSyntaxPrint_ = nullptr;
    QCheckBox* chkFitToPage_ = nullptr;
    QCheckBox* chkPrintColors_ = nullptr;
    NumericEdit* margins_[4] = {};
    QPushButton* btnSetup_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnPreview_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// The three print commands: each shows the dialog modally for its source.
// An editor tab (no file name: the editor's text) or a file loaded by name; an empty title becomes
// the file name and the date.
void PrintEditorFile(const PrintEnvironment& environment, const QString& fileName, const QString& title, int tabSize,
                     SyntaxEditor* editor, QWidget* parent);
void PrintViewerFile(const PrintEnvironment& environment, const ViewerText& viewer, QWidget* parent);
// The files of a project, each from a new page with its own title; caption "Print Project".
void PrintFileList(const PrintEnvironment& environment, const QStringList& files, int tabSize, QWidget* parent);

}  // namespace zul
