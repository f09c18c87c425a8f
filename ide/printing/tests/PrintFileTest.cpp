// The Print File dialog printing to PDF files, read back as a person would: pdfinfo for the pages,
// pdftotext for the text, pdftoppm for the pixels.
#include "Messages.h"
#include "NumericEdit.h"
#include "PageSetupDialog.h"
#include "PreviewPrinter.h"
#include "PrintFileDialog.h"
#include "PrintTarget.h"
#include "PreviewWindow.h"
#include "SettingsFile.h"
#include "SyntaxEditor.h"
#include "TempFolder.h"
#include "WidgetGrabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QRegularExpression>
#include <QPushButton>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QProcess>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace zul {
namespace {

// Stands in for message boxes: it keeps each text for the test to check and returns a preset
// answer at once, so nothing waits for a user.
class RecordingPresenter : public MessagePresenter {
public:
    MessageAnswer show(const std::string& text, const std::string&, MessageKind, ButtonSet) override {
        messages.push_back(text);
        return answer;
    }
    // A test sets this before the step that asks, as the page set-up test does with No and then
    // Yes.
    MessageAnswer answer = MessageAnswer::Ok;
    std::optional<std::string> askText(const std::string&, const std::string&) override { return std::nullopt; }
    std::vector<std::string> messages;
};

// Runs a command-line tool and returns what it wrote to standard output. A failure is noted with
// EXPECT, since ASSERT cannot be used in a function that returns a value; the caller goes on with
// whatever output there is.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started, so a tool that is not installed shows up
    // here.
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString() << " did not run";
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& pdf) {
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    // No page count was found. -1 matches no number a test expects, so the comparison fails
    // instead of passing by chance.
    return -1;
}

