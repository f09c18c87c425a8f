// PIC18 start-up and interrupt entry: the interrupt save area the entry code keeps the context in.
//
// In: the selected part (its scratch size and access-bank boundary). Out: the save area's size, where
// the interrupt-enable byte of protected calls lies in it, and the highest address it may reach.
#include "targets/pic18/Pic18Layout.h"

#include "frontend/CompileSession.h"
#include "frontend/SelectedPart.h"

namespace zul::pic18 {

using compiler::CompileSession;

namespace {

// Offsets in the save area past the scratch bytes (n = scratch size): S+10+n on.
constexpr uint16_t kEnableSavePast = 14;

}  // namespace

uint16_t Pic18Layout::InterruptSaveAreaSize(CompileSession& session, bool shared) const
{
    const uint16_t n = session.part().ScratchSize();
    return static_cast<uint16_t>(n + kEnableSavePast + (shared ? 1 : 0));
}

uint16_t Pic18Layout::InterruptEnableSaveOffset(CompileSession& session) const
{
    return static_cast<uint16_t>(session.part().ScratchSize() + kEnableSavePast);
}

uint16_t Pic18Layout::InterruptSaveAreaLimit(CompileSession& session) const { return session.part().AccessBankSplit(); }

}  // namespace zul::pic18
