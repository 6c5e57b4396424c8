// The file selector on a folder of 500 tile sets: the scan with the set
// names, then the name sort and the date-time sort from the same shuffled
// order. The date-time sort looks each entry's file up by name once per
// comparison (124,750 searches); it should cost at most three times the
// name sort, which BM_DateToNameRatio measures in one run. The folder is the
// current directory and the path empty, as in the viewer's first dialog.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dospc/graphics/graphics.h"
#include "dospc/machine/machine.h"
#include "tests/support/headless.h"
#include "tests/support/scratch.h"
#include "toolkit/core/graphics.h"
#include "toolkit/filesel/filelist.h"
#include "toolkit/filesel/sort.h"

namespace {

constexpr int kFiles = 500;

class SetFolder {
   public:
    SetFolder() : dir_("fsbench"), path_(dir_.Folder()) {
        std::mt19937 random(12345);
        for (int i = 0; i < kFiles; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "V%03d.TIS", i);
            char setName[41] = {};
            std::snprintf(setName, sizeof setName, "Sample set number %d of the bench", i);
            const std::string full = path_ + name;
            if (std::FILE* file = std::fopen(full.c_str(), "wb")) {
                std::fwrite(setName, 1, 40, file);
                std::fclose(file);
            }
            // Stamps spread over a year, some of them equal.
            timespec times[2]{};
            times[0].tv_sec = 1'500'000'000 + static_cast<time_t>(random() % 400) * 86400;
            times[1] = times[0];
            utimensat(AT_FDCWD, full.c_str(), times, 0);
        }
        test_support::TimesAnHourBack(path_);
    }

    bool ok() const { return !path_.empty(); }
    const std::string& folder() const { return path_; }
    // The folder is the current directory while the bench runs.
    const char* path() const { return ""; }
    const char* pattern() const { return "*.tis"; }

   private:
    test_support::ScratchDir dir_;
    std::string path_;
};

// A headless screen for the stand-by box, and the scanned list in one
// shuffled order that every sort starts from.
class Bench {
   public:
    Bench() {
        if (!folder_.ok()) return;
        std::filesystem::current_path(folder_.folder());
        test_support::PowerOnHeadless({}, "filesel_bench");
        toolkit::GM_open();
        int16_t status = 0;
        toolkit::ScanFileList(folder_.pattern(), &list_, &status);
        if (status != 0 || list_.count != kFiles) return;
        toolkit::ReadSetNames(folder_.path(), &list_);
        for (int16_t i = 1; i <= list_.count; ++i)
            shuffled_.emplace_back(list_.text[i], list_.name[i]);
        std::shuffle(shuffled_.begin(), shuffled_.end(), std::mt19937(54321));
        ready_ = true;
    }
    ~Bench() {
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    bool ready() const { return ready_; }
    const SetFolder& folder() const { return folder_; }
    toolkit::FileList* list() { return &list_; }
    void Shuffle() {
        for (int16_t i = 1; i <= list_.count; ++i) {
            std::memcpy(list_.text[i], shuffled_[i - 1].first.c_str(),
                        shuffled_[i - 1].first.size() + 1);
            list_.name[i] = shuffled_[i - 1].second;
        }
    }

   private:
    SetFolder folder_;
    toolkit::FileList list_;
    std::vector<std::pair<std::string, char*>> shuffled_;
    bool ready_ = false;
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void BM_ScanAndSetNames(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready()) {
        state.SkipWithError("no folder of sets");
        return;
    }
    toolkit::FileList list;
    for (auto _ : state) {
        int16_t status = 0;
        toolkit::ScanFileList(bench.folder().pattern(), &list, &status);
        toolkit::ReadSetNames(bench.folder().path(), &list);
        benchmark::DoNotOptimize(list.text[kFiles][0]);
        toolkit::FreeFileList(&list);
    }
}

void BM_SortByName(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready()) {
        state.SkipWithError("no folder of sets");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bench.Shuffle();
        state.ResumeTiming();
        toolkit::SortByName(bench.list(), 1);
    }
}

void BM_SortByDateTime(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready()) {
        state.SkipWithError("no folder of sets");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bench.Shuffle();
        state.ResumeTiming();
        toolkit::SortByDateTime(bench.list(), bench.folder().path(), 1);
    }
}

// Both sorts in each iteration, alternately, so that the machine's drifting
// speed touches both alike; the counters give their medians' ratio.
void BM_DateToNameRatio(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready()) {
        state.SkipWithError("no folder of sets");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> name_ms;
    std::vector<double> date_ms;
    for (auto _ : state) {
        bench.Shuffle();
        auto start = Clock::now();
        toolkit::SortByName(bench.list(), 1);
        name_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        bench.Shuffle();
        start = Clock::now();
        toolkit::SortByDateTime(bench.list(), bench.folder().path(), 1);
        date_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double name = median(name_ms);
    const double date = median(date_ms);
    state.counters["name_ms"] = name;
    state.counters["date_ms"] = date;
    state.counters["date_per_name"] = date / name;
}

BENCHMARK(BM_ScanAndSetNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDateTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateToNameRatio)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