// The text of one page (from 1).
QString PdfText(const QString& pdf, int page) {
    // The same number as first and last page limits the output to one page. The -layout option
    // keeps the columns, so a line number and its code stay on one output line, and "-" sends the
    // text to standard output.
    const QString n = QString::number(page);
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                                 QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

QString NumberedSource(int lines) {
    QStringList text;
    for (int n = 1; n <= lines; ++n) text << QStringLiteral("int value%1 = %1;").arg(n);
    return text.join(QLatin1Char('\n'));
}

// Runs the Print File dialog without showing it. The environment's hooks supply the settings file,
// the message presenter, the font and a PDF target in a temporary folder, and the runDialog hook
// plays the user: it prepares the dialog, lets the test change it and presses OK.
class PrintFileTest : public ::testing::Test {
protected:
    PrintFileTest() : settings_(folder_ / "qev.ini", "") {
        environment_.settings = &settings_;
        environment_.presenter = &presenter_;
        environment_.editorFont = [] { return QFont(QStringLiteral("DejaVu Sans Mono")); };
        // Reads pdf_ when the printer is opened, not when the fixture is built.
        environment_.openPrinter = [this] { return PrintTarget::PdfFile(pdf_, 150); };
        environment_.runDialog = [this](QDialog& dialog) {
            // The cast relies on PrintFileDialog being the one kind of dialog that these tests
            // send through this hook.
            auto& print = static_cast<PrintFileDialog&>(dialog);
            // The dialog is not shown here, so its show handler is called by hand, before setUp_,
            // so that the test's changes come after it.
            print.FormShow();
            if (setUp_) setUp_(print);
            print.btnOKClick();
            return dialog.result();
        };
        editor_.SetEditorType(EditorType::SyntaxColoringEditor);
        // The page titles and the proposed PDF name are checked against this name; the text itself
        // comes from setPlainText.
        editor_.setFileName(QStringLiteral("/work/demo.c"));
    }

    void print(const QString& text, std::function<void(PrintFileDialog&)> setUp = {}) {
        editor_.setPlainText(text);
        // Replaces the set-up of an earlier call, also with none, so one call's choices do not
        // leak into the next.
        setUp_ = std::move(setUp);
        PrintEditorFile(environment_, QString(), QString(), 3, &editor_, nullptr);
    }

    // The order of the members matters: settings_ and pdf_ are made from folder_, so it has to be
    // built first, and it is then destroyed after them.
    testing::TempFolder folder_;
    SettingsFile settings_;
    RecordingPresenter presenter_;
    PrintEnvironment environment_;
    SyntaxEditor editor_;
    QString pdf_ = QString::fromStdString(folder_ / "out.pdf");
    std::function<void(PrintFileDialog&)> setUp_;
};

TEST_F(PrintFileTest, PagesCarryTheTitlePageNumbersAndTheLineNumberColumn) {
    // 51 means 50 lines per page, so 120 lines make three pages: 1 to 50, 51 to 100 and 101 to
    // 120.
    environment_.printLinesOverride = 51;
    print(NumberedSource(120), [](PrintFileDialog& dialog) { dialog.lineNumbers()->setChecked(true); });
    // QFile::copy does not overwrite, so the copy of an earlier run has to go first. The copy
    // outlives the temporary folder.
    QFile::remove(QStringLiteral(ZUL_TEST_BINARY_DIR "/numbered.pdf"));
    QFile::copy(pdf_, QStringLiteral(ZUL_TEST_BINARY_DIR "/numbered.pdf"));
    ASSERT_EQ(PdfPages(pdf_), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfText(pdf_, page);
        EXPECT_TRUE(text.contains(QStringLiteral("/work/demo.c"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 3").arg(page))) << text.toStdString();
    }
    const QString first = PdfText(pdf_, 1);
    EXPECT_TRUE(
        first.contains(QRegularExpression(QStringLiteral("\\d\\d-[A-Z][a-z][a-z]-\\d\\d \\d\\d:\\d\\d [ap]m"))));
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("1 +: *int value1 = 1;"))));
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("50 +: int value50 = 50;"))));
    EXPECT_FALSE(first.contains(QStringLiteral("value51 ")));
    EXPECT_TRUE(PdfText(pdf_, 3).contains(QStringLiteral("120: int value120 = 120;")));
    // The margins go to qev.ini with OK, the check boxes when the dialog goes.
    const IniFile ini = settings_.read();
    EXPECT_EQ(ini.readString("printer", "margin_left"), "1");
    EXPECT_EQ(ini.readString("printer", "margin_top"), "0.5");
    EXPECT_TRUE(ini.readBool("Print", "PrintLineNumber", false));
}

TEST_F(PrintFileTest, AFullLastPageIsNotFollowedByAnEmptyOne) {
    // 100 lines at 50 per page divide evenly, the case in which a count that adds a page for the
    // remainder would give 3.
    environment_.printLinesOverride = 51;
    print(NumberedSource(100));
    EXPECT_EQ(PdfPages(pdf_), 2);
    EXPECT_TRUE(PdfText(pdf_, 2).contains(QStringLiteral("Page 2 of 2")));
}

TEST_F(PrintFileTest, PrintLinesSixtyGivesFiftyNinePerPage) {
    // 59 lines whatever the font and margins: here more than the sheet holds, so the last ones of
    // page 1 fall off its foot, and page 2 starts with line 60.
    environment_.printLinesOverride = 60;
    print(NumberedSource(120));
    ASSERT_EQ(PdfPages(pdf_), 3);
    const QString second = PdfText(pdf_, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("value60 ")));
    EXPECT_FALSE(second.contains(QStringLiteral("value59 ")));
    EXPECT_TRUE(second.contains(QStringLiteral("value110 ")));
    EXPECT_TRUE(PdfText(pdf_, 3).contains(QStringLiteral("value119 ")));
}

