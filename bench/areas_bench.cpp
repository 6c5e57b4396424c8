// A full-screen save and restore on the stack of saved screen areas, in
// expanded memory (one handle, ten pages mapped four at a time) and in far
// memory (three strips), on a headless PC.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/headless.h"
#include "toolkit/core/areas.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/graphics.h"

namespace {

void PowerOnOnce() {
    static const bool on = [] {
        test_support::PcOptions options;
        options.mute = true;
        test_support::PowerOnHeadless(options, "areas_bench");
        toolkit::GM_open();
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) dospc::putpixel(x, y, (x / 7 + y / 5) % 16);
        }
        return true;
    }();
    (void)on;
}

void BM_SaveRestoreFullScreen(benchmark::State& state) {
    PowerOnOnce();
    const bool expanded = state.range(0) != 0;
    toolkit::UseEMS = expanded ? 1 : 0;
    toolkit::Rect whole;
    toolkit::GetScreenRect(&whole);
    for (auto _ : state) {
        int16_t status = 0;
        toolkit::SaveArea(&whole, &status);
        toolkit::RestoreArea(&status);
        if (status != 0 || toolkit::SaveStatus != 0) {
            state.SkipWithError("the save or the restore failed");
            break;
        }
    }
    state.SetLabel(expanded ? "expanded memory" : "far memory");
}
BENCHMARK(BM_SaveRestoreFullScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
