// A build tool: the help pages of the compiler's messages, made from the compiler's error table.
//
// In: the folder of the help file (argument 1). Out: <folder>/Error_Messages/Errors.htm with an anchor
// "E<n>" per error number and <folder>/Warnings/Warnings.htm with an anchor "W<n>" per warning and
// information number, each with the message as the error file shows it ("%s" stands for the text the
// compiler puts in). Exit status 1 when a page cannot be written.
#include "ErrorTable.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// The message with each "%s" shown as an italic placeholder.
std::string messageHtml(const std::string& pattern) {
    std::string out;
    size_t from = 0;
    for (size_t at; (at = pattern.find("%s", from)) != std::string::npos; from = at + 2)
        out += escaped(pattern.substr(from, at - from)) + "<i>text</i>";
    return out + escaped(pattern.substr(from));
}

bool writePage(const std::filesystem::path& file, const std::string& title, char letter,
               const std::map<int, std::vector<std::string>>& messages) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << title
        << "</title><link rel=\"stylesheet\" href=\"../help.css\"></head>\n<body>\n<h1>" << title << "</h1>\n"
        << "<p><a href=\"../index.htm\">Contents</a> | <a href=\"../keywords.htm\">Index</a></p>\n<dl>\n";
    for (const auto& [number, texts] : messages) {
        out << "<dt id=\"" << letter << number << "\"><a name=\"" << letter << number << "\"></a>"
            << (number >= 300   ? "Information "
                : number >= 200 ? "Warning "
                                : "Error ")
            << number << "</dt>\n";
        for (const std::string& text : texts) out << "<dd>" << messageHtml(text) << "</dd>\n";
    }
    out << "</dl>\n</body></html>\n";
    out.close();
    if (!out) std::cerr << "cannot write " << file.string() << "\n";
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: message-pages <help folder>\n";
        return 2;
    }
    std::map<int, std::vector<std::string>> errors, warnings;
    for (const auto& entry : zul::compiler::ErrorTableEntries()) {
        if (entry.shownNumber <= 0) continue;  // "No Errors"
        auto& page = entry.shownNumber >= 200 ? warnings : errors;
        page[entry.shownNumber].push_back(entry.message);
    }
    const std::filesystem::path folder = argv[1];
    const bool written = writePage(folder / "Error_Messages" / "Errors.htm", "Error Messages", 'E', errors) &&
                         writePage(folder / "Warnings" / "Warnings.htm", "Warnings and Information", 'W', warnings);
    return written ? 0 : 1;
}