TEST_F(PrintFileTest, ASelectionEndingInColumnOnePrintsToTheLineBefore) {
    editor_.setPlainText(NumberedSource(40));
    editor_.setSelection({5, 1}, {20, 1});
    // Set directly instead of through print(), which would set the editor's text again after the
    // selection was made.
    setUp_ = [](PrintFileDialog& dialog) { EXPECT_TRUE(dialog.printSelected()->isChecked()); };
    PrintEditorFile(environment_, QString(), QString(), 3, &editor_, nullptr);
    const QString text = PdfText(pdf_, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("value5 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("value19 ")));
    EXPECT_FALSE(text.contains(QStringLiteral("value20 ")));
    EXPECT_FALSE(text.contains(QStringLiteral("value4 ")));
}

TEST_F(PrintFileTest, NoRoomForALineIsRefusedAndNothingPrints) {
    // An override of 1 leaves 1 - 1 = 0 lines per page, so the layout does not paginate whatever
    // the margins are.
    environment_.printLinesOverride = 1;
    print(NumberedSource(10));
    EXPECT_FALSE(QFile::exists(pdf_));
    ASSERT_EQ(presenter_.messages.size(), 1u);
    EXPECT_NE(presenter_.messages[0].find("no room for a line"), std::string::npos);
    // The margins are stored with a successful OK, so a refused print leaves no margin in the
    // settings.
    EXPECT_FALSE(settings_.read().valueExists("printer", "margin_left"));
}

// Answers the print dialog that opens next: checks that it prints to a PDF file, names `file` and
// clicks its OK button as a person would (through its checks of the file name).
void AnswerPdfPrintDialog(const QString& file, const QString& grab, bool* shown) {
    // Call this before the click that opens the dialog: the click returns when the dialog has
    // closed, and the queued answer runs inside the dialog's event loop. The shown flag has to
    // live until then.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        *shown = dialog != nullptr;
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->printer()->outputFormat(), QPrinter::PdfFormat);
        // The children are looked up by the object names in Qt's own print dialog. The null checks
        // turn a dialog built differently into a test failure instead of a crash.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        EXPECT_TRUE(printers->currentText().contains(QStringLiteral("PDF"))) << printers->currentText().toStdString();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->isEnabled());
        // The proposed name comes from the printed file: /work/demo.c gives demo.pdf.
        EXPECT_TRUE(name->text().endsWith(QStringLiteral("demo.pdf"))) << name->text().toStdString();
        name->setText(file);
        testing::SaveGrab(*dialog, grab);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
}

// Where no printer is set up the pages go to a PDF file: OK shows the print dialog with Qt's PDF
// output and the file name, and the file holds the pages as laid out for printing.
TEST_F(PrintFileTest, WithoutAPrinterOkPrintsToThePdfFileTheDialogNames) {
    // A null target is what SystemPrinter returns on a machine without printers.
    environment_.openPrinter = [] { return std::unique_ptr<PrintTarget>(); };
    editor_.setPlainText(NumberedSource(120));
    // Built and shown here instead of going through the runDialog hook, so that real mouse clicks
    // reach the check box and the OK button.
    PrintFileDialog dialog(environment_);
    dialog.setEditor(&editor_, QString());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Clicks near the left end, on the box itself: the middle of a wide check box can lie beyond
    // its label, where a click does not toggle it.
    QTest::mouseClick(dialog.lineNumbers(), Qt::LeftButton, {}, QPoint(6, dialog.lineNumbers()->height() / 2));
    ASSERT_TRUE(dialog.lineNumbers()->isChecked());
    bool shown = false;
    AnswerPdfPrintDialog(pdf_, QStringLiteral("print-dialog-pdf"), &shown);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    // The message after the << is built only if the check fails, that is, when there is a first
    // message to show.
    EXPECT_TRUE(presenter_.messages.empty()) << presenter_.messages.front();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QFile::remove(QStringLiteral(ZUL_TEST_BINARY_DIR "/no-printer.pdf"));
    QFile::copy(pdf_, QStringLiteral(ZUL_TEST_BINARY_DIR "/no-printer.pdf"));

    // The pages: the title and "Page n of m" at the top of each, then the numbered lines.
    const int pages = PdfPages(pdf_);
    // No lines-per-page override is set here, so the count depends on the font's height; the test
    // asks for more than one page and then takes the total from the file.
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfText(pdf_, page);
        EXPECT_TRUE(text.contains(QStringLiteral("/work/demo.c"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << text.toStdString();
    }
    EXPECT_TRUE(PdfText(pdf_, 1).contains(QRegularExpression(QStringLiteral("1 +: *int value1 = 1;"))));
    EXPECT_TRUE(PdfText(pdf_, pages).contains(QStringLiteral("120: int value120 = 120;")));

    // The layout on the sheet (8.5 x 11 inches, at 100 dots per inch): ink starts at the left margin
    // of one inch, the header's rule runs to the right margin and the title sits below the top margin
    // of half an inch.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf_,
             QString::fromStdString(folder_ / "page1")});
    const QImage page(QString::fromStdString(folder_ / "page1.png"));
    // 8.5 x 11 inches at 100 dots per inch, so one pixel in the checks below is a hundredth of an
    // inch.
    ASSERT_EQ(page.size(), QSize(850, 1100));
    page.save(QStringLiteral(ZUL_TEST_BINARY_DIR "/no-printer-page1.png"));
    // The start values lie outside the image, so the first dark pixel replaces them; on a blank
    // page they stay and the checks below fail.
    int left = page.width(), right = -1, top = page.height(), ruleRow = -1;
    for (int y = 0; y < page.height(); ++y) {
        int inkInRow = 0;
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                ++inkInRow;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
            }
        // The rule runs from 100 to 750, about 650 dark pixels in one row. A row of text has gaps
        // between its strokes and stays below 600, so the first row above that is the rule.
        if (ruleRow < 0 && inkInRow > 600) ruleRow = y;
    }
    EXPECT_NEAR(left, 100, 3);
    // The sheet is 850 wide and the right margin takes 100. The 3 pixels of tolerance allow for
    // rounding and for the width of the pen.
    EXPECT_NEAR(right, 750, 3);
    EXPECT_GE(top, 50);
    EXPECT_LT(top, 70);
    EXPECT_GT(ruleRow, top);
    EXPECT_LT(ruleRow, 120);
}

