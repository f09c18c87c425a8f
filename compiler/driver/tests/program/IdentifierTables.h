// The tables an identifier-table or type test declares into, built as a compile builds them: a
// PIC18 part (no device selected), the diagnostics, the front end (for the user names), the code
// labels, the identifier table and the types.
#pragma once

#include "CodeLabels.h"
#include "CompilerPaths.h"
#include "Diagnostics.h"
#include "FrontEnd.h"
#include "IdentifierTable.h"
#include "InterruptSources.h"
#include "OutputFiles.h"
#include "Pic18Target.h"
#include "Progress.h"
#include "SelectedPart.h"
#include "Types.h"
#include "UserNames.h"

#include "DeviceDatabase.h"

#include <string>

namespace zul::compiler {

struct IdentifierTables {
    IdentifierTables() { ids.setTypes(types); }
    IdentifierTables(const IdentifierTables&) = delete;
    IdentifierTables& operator=(const IdentifierTables&) = delete;

    // Reads the staged devices.dat and selects the part; false when the part is not there.
    bool selectPart(const std::string& name) {
        database.SetDeviceFile(std::string(ZUL_STAGE_DIR) + "/utils/devices.dat");
        part.ResetTargetOptions();
        return part.SelectDevice(name);
    }
    // The user-name number of a name, entered on first use.
    uint16_t name(const std::string& text) { return front.userNames.InternUserId(text); }

    Pic18Target target;
    zul::DeviceDatabase database;
    InterruptSources interrupts;
    SelectedPart part{target, database, interrupts};
    CompilerPaths paths;
    Progress progress{nullptr, 0};
    OutputFiles outputFiles;
    Diagnostics diagnostics{outputFiles};
    FrontEnd front{target, paths, progress, diagnostics};
    CodeLabels labels;
    IdentifierTable ids{diagnostics, front.reader, front.scanner, front.userNames, labels};
    Types types{part, diagnostics, ids};
};

}  // namespace zul::compiler
