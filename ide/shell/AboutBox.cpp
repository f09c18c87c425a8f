/*
 * Builds a fixed-size dialog from the compiler table, asking the caller's function for the version
 * of each entry. Everything is laid out by hand in pixels in the constructor: the rows come first,
 * and their number then decides how far the notices, the button and the lower edge move down. The
 * labels and the button are children of the dialog, which deletes them; the members only point at
 * labels whose text is read or changed later.
 */
#include "AboutBox.h"

#include "AsciiCase.h"
#include "MainState.h"

#include <QLabel>
#include <QPushButton>

namespace zul {

namespace {

constexpr int kRowTop = 144;
constexpr int kRowHeight = 19;
constexpr int kWidth = 297;
constexpr int kBaseHeight = 274;

QLabel* label(QWidget* parent, const QString& text, const QRect& geometry, const char* name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

AboutBox::AboutBox(const QString& ideVersion, const VersionQuery& compilerVersion, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setObjectName(QStringLiteral("fqevabout"));
    // The face colour of the desktop's windows (silver on the desktop the box was drawn for).
    setAutoFillBackground(true);
    QPalette face = palette();
    // The window takes the palette's button colour, which shows only because the background is
    // filled automatically.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    QFont titleFont = font();
    titleFont.setPointSize(22);
    titleFont.setBold(true);
    shadow_ = label(this, QStringLiteral("QEV  Compiler"), QRect(8, 24, kWidth - 16, 44), "Label1");
    // Made after the shadow, so it is drawn over it.
    title_ = label(this, shadow_->text(), QRect(10, 22, kWidth - 16, 44), "Label2");
    for (QLabel* l : {shadow_, title_}) l->setFont(titleFont);
    QPalette purple = title_->palette();
    purple.setColor(QPalette::WindowText, QColor(128, 0, 128));
    title_->setPalette(purple);
    label(this, QStringLiteral("IDE Version ") + ideVersion, QRect(0, 96, kWidth, 20), "Label3");

    QFont rowFont = font();
    rowFont.setPointSize(10);
    rowFont.setBold(true);
    for (size_t i = 0; i < kCompilerTable.size(); ++i) {
        const std::string base = kCompilerTable[i].baseName;
        // The title depends on the table: both labels change together, or the shadow would show
        // another text than the title.
        if (UpperCaseAscii(base) == "QOI") {
            shadow_->setText(QStringLiteral("QEVI Compiler"));
            title_->setText(QStringLiteral("QEVI Compiler"));
        }
        const QString text = QString::fromStdString(base + " Version " + compilerVersion(base));
        QLabel* row = label(this, text, QRect(0, kRowTop + kRowHeight * int(i), 289, kRowHeight), "");
        row->setFont(rowFont);
        rows_.push_back(row);
    }
    // The fixed positions below allow for one row, so only further rows move them. Six rows give
    // 19 * 5 = 95: the last row ends at 258, the first notice starts at 271 and the height is 369.
    const int shift = kRowHeight * (int(rows_.size()) - 1);
    label(this, QStringLiteral("ZUL C tool chain for 8-bit PIC micro-controllers"), QRect(0, 176 + shift, kWidth, 18),
          "Label4");
    label(this, QStringLiteral("Compilers, IDE, debugger and programmer"), QRect(0, 194 + shift, kWidth, 18), "Label5");
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setGeometry((kWidth - 75) / 2, 226 + shift, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(kWidth, kBaseHeight + shift);
}

QStringList AboutBox::compilerLines() const {
    QStringList lines;
    for (const QLabel* row : rows_) lines.append(row->text());
    return lines;
}

QString AboutBox::title() const { return title_->text(); }

}  // namespace zul
