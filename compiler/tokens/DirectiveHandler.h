// What the scanner and the preprocessor hand a "#" line to.
//
// In: the characters after a "#" that the scanner met, or the rest of a directive line the
// preprocessor reads. Out: the directive carried out (Directives, which implements this), or the
// text of the line.
#pragma once

#include <string>

namespace zul::compiler {

class DirectiveHandler {
public:
    virtual ~DirectiveHandler() = default;

    // Called by the scanner after "#". True when the look-ahead token is one the parser handles.
    virtual bool ParseDirective() = 0;

    // The rest of a directive line, up to (not including) the line end or the end of input, or up to
    // the stop character when one is given (outside double quotes). Comments are skipped, a backslash
    // before the line end continues the line, trailing blanks are removed. With the replace flag
    // macros in the text are expanded.
    virtual std::string ReadDirectiveText(bool replaceMacros, char stopAt = 0) = 0;
};

}  // namespace zul::compiler
