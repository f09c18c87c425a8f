// Identifier entries with the addresses of placed functions and constant tables.
#include "IdRomInfo.h"

#include "CompileSession.h"
#include "LinkPhases.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "UserNames.h"

namespace zul::compiler {

uint16_t ConstTableRoutineOf(CompileSession& session, uint16_t n)
{
    const IdentifierTable& ids = session.identifiers();
    const uint16_t name = session.userNames().FindUserId(false, "@const" + std::to_string(n));
    for (uint16_t id = kFirstId; id <= ids.count() && name != 0; ++id)
        if (ids.entry(id).kind == id_kind::Proc && ids.entry(id).name == name)
            return id;
    return 0;
}

bool GetIdRomInfo(CompileSession& session, uint16_t id, ID_ENTRY& entry)
{
    const IdentifierTable& ids = session.identifiers();
    if (!ids.IsDeclaredId(id))
        return false;
    entry = ids.entry(id);
    if (entry.kind == id_kind::Proc) {
        const uint16_t procedure = session.procedures().FindProcedure(entry.name);
        const uint32_t address =
            procedure == 0 ? kNoImageAddress : session.programMemory().ProcedureImageAddress(procedure);
        entry.location = address == kNoImageAddress ? kNotPlaced : static_cast<uint16_t>(address);
    } else if (ids.IsConstId(id)) {
        const uint16_t table = ConstTableRoutineOf(session, id);
        uint32_t firstDataWord = 0;
        uint8_t lastByte = 0;
        const bool placed = table != 0 && session.linkPhases().FindConstTableData(table, firstDataWord, lastByte);
        entry.location = placed ? static_cast<uint16_t>(firstDataWord) : kNotPlaced;
    }
    return true;
}

}  // namespace zul::compiler
