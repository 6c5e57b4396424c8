// The date sort of the file selector searches for one exact name per
// comparison: 124,750 searches for a list of 500 files. The file list holds
// lower-cased names, so on a case-sensitive host most of those searches go
// through the case-insensitive fallback.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dospc/dos/dos.h"
#include "tests/support/scratch.h"

namespace {

constexpr int kFiles = 500;

class TileDirectory {
   public:
    TileDirectory() : dir_("ffbench"), path_(dir_.Folder()) {
        for (int i = 0; i < kFiles; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "T%03d.TIS", i);
            if (std::FILE* file = std::fopen((path_ + name).c_str(), "wb")) std::fclose(file);
            upper_.push_back(path_ + name);
            for (char* c = name; *c != '\0'; ++c) {
                if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
            }
            lower_.push_back(path_ + name);
        }
        test_support::TimesAnHourBack(path_);
    }

    bool ok() const { return !path_.empty(); }
    const std::vector<std::string>& names(bool lower_case) const {
        return lower_case ? lower_ : upper_;
    }

   private:
    test_support::ScratchDir dir_;
    std::string path_;
    std::vector<std::string> upper_;
    std::vector<std::string> lower_;
};

// One whole date sort's worth of searches per iteration: one for every pair
// of entries.
void BM_DateSortSearches(benchmark::State& state) {
    const bool lower_case = state.range(0) != 0;
    const TileDirectory dir;
    if (!dir.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::vector<std::string>& names = dir.names(lower_case);
    dospc::ffblk block{};
    for (auto _ : state) {
        int found = 0;
        for (int s = 0; s < kFiles - 1; ++s) {
            for (int d = kFiles - 1; d > s; --d) {
                found += dospc::findfirst(names[d].c_str(), &block, dospc::FA_NORMAL) == 0;
            }
        }
        if (found != kFiles * (kFiles - 1) / 2) {
            state.SkipWithError("a file was not found");
            return;
        }
        benchmark::DoNotOptimize(block);
    }
    state.SetItemsProcessed(state.iterations() * kFiles * (kFiles - 1) / 2);
    state.SetLabel(lower_case ? "lower-case names (case-insensitive match)" : "exact names");
}

BENCHMARK(BM_DateSortSearches)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