// The preview's Print button never fails silently: with no printer it prints to the PDF file the
// print dialog names, and a file that cannot be written is reported.
TEST_F(PrintFileTest, ThePreviewPrintsToAPdfFileOrSaysWhyItCannot) {
    environment_.openPrinter = [] { return std::unique_ptr<PrintTarget>(); };
    editor_.setPlainText(NumberedSource(10));
    PrintFileDialog dialog(environment_);
    dialog.setEditor(&editor_, QString());
    dialog.FormShow();
    bool shown = false;
    // Takes the place of the preview's modal run: the body executes inside btnPreviewClick below,
    // while the window and the recorded pages exist.
    dialog.printer().runPreview = [&](PreviewWindow& window) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        testing::SaveGrab(window, QStringLiteral("preview-no-printer"));
        // Queued before the click on Print, which blocks until the print dialog is answered.
        AnswerPdfPrintDialog(pdf_, QStringLiteral("preview-print-dialog-pdf"), &shown);
        QTest::mouseClick(window.printBut(), Qt::LeftButton);
        EXPECT_TRUE(shown);
        EXPECT_EQ(PdfPages(pdf_), 1);
        EXPECT_TRUE(PdfText(pdf_, 1).contains(QStringLiteral("int value10 = 10;")));
        // Must hold before the second attempt, so that the single message counted further down can
        // come from the failed file alone.
        EXPECT_TRUE(presenter_.messages.empty());

        // A file in a folder that does not exist: the dialog's own checks are passed by, the job
        // cannot start, and the user is told.
        QTimer::singleShot(0, [] {
            auto* print = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(print, nullptr);
            print->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(QStringLiteral("/no-such-folder/x.pdf"));
            print->accept();
        });
        QTest::mouseClick(window.printBut(), Qt::LeftButton);
        ASSERT_EQ(presenter_.messages.size(), 1u);
        EXPECT_NE(presenter_.messages[0].find("/no-such-folder/x.pdf could not be written"), std::string::npos)
            << presenter_.messages[0];
    };
    dialog.btnPreviewClick();
    // The preview is laid out on the PDF printer's sheet at 300 dpi, not on the screen's sheet, so
    // its pages break where the printed ones do.
    EXPECT_EQ(dialog.printer().metrics(), PrintTarget::PdfPrinter(QString())->metricsFor(QPageLayout::Portrait));
}

