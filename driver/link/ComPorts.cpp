/*
 * Opens a numbered port through the installed back end and turns a port name into its number.
 */
#include "ComPorts.h"

#include "IcdExceptions.h"

#include <cctype>

namespace zul::drv {

std::unique_ptr<ByteTransport> ComPorts::Open(int n, int baud) const {
    if (!open) throw EICDException("No COM port back end is available");
    return open(n, baud);
}

int ParseComPortName(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (text.size() < i + 4) return 0;
    for (size_t k = 0; k < 3; ++k)
        if (std::toupper(static_cast<unsigned char>(text[i + k])) != "COM"[k]) return 0;
    i += 3;
    int n = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        n = n * 10 + (text[i] - '0');
        // Stopping here keeps a long digit string from overflowing n; "COM100" gives 0, "COM007"
        // gives 7.
        if (n > 99) return 0;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    // Trailing blanks are accepted too: "com7 " gives 7, but "COM7x" and "COM0" give 0.
    if (digits == 0 || i != text.size() || n < 1) return 0;
    return n;
}

}  // namespace zul::drv
