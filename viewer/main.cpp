#include "dospc/machine/machine.h"
#include "viewer/tilvane.h"

int main() {
    dospc::PowerOn("tilvane");
    return tilvane::RunTilvane();
}