TEST_F(PrintFileTest, AFileListPrintsEachFileFromANewPage) {
    QStringList files;
    for (const char* name : {"one.c", "two.c", "three.c"})
        files << QString::fromStdString(folder_.writeFile(name, NumberedSource(5).toStdString()));
    // Runs before OK is pressed and checks that a list of files gives the dialog another title.
    setUp_ = [](PrintFileDialog& dialog) { EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print Project")); };
    PrintFileList(environment_, files, 3, nullptr);
    // Five lines take one page each, so three pages mean that each file began on a new one; run
    // together, the 15 lines would fit on a single page.
    ASSERT_EQ(PdfPages(pdf_), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfText(pdf_, page);
        EXPECT_TRUE(text.contains(files[page - 1])) << text.toStdString();
        // Pages are numbered within each file, because PrintText lays out one source at a time and
        // counts just that source's pages.
        EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    }
}

TEST_F(PrintFileTest, SyntaxPrintOfADarkSchemeUsesTheDefaultColours) {
    ColorSet twilight;
    twilight.LoadScheme(2);
    // Guards the number used above: if the schemes were reordered, the colour counts below would
    // be about another scheme.
    ASSERT_STREQ(ColorSchemeName(2), "Twilight");
    // Holds a reference to the local colour set, so the hook may be called only while this test
    // body runs.
    environment_.colorPairs = [&] { return twilight.GetColorPairs(); };
    editor_.SetColors(twilight.GetColorPairs());
    // A line of nothing but keywords puts enough ink in a single syntax colour to count.
    print(QStringLiteral("while while while while while while"),
          [](PrintFileDialog& dialog) { dialog.syntaxPrint()->setChecked(true); });
    ASSERT_EQ(PdfPages(pdf_), 1);
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"), pdf_,
             QString::fromStdString(folder_ / "page")});
    const QImage page(QString::fromStdString(folder_ / "page.png"));
    ASSERT_FALSE(page.isNull());
    page.save(QStringLiteral(ZUL_TEST_BINARY_DIR "/syntax-print.png"));
    int blue = 0, cyan = 0, black = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The thresholds leave room for smoothed glyph edges: mixed pixels fall outside the
            // counts, and the solid parts of the strokes are enough.
            if (c.blue() > 200 && c.red() < 80 && c.green() < 80) ++blue;
            if (c.blue() > 200 && c.green() > 200 && c.red() < 80) ++cyan;
            if (c.red() < 30 && c.green() < 30 && c.blue() < 30) ++black;
        }
    EXPECT_GT(blue, 50);                  // the keywords in the Default scheme's blue
    EXPECT_EQ(cyan, 0);                   // not in Twilight's
    EXPECT_LT(black, page.width() * 30);  // no black background behind the line: only the header's ink
    // The swap to the Default scheme happens in the print's own copy of the colours, so the editor
    // still has Twilight.
    EXPECT_EQ(editor_.colors(), twilight.GetColorPairs());
}

// The boxes of the words on page 1, by word: pdftotext -bbox.
std::map<QString, QRectF> PdfWordBoxes(const QString& pdf) {
    // The -bbox option writes one word element per word with its corners in points, 72 to the
    // inch. A word that occurs twice keeps its last box, so tests should ask for words that are
    // unique on the page.
    const QString html =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::map<QString, QRectF> boxes;
    for (const QRegularExpressionMatch& m : word.globalMatch(html))
        boxes[m.captured(5)] = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    return boxes;
}

