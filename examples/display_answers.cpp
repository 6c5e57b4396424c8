// Exit status 0 when a window can be opened on the display the environment
// names, 1 when none is named or it does not answer: the viewer's own check,
// so that scripts/run.sh opens the viewer's window only when it would show.
#include "dospc/host/host.h"

int main() {
    return dospc::HostDisplayReachable() ? 0 : 1;
}
