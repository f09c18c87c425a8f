/*
 * Turns the program's arguments into a QevCommandLine in one pass, comparing an upper-case copy
 * while storing the argument as typed. The first test that fits takes the argument, so the order
 * of the tests counts.
 */
#include "QevCommandLine.h"

#include "AsciiCase.h"

namespace zul {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* const kQevUsage =
    "usage: qev [+DEBUG | +DEBUGLOG | -TOOLBAR] [PRINTLINES=nn] [file.c | project.pjt]\n"
    "  file.c, project.pjt  the source file or project to open (the last one given)\n"
    "  +DEBUG               write the start-up trace qevdbg.txt in the settings folder\n"
    "  +DEBUGLOG            a debug session asks the debugger driver for its communication log\n"
    "  -TOOLBAR             neither of the two (of these three switches the last one counts)\n"
    "  PRINTLINES=nn        nn - 1 lines on a printed page\n"
    "  --help               this text\n";

QevCommandLine ParseQevCommandLine(const std::vector<std::string>& arguments) {
    static const std::string kPrintLines = "PRINTLINES=";
    QevCommandLine result;
    for (const std::string& argument : arguments) {
        const std::string upper = UpperCaseAscii(argument);
        // Compared as typed, so "--HELP" is not taken.
        if (argument == "--help") {
            result.help = true;
        } else if (upper == "+DEBUGLOG") {
            result.traceLevels.push_back(3);
        } else if (upper == "+DEBUG") {
            result.traceLevels.push_back(1);
        } else if (upper == "-TOOLBAR") {
            result.traceLevels.push_back(2);
        } else if (upper.compare(0, kPrintLines.size(), kPrintLines) == 0) {
            // "PRINTLINES=60" gives 60; "PRINTLINES=6" or "PRINTLINES=600" leaves the number unset
            // and adds a message. With exactly two digits, stoi cannot fail.
            const std::string value = argument.substr(kPrintLines.size());
            if (value.size() == 2 && isDigit(value[0]) && isDigit(value[1]))
                result.printLines = std::stoi(value);
            else
                result.messages.push_back("qev: " + argument + " ignored: PRINTLINES= takes two digits");
        } else if (upper.find(".C") != std::string::npos || upper.find(".PJT") != std::string::npos) {
            // The ending may stand anywhere in the name, so "main.cpp" is taken too; a later file
            // replaces an earlier one.
            result.file = argument;
        }
    }
    return result;
}

}  // namespace zul
