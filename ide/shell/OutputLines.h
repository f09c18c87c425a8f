// The lines of the Output window and where they lead.
//
// In: a line of the error list or of the find list. Out: the source position it names, the help
// number of its message, the name a message is about, and the editor columns of a compiler's
// columns. The lines the lists follow (every form the compilers and zulc write to the error file):
//   current error form  *** Error 12 "main.c" Line 12(5,9): message     (also ">>> Warning", "--- Info")
//   old one-line form   *** "main.c" Line 3: Error #12: message          (the line only)
//   MPLAB form          Error[12]   main.c 3 : message                   (the line only; the default
//                                                                         "Standard" error format)
//   find result         ... "main.c" Line 12(5,9): the line's text
// A position field that is not a number leaves the line unfollowed.
//
// Columns: the compiler's are 0-based and count the bytes of code 0x20 and above before the position
// (a tab counts nothing, a UTF-8 character as many as its bytes); the find commands count characters
// from 1, a tab as one. The editor's columns are characters from 1, so only the compiler's need mapping.
#pragma once

#include <QString>

#include <optional>

namespace zul {

struct SourcePosition {
    QString file;  // empty for a find result (its file is kept beside the list)
    int line = 0;
    int firstColumn = -1;  // -1: from the start of the line
    int lastColumn = -1;   // one past the last column; -1: to the end of the line
    QString message;       // the text after the position (an error line's message)
};

// An error-list line: its file and position; nullopt when the line is not followed.
std::optional<SourcePosition> ErrorLinePosition(const QString& line);
// A find-list line: its line and columns; nullopt when the line is not followed.
std::optional<SourcePosition> FindResultPosition(const QString& text);
// "Help on this message": the number of the first "Error" of an error line plus 1000; nullopt when
// the line gets no help (a find result, no "Error", no number after it).
std::optional<int> MessageHelpNumber(const QString& line);

// The name an error message ends with, such as the identifier of "Undefined identifier   count":
// a C identifier after two or more blanks (the compiler puts the name so); empty when there is none.
QString ErrorMessageName(const QString& message);
// Where the name stands in the line as a whole word: the last place that starts at or before editor
// column `near` (1-based; the compiler reports the token after the name), else the first place after
// it. Editor columns of its first character and one past its last; nullopt when it is not there.
std::optional<std::pair<int, int>> NameColumns(const QString& lineText, const QString& name, int near);

// The editor column (1-based character) of compiler column `column` (0-based) of the line; a column
// past the line's end lies the same distance past its last character.
int CharacterColumnOfCompilerColumn(const QString& lineText, int column, bool utf8);

}  // namespace zul
