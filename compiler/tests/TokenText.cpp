// Tokens as text.
#include "TokenText.h"

#include "Scanner.h"
#include "Token.h"

namespace zul::compiler::test {

// Builds the line in one pass, a blank going in only once the text has something in it, so none
// leads or trails. No tokens give an empty string.
std::string TokenText(const std::vector<ScannedToken>& tokens) {
    std::string text;
    for (const ScannedToken& t : tokens) {
        if (!text.empty()) text += ' ';
        // The last branch keeps both numbers, so kind 300 with value 7 reads "300:7".
        if (t.kind == token::IntegerConstant)
            text += std::to_string(t.value);
        else if (t.kind == token::Identifier)
            text += t.text;
        else if (t.kind == token::StringLiteral)
            text += "\"" + t.text + "\"";
        else if (t.kind >= token::DivideAssign && t.kind <= token::Semicolon)
            text += TokenKindName(t.kind);
        else
            text += std::to_string(t.kind) + ":" + std::to_string(t.value);
    }
    return text;
}

}  // namespace zul::compiler::test
