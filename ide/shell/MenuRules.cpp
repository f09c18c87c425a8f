/*
 * Decides which help to show and which debug facts a symbol file gives, working from plain strings
 * and flags with no window involved. HelpWordAt yields text such as "#use delay", the form that
 * KeywordHelp turns into a topic, so a word passes through them in that order.
 */
#include "MenuRules.h"

namespace zul {

HelpRequest KeywordHelp(bool activeEditor, bool errorShown, int compileStatus, const QString& given) {
    if (!activeEditor) return {};
    if (errorShown) return {HelpRequest::Message, compileStatus + 1000, {}};
    QString word = given;
    if (word.startsWith(QLatin1Char('#'))) word[0] = QLatin1Char('_');
    // The "#" is already "_" here, so "#use  delay" with two blanks arrives as "_use  delay": next
    // stops at 6 and the topic becomes "_USE_delay", the case of the rest kept.
    if (word.left(4).toUpper() == QLatin1String("_USE")) {
        int next = 4;
        while (next < word.size() && (word[next] == QLatin1Char(' ') || word[next] == QLatin1Char('\t'))) ++next;
        word = QStringLiteral("_USE_") + word.mid(next);
    }
    if (word.isEmpty()) return {};
    return {HelpRequest::Topic, 0, word};
}

QString HelpWordAt(const QString& lineText, const QString& word, int firstColumn) {
    if (word.isEmpty() || word.startsWith(QLatin1Char('#'))) return word;
    // firstColumn counts from 1: in "#use delay" the word starts at 6 and before is "#use ".
    const QString before = lineText.left(firstColumn - 1);
    if (!before.endsWith(QLatin1Char(' ')) && !before.endsWith(QLatin1Char('\t'))) return word;
    const QString head = before.trimmed();
    if (head.compare(QLatin1String("#use"), Qt::CaseInsensitive) != 0) return word;
    return before.trimmed() + QLatin1Char(' ') + word;
}

std::string HelpFileForCompiler(const QString& compilerText) {
    return compilerText.contains(QLatin1String("cenix")) ? "qow" : "zulc";
}

DebugFacts ReadDebugFacts(const std::vector<std::string>& lines) {
    DebugFacts facts;
    for (const std::string& line : lines) {
        facts.compilerSettings |= line.starts_with("Compiler Settings:");
        facts.icdProvisions |= line.starts_with("    ICD Provisions: Yes");
        facts.debugFormat |= line.starts_with("    Debug/eCOD:") || line.starts_with("    Debug/COFF:");
    }
    return facts;
}

}  // namespace zul