TEST_F(PrintFileTest, AnEditorFontThatIsNotFixedPitchPrintsInOneThatIsWithWholeLines) {
    // Checks the premise: if the system replaced this font with a fixed-pitch one, the rest would
    // pass without showing anything.
    ASSERT_FALSE(QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).fixedPitch());
    environment_.editorFont = [] { return QFont(QStringLiteral("DejaVu Sans")); };
    const QStringList source = {
        QStringLiteral("int a;"),
        QStringLiteral("#define MAC4(a) ((a)*4)"),
        QStringLiteral("while (iiii) MMMM = \"str\"; // note"),
        QStringLiteral("/* comment */ y = (x << 2) | 0x03;"),
        QStringLiteral("if (a<b && c>d) x2 = 'c';"),
        QStringLiteral("iiiiiiiiii"),
        QStringLiteral("MMMMMMMMMM"),
    };
    // Plain painting draws a line in one piece and syntax painting draws it span by span. Both
    // must read back as the same text, so a gap or an overlap between spans shows up as a
    // difference.
    for (const bool syntax : {false, true}) {
        print(source.join(QLatin1Char('\n')),
              [syntax](PrintFileDialog& dialog) { dialog.syntaxPrint()->setChecked(syntax); });
        ASSERT_EQ(PdfPages(pdf_), 1) << syntax;
        QStringList printed = PdfText(pdf_, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(printed.isEmpty());
        // The header is the first text on the page; taking it off leaves the source lines for the
        // comparison.
        EXPECT_TRUE(printed.takeFirst().contains(QStringLiteral("Page 1 of 1")));
        while (!printed.isEmpty() && printed.last().trimmed().isEmpty()) printed.removeLast();
        EXPECT_EQ(printed.join(QLatin1Char('\n')).toStdString(), source.join(QLatin1Char('\n')).toStdString())
            << (syntax ? "syntax" : "plain");
        // Ten narrow letters take as much room as ten wide ones.
        const auto boxes = PdfWordBoxes(pdf_);
        ASSERT_TRUE(boxes.count(QStringLiteral("iiiiiiiiii")) && boxes.count(QStringLiteral("MMMMMMMMMM")));
        // The widths are in points, so half a point allows for rounding in the PDF but not for a
        // proportional font, in which ten M are far wider than ten i.
        EXPECT_NEAR(boxes.at(QStringLiteral("iiiiiiiiii")).width(), boxes.at(QStringLiteral("MMMMMMMMMM")).width(),
                    0.5);
    }
}

TEST_F(PrintFileTest, SetDefaultStoresThePageSetupThatANewPrintDialogPicksUp) {
    // The key read back below contains this name. It belongs to the application object, so it
    // stays set for tests that run later in the same process.
    QApplication::setApplicationDisplayName(QStringLiteral("ZUL C"));
    {
        PreviewPrinter printer;
        PageSetupDialog dialog(printer, settings_, &presenter_);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The edit shows three decimals in the user's locale, so the expected text is built with
        // QLocale: "1.000" or "1,000".
        EXPECT_EQ(dialog.marginEdit(0)->text(), QLocale().toString(1.0, 'f', 3));
        dialog.landBut()->click();
        dialog.centBut()->click();
        dialog.headerEdit()->setText(QStringLiteral("Hello"));
        testing::SaveGrab(dialog, QStringLiteral("page-setup"));
        // With No as the answer nothing may be written, so the whole section must still be absent.
        // The same call with Yes then shows that the answer made the difference.
        presenter_.answer = MessageAnswer::No;
        dialog.SetDefaultButClick();
        EXPECT_FALSE(settings_.read().sectionExists("Registry"));
        presenter_.answer = MessageAnswer::Yes;
        dialog.SetDefaultButClick();
        // Storing the defaults leaves the dialog open.
        EXPECT_TRUE(dialog.isVisible());
    }
    // Read after the block above has ended, when the dialog and its printer are gone, so the
    // values come from the file.
    const IniFile ini = settings_.read();
    const auto value = [&](const char* name) {
        return ini.readString("Registry", std::string("HKEY_CURRENT_USER\\Software\\ZUL C\\PageSetupForm\\") + name);
    };
    EXPECT_EQ(value("Values\\LandBut"), "1");
    // The two orientation buttons exclude each other: choosing landscape must also store portrait
    // as off.
    EXPECT_EQ(value("Values\\PortBut"), "0");
    EXPECT_EQ(value("Values\\CentBut"), "1");
    EXPECT_EQ(value("Values\\HeaderEdit"), "Hello");
    // The header font was not touched; it is bold by default in TextOptions, so the defaults are
    // stored along with the changes.
    EXPECT_EQ(value("Values\\HeaderFontDialog_Bold"), "1");
    EXPECT_EQ(value("Position\\WindowState"), "NORMAL");
    EXPECT_FALSE(value("Position\\Width").empty());

    // A new Print File dialog's printer carries the stored values before anything is shown.
    PrintFileDialog print(environment_);
    EXPECT_EQ(print.printer().orientation, QPageLayout::Landscape);
    EXPECT_EQ(print.printer().units, PrintUnits::Centimeters);
    EXPECT_EQ(print.printer().textOptions.header, QStringLiteral("Hello"));
    // The pages are laid out on the landscape sheet.
    editor_.setPlainText(NumberedSource(3));
    print.setEditor(&editor_, QString());
    // Builds the pages without showing the dialog; a sheet wider than it is high proves that the
    // stored orientation reached the layout and not just the option.
    ASSERT_TRUE(print.BuildPages());
    EXPECT_GT(print.printer().metrics().pageWidth, print.printer().metrics().pageHeight);
}

