// 14-bit label resolution: the paged resolver with the 14-bit codes and 2048-word pages.
#include "Pic14LabelResolution.h"

#include "PagedLabelResolution.h"
#include "pic14/isa/Pic14Table.h"

namespace zul::compiler {

void ResolvePic14CodeLabels(const LabelResolutionTables& tables, uint8_t& status) {
    ResolvePagedCodeLabels(tables, status, {.codeTable = pic14::codeTable(), .pageHighStep = 8});
}

}  // namespace zul::compiler
