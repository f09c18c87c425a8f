// Identifier entries with the addresses of placed functions and constant tables.
#include "IdRomInfo.h"

#include "LinkedProgram.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "UserNames.h"

namespace zul::compiler {

// Finds where functions and constant tables ended up in program memory and puts that address into
// a copy of an identifier's entry. GetIdRomInfo goes through the procedure store for a function;
// for a constant it first finds the table routine by its generated name, then asks the placed
// program for the data. Name number 0 means the name is unknown, and the search loop then does not
// run.
uint16_t ConstTableRoutineOf(const LinkedProgram& linked, uint16_t n) {
    const IdentifierTable& ids = linked.identifiers();
    const uint16_t name = linked.userNames().FindUserId(false, "@const" + std::to_string(n));
    for (uint16_t id = kFirstId; id <= ids.count() && name != 0; ++id)
        if (ids.entry(id).kind == id_kind::Proc && ids.entry(id).name == name) return id;
    return 0;
}

// The declared check comes first because the entry is indexed by this id; for an undeclared id the
// two outputs stay untouched.
bool FindPlacedConstTable(const LinkedProgram& linked, uint16_t table, uint32_t& firstDataWord, uint8_t& lastByte) {
    const IdentifierTable& ids = linked.identifiers();
    return ids.IsDeclaredId(table) &&
           linked.placed().FindConstTableData(ids.entry(table).name, firstDataWord, lastByte);
}

bool GetIdRomInfo(const LinkedProgram& linked, uint16_t id, ID_ENTRY& entry) {
    const IdentifierTable& ids = linked.identifiers();
    if (!ids.IsDeclaredId(id)) return false;
    entry = ids.entry(id);
    if (entry.kind == id_kind::Proc) {
        const uint16_t procedure = linked.procedures().FindProcedure(entry.name);
        const uint32_t address =
            procedure == 0 ? kNoImageAddress : linked.programMemory().ProcedureImageAddress(procedure);
        entry.location = address == kNoImageAddress ? kNotPlaced : static_cast<uint16_t>(address);
    } else if (ids.IsConstId(id)) {
        const uint16_t table = ConstTableRoutineOf(linked, id);
        uint32_t firstDataWord = 0;
        uint8_t lastByte = 0;
        const bool placed = table != 0 && FindPlacedConstTable(linked, table, firstDataWord, lastByte);
        // A missing routine and an unplaced one both give kNotPlaced; firstDataWord counts only
        // when the lookup succeeded.
        entry.location = placed ? static_cast<uint16_t>(firstDataWord) : kNotPlaced;
    }
    return true;
}

}  // namespace zul::compiler
