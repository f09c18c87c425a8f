// The 12-bit start-up settings.
#include "Pic12Sequences.h"

namespace zul::pic12 {

// The start-up routine sets FSR := 0 before the initial values: a clear here too is needed only
// where RAM is written before that (the RAM clear, the dynamic-memory head).
void Pic12Sequences::PushStartupSettings(const compiler::BuiltinTables& tables, compiler::EXPR_RECORD& record,
                                         bool ramWrittenFirst) const {
    if (ramWrittenFirst) WordSequences::PushStartupSettings(tables, record, ramWrittenFirst);
}

}  // namespace zul::pic12
