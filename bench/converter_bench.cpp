// Decoding a picture onto the screen and cutting and writing the 44 tiles.
// Run with the picture to decode, for example the sample picture:
//   converter_bench --picture=SAMPLE.PCX
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "converter/pcx.h"
#include "converter/slabrix.h"
#include "dospc/graphics/graphics.h"
#include "tests/support/headless.h"

namespace {

// Each benchmark opens the graphics screen first, because the picture is decoded onto it and the
// tiles are cut from it. main sets this path before any benchmark runs.
std::string PicturePath = "SAMPLE.PCX";

void StartGraphics() {
    test_support::OpenVgaWithTriplex();
}

void BM_DecodePicture(benchmark::State& state) {
    StartGraphics();
    for (auto _ : state) {
        // False only when the file cannot be opened; a malformed picture is still drawn and timed.
        if (!slabrix::ReadPcxPicture(PicturePath.c_str())) {
            state.SkipWithError("cannot open the picture");
            break;
        }
        benchmark::DoNotOptimize(dospc::ScreenPixels());
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    dospc::closegraph();
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);

void BM_CutAndWriteTiles(benchmark::State& state) {
    StartGraphics();
    // Decoded once, outside the timing. CutTile blanks each area after stashing it, so later
    // iterations cut blank areas.
    if (!slabrix::ReadPcxPicture(PicturePath.c_str())) {
        state.SkipWithError("cannot open the picture");
        return;
    }
    // WriteTileSet writes a fixed number of name bytes, so the array is zero-padded: 9 letters,
    // then 31 zeros.
    const char name[40] = "Benchmark";
    for (auto _ : state) {
        std::FILE* out = std::fopen("/dev/null", "wb");
        slabrix::WriteTileSet(out, name);
        // WriteTileSet leaves the file open for its caller to close.
        std::fclose(out);
    }
    dospc::closegraph();
}
BENCHMARK(BM_CutAndWriteTiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // The prefix is 10 characters long, so --picture=A.PCX yields A.PCX; the last such option
        // wins.
        if (std::strncmp(argv[i], "--picture=", 10) == 0) PicturePath = argv[i] + 10;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
