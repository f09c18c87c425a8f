// The wizard's Interrupts page as data: the part's interrupt sources with their descriptions and
// check marks, and the page's generator.
//
// In: the part record (its family and set of interrupt sources) and ints.txt. Out: an empty handler
// for every checked source before main, and the enabling calls in main.
#pragma once

#include "DeviceRecord.h"
#include "KeywordDescriptions.h"
#include "WizardSection.h"

#include <string>
#include <vector>

namespace zul {

struct InterruptChoice {
    std::string name;         // as the family's list gives it, e.g. TIMER1
    std::string description;  // from ints.txt; empty when it has none
    bool checked = false;
};

// At most 47 sources: the positions a part's set of sources can name.
using InterruptChoices = std::vector<InterruptChoice>;

// The sources of a 14-bit or PIC18 part in position order, none checked; other families have none.
InterruptChoices PartInterrupts(const DEVICE_RECORD& record, const KeywordDescriptions& descriptions);

// Section 2: "#int_N" and an empty "N_isr()" per checked source; section 3: enable_interrupts for
// each, then for GLOBAL once at least one is checked.
std::string InterruptsSection(const InterruptChoices& interrupts, bool sameLineBraces, WizardSection section);

}  // namespace zul
