/*
 * Translates search options into flag bits, remembers them for a repeat, and lists matches line by
 * line for Find All.
 */
#include "SearchState.h"

namespace zul {

uint8_t SearchState::find(const QString& text, bool matchCase, int direction) {
    uint8_t flags = kSearchFind;
    // Direction 0 with match case gives 0x01 | 0x08 | 0x04 = 0x0D.
    if (direction < 0) flags |= kSearchBackwards;
    if (direction == 0) flags |= kSearchWholeFile;
    if (matchCase) flags |= kSearchMatchCase;
    text_ = text;
    findFlags_ = flags;
    last_ = LastSearch::Find;
    return flags;
}

uint8_t SearchState::replace(const ReplaceRequest& request) {
    uint8_t flags = request.replaceAll ? kSearchReplaceAll : kSearchReplace;
    if (!request.down) flags |= kSearchBackwards;
    if (!request.findNext) flags |= kSearchWholeFile;
    if (request.matchCase) flags |= kSearchMatchCase;
    replaceFlags_ = flags;
    last_ = LastSearch::Replace;
    return flags;
}

QString FindResultText(const QString& file, int line, int column, int length, const QString& lineText) {
    // The multi-argument arg() substitutes in one pass, so a "%1" inside the file name or line
    // text stays as it is.
    return QStringLiteral("... \"%1\" Line %2(%3,%4): %5")
        .arg(file, QString::number(line), QString::number(column), QString::number(column + length), lineText);
}

std::vector<FindAllEntry> FindAllInLines(const std::function<QString(int line)>& lineText, int lineCount, int caretLine,
                                         const QString& text, bool matchCase, int direction, const QString& caption) {
    std::vector<FindAllEntry> entries;
    if (text.isEmpty()) return entries;
    const int first = direction != 0 ? caretLine : 1;
    const int stop = direction != -1 ? lineCount + 1 : 0;
    const int step = direction != 0 ? direction : 1;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int line = first; line != stop && line >= 1 && line <= lineCount; line += step) {
        // A match must lie wholly within the first 180 characters to be found.
        const QString taken = lineText(line).left(180);
        const int at = int(taken.indexOf(text, 0, cs));
        if (at < 0) continue;
        const int column = at + 1;
        entries.push_back({line, column, FindResultText(caption, line, column, int(text.size()), taken)});
    }
    return entries;
}

}  // namespace zul