TEST_F(PrintFileTest, PageSetupHeaderFooterAndPageNumberStayOffTheSourcePages) {
    // The source printing draws its own header; the page set-up's texts stay in the options only.
    print(NumberedSource(10), [](PrintFileDialog& dialog) {
        // Changes the options of the printer that is about to print, right before OK, so they
        // would appear on the page if the source printing used them.
        TextOptions& options = dialog.printer().textOptions;
        options.header = QStringLiteral("HEADERTEXT");
        options.footer = QStringLiteral("FOOTERTEXT");
        options.pageNumText = QStringLiteral("Sheet %d");
        options.printPageNumber = PageNumberPlace::Top;
    });
    QFile::remove(QStringLiteral(ZUL_TEST_BINARY_DIR "/page-setup-texts.pdf"));
    QFile::copy(pdf_, QStringLiteral(ZUL_TEST_BINARY_DIR "/page-setup-texts.pdf"));
    ASSERT_EQ(PdfPages(pdf_), 1);
    const QString text = PdfText(pdf_, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1"))) << text.toStdString();
    // "Sheet 1" is what the page-number text "Sheet %d" would give on the first page.
    for (const char* absent : {"HEADERTEXT", "FOOTERTEXT", "Sheet 1"})
        EXPECT_FALSE(text.contains(QLatin1String(absent)));
}

// The print dialog of a preview printer: Qt's own dialog, answered as a person would.
class PrintDialogTest : public ::testing::Test {
protected:
    // The printer keeps a plain pointer to the target, so target_ is declared before printer_ and
    // outlives it. pdf_ comes earlier still, as the target is built from it.
    PrintDialogTest() : target_(PrintTarget::PdfFile(pdf_, 100)), printer_(target_.get()) {
        printer_.BeginDoc();
        for (int page = 1; page <= 4; ++page) {
            if (page > 1) printer_.NewPage();
            const PageMetrics& m = printer_.metrics();
            // "Sheet1" has no blank, so it is drawn as one word and can be found in the extracted
            // text whatever the spacing.
            printer_.Canvas().drawText(QRect(0, 0, m.pageWidth, m.pageHeight), Qt::AlignCenter,
                                       QStringLiteral("Sheet%1").arg(page));
        }
        printer_.EndDoc();
    }
    // Runs Print with `answer` acting on the shown dialog.
    bool print(std::function<void(QPrintDialog&)> answer) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            // A modal window of another kind is closed, as it would otherwise keep Print from
            // returning; the shown check then fails the test.
            if (dialog)
                answer(*dialog);
            else if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        });
        const bool printed = printer_.Print(nullptr);
        EXPECT_TRUE(shown);
        return printed;
    }
    testing::TempFolder folder_;
    QString pdf_ = QString::fromStdString(folder_ / "dialog.pdf");
    std::unique_ptr<PrintTarget> target_;
    PreviewPrinter printer_;
};

