// Source text drawn onto recorded pages: the pages of the Print File dialog.
//
// In: a source (its lines, its comment regions for syntax colours, the selected lines, the tab size,
// the title), the options (margins, line numbers, fit to page, "PRINTLINES=", the selected lines
// only, how lines are painted, the editor font and colour pairs) and a preview printer that is
// recording. Out: the source's pages, each with the header (title, "Page n of m", a rule) and its
// lines in a fixed-pitch font: plain, in syntax colours or with the file-compare fills; or an error
// text, and no page, when not one line fits on a page.
//
// Syntax colours print on white: when the editor's colour set has another plain-text background,
// the pages take scheme "Default"; the editor's own colours are not touched.
#pragma once

#include "EditorOptions.h"
#include "PrintLayout.h"

#include <QFont>

#include <optional>

namespace zul {

class CommentRegions;
class PreviewPrinter;

struct PrintSource {
    QString title;
    const TextLines* lines = nullptr;
    const CommentRegions* regions = nullptr;  // needed for syntax painting
    std::optional<PrintedLines> selection;
    int tabSize = 3;
};

enum class LinePainting { Plain, Syntax, Diff };

struct SourcePrintOptions {
    PrintMargins margins;
    LayoutOptions layout;
    bool selectedOnly = false;
    LinePainting painting = LinePainting::Plain;
    QFont editorFont;
    ColorPairs colors = ColorSet().GetColorPairs();
};

// The print font at a size in points for a page resolution: the editor font, fixed pitch.
QFont PrintFont(const QFont& editorFont, int points, int dpiY);

// The layout of a source on the printer's current metrics.
PrintLayout LayOutSource(const PageMetrics& metrics, const PrintSource& source, const SourcePrintOptions& options);

// Draws the source on the printer, which BeginDoc has started; the pages it draws follow the ones
// already recorded. False with errorText when not one line fits on a page; nothing is drawn then.
bool PrintText(PreviewPrinter& printer, const PrintSource& source, const SourcePrintOptions& options,
               QString* errorText);

}  // namespace zul
