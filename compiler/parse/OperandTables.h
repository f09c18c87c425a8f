// OperandTables: the tables of one compile that the operand forms, the operator items and the
// run-time routines read and fill while an expression's items are built.
//
// In: the target, the diagnostics, the selected part, the types, the identifiers, the code labels,
// the procedures (a run-time routine is written once as a procedure of its own), the segment map
// (the internal labels' prefix) and the built-in library (its calls of library routines). Out: one
// value handed to OperandForms, OperatorItems, the run-time routine calls and the core's
// expression sequences (TargetSequences); it owns none of the tables.
#pragma once

namespace zul::compiler {

class BuiltinLibrary;
class CodeLabels;
class Diagnostics;
class IdentifierTable;
class ProcedureStore;
class SegmentMap;
class SelectedPart;
class Target;
class Types;

struct OperandTables {
    const Target& target;
    Diagnostics& diagnostics;
    SelectedPart& part;
    Types& types;
    IdentifierTable& identifiers;
    CodeLabels& labels;
    ProcedureStore& procedures;
    SegmentMap& segmentMap;
    BuiltinLibrary& builtins;
};

}  // namespace zul::compiler