TEST_F(PrintDialogTest, ThePagesChosenInTheDialogArePrinted) {
    ASSERT_EQ(printer_.PageCount(), 4);
    const bool printed = print([](QPrintDialog& dialog) {
        // Again the object names of Qt's own dialog: the button that selects a page range and the
        // two boxes for its ends.
        auto* range = dialog.findChild<QAbstractButton*>(QStringLiteral("printRange"));
        auto* from = dialog.findChild<QSpinBox*>(QStringLiteral("from"));
        auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
        ASSERT_TRUE(range && from && to);
        EXPECT_TRUE(range->isEnabled());
        EXPECT_EQ(from->minimum(), 1);
        EXPECT_EQ(to->maximum(), 4);
        // Chosen before the numbers are set, as a user would do: the range counts when this button
        // is on.
        range->click();
        from->setValue(2);
        to->setValue(3);
        testing::SaveGrab(dialog, QStringLiteral("print-dialog-range"));
        dialog.accept();
    });
    EXPECT_TRUE(printed);
    QFile::remove(QStringLiteral(ZUL_TEST_BINARY_DIR "/print-dialog-range.pdf"));
    QFile::copy(pdf_, QStringLiteral(ZUL_TEST_BINARY_DIR "/print-dialog-range.pdf"));
    // Pages 2 and 3 of the four recorded ones become pages 1 and 2 of the file, so the range
    // includes both of its ends.
    ASSERT_EQ(PdfPages(pdf_), 2);
    EXPECT_TRUE(PdfText(pdf_, 1).contains(QStringLiteral("Sheet2")));
    EXPECT_TRUE(PdfText(pdf_, 2).contains(QStringLiteral("Sheet3")));
}

TEST_F(PrintDialogTest, ThePreviewWindowsPrintButtonPrintsThroughTheDialog) {
    PreviewWindow window(printer_);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool shown = false;
    // Queued before the click for the same reason as in print(); it accepts the dialog as it
    // opens, so all four pages are printed.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        shown = dialog != nullptr;
        if (dialog) dialog->accept();
    });
    window.printBut()->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(PdfPages(pdf_), 4);
}

TEST_F(PrintDialogTest, AllPagesByDefaultAndNothingWhenCancelled) {
    // The cancelled run comes first: once a print has succeeded the file exists, and its absence
    // could no longer be checked.
    EXPECT_FALSE(print([](QPrintDialog& dialog) { dialog.reject(); }));
    EXPECT_FALSE(QFile::exists(pdf_));
    EXPECT_TRUE(print([](QPrintDialog& dialog) { dialog.accept(); }));
    ASSERT_EQ(PdfPages(pdf_), 4);
    EXPECT_TRUE(PdfText(pdf_, 4).contains(QStringLiteral("Sheet4")));
}

// Reading ignores case while writing gives upper case, so a state written by one function can be
// read by the other.
TEST(FormSettings, WindowStatesReadInAnyCase) {
    EXPECT_EQ(FormSettings::StrToWindowState(QStringLiteral("maximized")), Qt::WindowMaximized);
    EXPECT_EQ(FormSettings::StrToWindowState(QStringLiteral("Minimized")), Qt::WindowMinimized);
    EXPECT_EQ(FormSettings::StrToWindowState(QStringLiteral("Normal")), Qt::WindowNoState);
    EXPECT_EQ(FormSettings::WindowStateToStr(Qt::WindowMaximized), QStringLiteral("MAXIMIZED"));
}

}  // namespace
}  // namespace zul
