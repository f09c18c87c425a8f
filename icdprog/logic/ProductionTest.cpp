/*
 * Runs the driver's production tests and edits the unit's revision byte, reporting only through
 * the view. Each operation begins with a fresh DBG_READ_REVISION, so no revision is kept between
 * calls and the kind bits come from the unit itself.
 */
#include "ProductionTest.h"

namespace zul {

std::string UnitKindName(uint8_t kind) {
    switch (kind) {
    case 0x00:
        return "TVKS";
    case 0x20:
        return "TVKS-20";
    case 0x40:
        return "TVKU";
    case 0x60:
        return "TVKU-40";
    case 0x80:
        return "TVKS-A";
    case 0xA0:
        return "TVKS-40";
    // Of the eight values that the mask 0xE0 can leave, 0xC0 and 0xE0 end here.
    default:
        return "Unknown ICD type";
    }
}

void TprdTst::Test() {
    uint8_t revision = 0, error[256] = {0};
    if (!dbg_.DBG_READ_REVISION(&revision, error, 255)) {
        view_.SetMemo(FromShortString(error));
        return;
    }
    // Disabled only after the revision was read, so the early return above cannot leave the
    // controls disabled.
    view_.SetControlsEnabled(false);
    view_.SetMemo("");
    std::string memo;
    uint8_t version[256] = {0}, current = 0, vdd = 0, vpp = 0;
    for (uint8_t test = 1; test <= 8; ++test) {
        // The first failing test ends the loop, and its number makes the memo non-empty, which
        // suppresses the success text below.
        if (!dbg_.DBG_TEST_PRODUCTION(test, revision & 0xE0, version, 255, &current, &vdd, &vpp, error, 255)) {
            memo = "(Test #" + std::to_string(test) + ") " + FromShortString(error);
            break;
        }
    }
    if (memo.empty())
        memo = "All tests passed\nFirmware Version: " + FromShortString(version) +
               "\nCurrent: " + std::to_string(current) + "mA\nVdd: " + std::to_string(vdd) +
               "\nVpp: " + std::to_string(vpp);
    view_.SetMemo(memo);
    view_.SetControlsEnabled(true);
}

void TprdTst::ReadRevision() {
    uint8_t revision = 0, error[256] = {0};
    if (!dbg_.DBG_READ_REVISION(&revision, error, 255)) {
        view_.SetMemo(FromShortString(error));
        return;
    }
    view_.SetRevisionNumber(revision & 0x1F);
    view_.SetMemo("Revision number read");
    ShowUnitKind();
}

void TprdTst::WriteRevision() {
    uint8_t revision = 0, error[256] = {0};
    if (!dbg_.DBG_READ_REVISION(&revision, error, 255)) return;
    // With 0x65 in the unit and 7 entered, 0x07 | 0x60 gives 0x67.
    const uint8_t value = static_cast<uint8_t>((view_.RevisionNumber() & 0x1F) | (revision & 0xE0));
    if (dbg_.DBG_WRITE_REVISION(value, error, 255)) {
        view_.SetMemo("Revision number set");
        ShowUnitKind();
    } else {
        view_.SetMemo(FromShortString(error));
    }
}

// A failed read here replaces the memo text its caller has just set.
void TprdTst::ShowUnitKind() {
    uint8_t revision = 0, error[256] = {0};
    if (!dbg_.DBG_READ_REVISION(&revision, error, 255)) {
        view_.SetMemo(FromShortString(error));
        return;
    }
    view_.SetKind(UnitKindName(revision & 0xE0));
}

}  // namespace zul
