// Search and replace in an editor or viewer with the main window's search flags.
//
// In: the text box, the text to find (and its replacement) and the flags of SearchState: backwards,
// match case, whole file from its start (or end, backwards), replace all. Out: the match selected
// (search), or the matches replaced as one undo step with the caret after the last replacement;
// whether anything was found, how many were replaced.
#pragma once

#include <QString>

#include <cstdint>

class QPlainTextEdit;

namespace zul {

class SyntaxEditor;

bool SearchText(SyntaxEditor& editor, const QString& text, uint8_t flags);
bool SearchText(QPlainTextEdit& viewer, const QString& text, uint8_t flags);
int ReplaceText(SyntaxEditor& editor, const QString& text, const QString& replacement, uint8_t flags);

}  // namespace zul
