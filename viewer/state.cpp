#include "viewer/state.h"

#include "dospc/dos/dos.h"

namespace tilvane {

// Defined beside its registration: whatever uses the viewer's state links
// this file, and with it the reset.
ViewerState viewerState;

namespace {

// The file list's entries are the viewer's to give back; the tile buffers
// belong to whoever put them in the set.
void ResetViewerState() {
    toolkit::FreeFileList(&viewerState.Files);
    viewerState = {};
}

[[maybe_unused]] const bool kResetAtPowerOn = dospc::AddPowerOnReset(&ResetViewerState);

}  // namespace
}  // namespace tilvane
