// The layout options of a preview printer that the page set-up dialog edits: margins, the header,
// footer and page-number texts with their fonts, margins and alignment.
//
// In: nothing. Out: the options with their defaults. The source printing draws its own header and
// margins; these options are kept (and stored as defaults) without changing its pages.
#pragma once

#include <QFont>
#include <QString>

namespace zul {

enum class TextAlign { Left = 0, Right = 1, Center = 2 };
enum class PageNumberPlace { Bottom = 0, Top = 1, None = 2 };
enum class PrintUnits { Inches = 0, Centimeters = 1 };

inline QFont OptionsFont(const char* family, int points, bool bold, bool italic) {
    QFont font(QString::fromLatin1(family), points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

struct TextOptions {
    double marginLeft = 1.0;
    double marginTop = 1.0;
    double marginRight = 1.0;
    double marginBottom = 1.0;
    QFont bodyFont = OptionsFont("Arial", 10, false, false);
    QFont headerFont = OptionsFont("Times New Roman", 18, true, false);
    QFont footerFont = OptionsFont("Times New Roman", 10, false, true);
    QFont pageNumFont = OptionsFont("Times New Roman", 10, false, true);
    QString header;
    QString footer;
    double headerMargin = 0.5;
    double footerMargin = 0.75;
    TextAlign headerAlign = TextAlign::Center;
    TextAlign footerAlign = TextAlign::Center;
    PageNumberPlace printPageNumber = PageNumberPlace::Bottom;
    TextAlign pageNumAlign = TextAlign::Right;
    QString pageNumText = QStringLiteral("Page %d");
};

}  // namespace zul
