// The decisions of the Help and Debug menus: what "Keyword at cursor" shows, and what a symbol file
// says about whether its build can be debugged.
//
// In: whether the active page is an editor, whether the status bar shows the last compile's error,
// the compile status and the word at the caret; the lines of a symbol file. Out: the help request
// (the index, a compiler message's page, or a topic); the three facts the debugger needs.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace zul {

struct HelpRequest {
    enum Kind { Index, Message, Topic } kind = Index;
    int message = 0;  // the compile status + 1000
    QString topic;
    bool operator==(const HelpRequest&) const = default;
};

// F1: the index without an editor page; the error's page while the status bar shows it; else the
// word at the caret as a topic, a leading "#" made "_", and "_USE" followed by blanks or tabs made
// "_USE_" ("#use delay" is the topic "_USE_delay"); the index for no word.
HelpRequest KeywordHelp(bool activeEditor, bool errorShown, int compileStatus, const QString& word);

// The word F1 takes from a line: the word at the caret, with the "#use" before it when the caret is
// in the word after "#use" (so "delay" in "#use delay(...)" is "#use delay").
QString HelpWordAt(const QString& lineText, const QString& word, int firstColumn);

// The help file of the compiler box's entry: "qow" for the one holding "cenix", else "zulc".
std::string HelpFileForCompiler(const QString& compilerText);

struct DebugFacts {
    bool compilerSettings = false;  // a "Compiler Settings:" block
    bool icdProvisions = false;     // "    ICD Provisions: Yes"
    bool debugFormat = false;       // "    Debug/eCOD:" or "    Debug/COFF:"
};
DebugFacts ReadDebugFacts(const std::vector<std::string>& symbolFileLines);

}  // namespace zul
