// 12-bit label resolution: the 14-bit resolver with the 12-bit codes, 512-word pages and call vectors.
#include "Pic12LabelResolution.h"

#include "PagedLabelResolution.h"
#include "pic12/isa/Pic12Table.h"

namespace zul::compiler {

void ResolvePic12CodeLabels(const LabelResolutionTables& tables, uint8_t& status) {
    ResolvePagedCodeLabels(tables, status,
                           {.codeTable = pic12::codeTable(), .pageHighStep = 2, .callThroughVectors = true});
}

}  // namespace zul::compiler
