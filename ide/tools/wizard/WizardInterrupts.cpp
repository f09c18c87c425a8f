/*
 * Lists a part's interrupt sources from a bit set and turns the ticked ones into handler stubs and
 * enabling calls; both sections build on the stored name, so a stub and its call stay matched.
 */
#include "WizardInterrupts.h"

#include "InterruptLists.h"

#include <cctype>

namespace zul {

InterruptChoices PartInterrupts(const DEVICE_RECORD& record, const KeywordDescriptions& descriptions) {
    InterruptChoices choices;
    const char letter = InterruptTableLetter(record.family());
    if (letter != 'M' && letter != 'H') return choices;
    const uint64_t sources = record.interruptSources();
    for (int n = 1; n <= kLastMatchablePosition; ++n) {
        // Bit n stands for position n of the family's list, so the value 6 gives positions 1 and
        // 2; bit 0 is not looked at.
        if (!(sources >> n & 1)) continue;
        const std::string text = GetInterruptName(letter, n);
        // Without a blank in the text, find gives npos and substr keeps all of it.
        const std::string name = text.substr(0, text.find(' '));
        choices.push_back({name, descriptions.listed(name), false});
    }
    return choices;
}

std::string InterruptsSection(const InterruptChoices& interrupts, bool sameLineBraces, WizardSection section) {
    std::string text;
    if (section == WizardSection::BeforeMain) {
        for (const InterruptChoice& source : interrupts)
            if (source.checked)
                text += "#int_" + source.name + "\r\n" + source.name + "_isr() " + (sameLineBraces ? "" : "\r\n") +
                        "{\r\n\r\n}\r\n\r\n";
    } else if (section == WizardSection::InMain) {
        for (const InterruptChoice& source : interrupts) {
            if (!source.checked) continue;
            std::string upper = source.name;
            // toupper is defined for unsigned char values; a negative char passed directly would
            // be undefined behaviour.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            text += "   enable_interrupts(INT_" + upper + ");\r\n";
        }
        if (!text.empty()) text += "   enable_interrupts(GLOBAL);\r\n";
    }
    return text;
}

}  // namespace zul
