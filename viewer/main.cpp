#include "dospc/dos/dos.h"
#include "dospc/machine/machine.h"
#include "viewer/tilvane.h"

int main() {
    dospc::PowerOn("tilvane");
    // Through the machine's end, which turns a clean status into a failure
    // when the screenshot asked for could not be written.
    dospc::exit(tilvane::RunTilvane());
}
