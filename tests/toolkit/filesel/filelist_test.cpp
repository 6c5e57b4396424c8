// Directory scan, set names, filter and release of the file list.
#include "toolkit/filesel/filelist.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "dospc/dos/dos.h"
#include "scratch_dir.h"

namespace {

using filesel_test::ScratchDir;
using toolkit::FileList;

// Owns a list for one test and releases its entries however the test ends, also when an ASSERT
// returns early. The destructor body runs before the unique_ptr deletes the list, so FreeFileList
// still has it to work on; a list already freed may pass through again. Failures ordered with
// FarHeapFailOnCall are withdrawn here too, or they could reach the next test.
struct ListGuard {
    std::unique_ptr<FileList> list = std::make_unique<FileList>();
    ~ListGuard() {
        toolkit::FreeFileList(list.get());
        dospc::FarHeapNoFailures();
    }
    FileList* operator->() { return list.get(); }
    FileList* get() { return list.get(); }
};

// Stored name -> entry text, after a scan of pattern and the set names.
std::map<std::string, std::string> ScanTexts(const std::string& path, const std::string& spec,
                                             FileList* list) {
    // 99 is neither of the two results, 0 and -1, so a status left unwritten is noticed.
    int16_t status = 99;
    // Plain concatenation, so `path` must end in a slash. The scan has to come first: ReadSetNames
    // works on the names that it listed.
    toolkit::ScanFileList((path + spec).c_str(), list, &status);
    EXPECT_EQ(status, 0);
    toolkit::ReadSetNames(path.c_str(), list);
    std::map<std::string, std::string> texts;
    // Entries are numbered from 1. Keying by stored name frees the callers from directory order.
    for (int16_t i = 1; i <= list->count; ++i) texts[list->name[i]] = list->text[i];
    return texts;
}

struct EntryCase {
    const char* what;
    std::string stored;
    std::string content;
    std::string text;
};

const std::string k40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";

TEST(FileListEntry, TextIsLowerNameSixBlanksAndSetNameCutAt49) {
    // Two limits act on the text: at most 35 bytes of the set name are used, and the whole is cut
    // at 49. With a 7-character name, 7 + 6 + 35 = 48 and the first limit decides; with 12
    // characters, 12 + 6 + 31 = 49 and the second does. Lower case applies to ASCII letters only:
    // the capital A with dots stays glyph 8Eh.
    const std::vector<EntryCase> cases = {
        {"tile set", "V01.TIS", std::string("Dragons of the East") + std::string(21, '\0'),
         "v01.tis      Dragons of the East"},
        {"12-character name, 40-character set name", "ABCDEFGH.TIS", k40,
         "abcdefgh.tis      " + k40.substr(0, 31)},
        {"7-character name shows 35 of 40", "V02.TIS", k40, "v02.tis      " + k40.substr(0, 35)},
        {"zero bytes add nothing", "V03.TIS", std::string("A\0B\0\0C", 6) + std::string(40, '\0'),
         "v03.tis      ABC"},
        {"file shorter than 35 bytes", "short.tis", "Hi", "short.tis      Hi"},
        {"empty file", "empty.tis", "", "empty.tis      "},
        {"blanks in the name", "My Tiles.TIS", "Set", "my tiles.tis      Set"},
        {"name longer than 49 shows its first 49", std::string(60, 'Q') + ".tis", "Set",
         std::string(49, 'q')},
        {"glyph of code page 437", "\xC3\x84pfel.tis", "Set",
         "\x8E"
         "pfel.tis      Set"},
        {"no glyph gives ?", "\xE6\xBC\xA2.tis", "Set", "?.tis      Set"},
        {"broken UTF-8 byte gives ?", "x\xFFy.tis", "Set", "x?y.tis      Set"},
        {"set-name bytes kept as stored", "hi.tis", "\x8E\xE1!", "hi.tis      \x8E\xE1!"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.Add(c.stored, c.content);
        ListGuard list;
        const auto texts = ScanTexts(dir.Folder(), "*.tis", list.get());
        ASSERT_EQ(texts.size(), 1u);
        // The list keeps the stored bytes apart from the shown text, so the right file can still
        // be named when its text has a ? or is cut.
        EXPECT_EQ(texts.begin()->first, c.stored);
        EXPECT_EQ(texts.begin()->second, c.text);
        EXPECT_LE(texts.begin()->second.size(), 49u);
        EXPECT_EQ(toolkit::EntryFileName(dir.Folder().c_str(), list.get(), 1), dir / c.stored);
    }
}

TEST(FileListScan, NamesDifferingOnlyInCaseKeepTheirOwnFiles) {
    ScratchDir dir;
    // Both files show the same v01.tis, so only the stored names tell them apart. The test needs a
    // file system that distinguishes case, or the second file would replace the first.
    dir.AddSet("V01.TIS", "Upper");
    dir.AddSet("v01.tis", "Lower");
    ListGuard list;
    const auto texts = ScanTexts(dir.Folder(), "*.tis", list.get());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.at("V01.TIS"), "v01.tis      Upper");
    EXPECT_EQ(texts.at("v01.tis"), "v01.tis      Lower");
}

TEST(FileListScan, PathWithOneTrailingBlankAndPathWithBlanks) {
    ScratchDir dir;
    const std::string inner = dir / "my tiles/";
    ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
    dir.AddSet("my tiles/V01.TIS", "Inner");
    ListGuard list;
    int16_t status = 99;
    toolkit::ScanFileList((inner + "*.tis").c_str(), list.get(), &status);
    ASSERT_EQ(status, 0);
    // One blank after the slash is dropped from the path, while the blank inside the folder name
    // stays.
    toolkit::ReadSetNames((inner + " ").c_str(), list.get());
    ASSERT_EQ(list->count, 1);
    EXPECT_STREQ(list->text[1], "v01.tis      Inner");
    EXPECT_EQ(toolkit::EntryFileName((inner + " ").c_str(), list.get(), 1), inner + "V01.TIS");
}

TEST(FileListScan, OnlyOrdinaryMatchingFilesInDirectoryOrder) {
    ScratchDir dir;
    dir.AddSet("B.TIS", "b");
    dir.AddSet("a.tis", "a");
    dir.AddSet("c.txt", "c");
    ASSERT_EQ(mkdir((dir / "d.tis").c_str(), 0700), 0);
    ListGuard list;
    int16_t status = 99;
    const std::string pattern = dir / "*.tis";
    toolkit::ScanFileList(pattern.c_str(), list.get(), &status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> expected;
    dospc::ffblk block{};
    // The order is whatever findfirst and findnext give, so the expected one is collected with the
    // same calls instead of being written down.
    for (int f = dospc::findfirst(pattern.c_str(), &block, 0); f == 0;
         f = dospc::findnext(&block)) {
        expected.push_back(block.ff_name);
    }
    ASSERT_EQ(list->count, 2);
    ASSERT_EQ(expected.size(), 2u);
    for (int16_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(list->name[i], expected[i - 1]);
        EXPECT_EQ(list->ticked[i], 0);
        EXPECT_EQ(list->locked[i], 0);
    }
    EXPECT_EQ(list->top, 1);
    EXPECT_EQ(list->rows, 0);
}

TEST(FileListScan, NoMatchLeavesTheListAsItWas) {
    ScratchDir dir;
    dir.AddSet("a.tis", "a");
    ListGuard list;
    ScanTexts(dir.Folder(), "*.tis", list.get());
    ASSERT_EQ(list->count, 1);
    int16_t status = 99;
    toolkit::ScanFileList((dir / "*.pcx").c_str(), list.get(), &status);
    // A scan without a match reports -1 but keeps the earlier entries, unlike one that runs out of
    // memory, which leaves the list empty.
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(toolkit::AnyFileMatches((dir / "*.pcx").c_str()));
    EXPECT_TRUE(toolkit::AnyFileMatches((dir / "*.tis").c_str()));
    EXPECT_FALSE(toolkit::AnyFileMatches((dir / "sub*.tis").c_str()));
    ASSERT_EQ(list->count, 1);
    EXPECT_STREQ(list->text[1], "a.tis      a");
}

void AddNumbered(const ScratchDir& dir, int n) {
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "T%03d.TIS", i);
        dir.Add(name, "");
    }
}

TEST(FileListScan, FiveHundredFilesListedFiveHundredAndOneNot) {
    ScratchDir dir;
    AddNumbered(dir, 500);
    ListGuard list;
    int16_t status = 99;
    toolkit::ScanFileList((dir / "*.tis").c_str(), list.get(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(list->count, 500);
    // The entry has only the name: the six blanks and the set name come with ReadSetNames, which
    // is not called here.
    EXPECT_STREQ(list->text[500], "t499.tis");
    // After this the count is 0, so the 0 expected below means that none of the 501 files is
    // listed, not that the list is cut at 500.
    toolkit::FreeFileList(list.get());

    dir.Add("T500.TIS", "");
    status = 99;
    toolkit::ScanFileList((dir / "*.tis").c_str(), list.get(), &status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(list->count, 0);
}

TEST(FileListScan, MemoryRunningOutLeavesAnEmptyList) {
    ScratchDir dir;
    AddNumbered(dir, 5);
    // Calls 1 to 5 take the texts, 6 to 10 the names.
    for (unsigned long failing : {1ul, 3ul, 5ul, 6ul, 10ul}) {
        SCOPED_TRACE(failing);
        ListGuard list;
        dospc::FarHeapFailOnCall(failing);
        int16_t status = 99;
        toolkit::ScanFileList((dir / "*.tis").c_str(), list.get(), &status);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(list->count, 0);
        for (int i = 1; i <= 5; ++i) {
            // Each pointer must be null again, also for entries allocated before the failure: with
            // call 6 failing, all five texts had been taken. A pointer left behind could be
            // released a second time by a later FreeFileList.
            EXPECT_EQ(list->text[i], nullptr);
            EXPECT_EQ(list->name[i], nullptr);
        }
    }
}

TEST(FileListAlloc, LimitsAndEmptyEntries) {
    ListGuard list;
    int16_t status = 99;
    // A mark that a refused request must leave alone: 501 entries are rejected before the list is
    // reset.
    list->top = 7;
    toolkit::AllocFileList(501, list.get(), &status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(list->top, 7);
    EXPECT_EQ(list->count, 0);
    list->ticked[3] = 1;
    list->locked[3] = 1;
    toolkit::AllocFileList(500, list.get(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(list->count, 500);
    EXPECT_EQ(list->top, 1);
    EXPECT_EQ(list->ticked[3], 0);
    EXPECT_EQ(list->locked[3], 0);
    EXPECT_STREQ(list->text[500], "");
    toolkit::FreeFileList(list.get());
    EXPECT_EQ(list->count, 0);
    toolkit::FreeFileList(list.get());  // releases nothing a second time
    EXPECT_EQ(list->count, 0);
}

// A listed file spoiled between the scan and the reading of set names shows
// its name only; the other file keeps its set name. A pipe is never opened
// (a read would wait for a writer that never comes), nor listed.
struct SpoilCase {
    const char* name;
    bool (*spoil)(const std::string& path);
    bool needs_unprivileged;  // root reads every file: read as "nobody" then
};

// GoogleTest finds this by its name and argument type and prints it for the parameter, instead of
// the raw bytes of the structure.
void PrintTo(const SpoilCase& c, std::ostream* os) {
    *os << c.name;
}

class FileListSpoiled : public ::testing::TestWithParam<SpoilCase> {};

// Stored name -> entry text after ReadSetNames. With `unprivileged` and this
// process root, who reads every file, the reading is done by a child process
// that has dropped to the user "nobody" inside the folder (entered before,
// so that folders above it need not be open to that user) and sends the
// texts back through a pipe.
std::map<std::string, std::string> SetNamesRead(const ScratchDir& dir, FileList* list,
                                                bool unprivileged) {
    std::map<std::string, std::string> texts;
    // Without root rights a file of mode 0 is refused to its owner as well, so the reading can be
    // done in this process.
    if (!unprivileged || geteuid() != 0) {
        toolkit::ReadSetNames(dir.Folder().c_str(), list);
        for (int16_t i = 1; i <= list->count; ++i) texts[list->name[i]] = list->text[i];
        return texts;
    }
    // Others may enter the folder but not list it, which is enough, because ReadSetNames works
    // from names that the list already holds.
    chmod(dir.path().c_str(), 0711);
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The groups must be given up while the process is still root; after setuid it may no
        // longer change them. The exit codes tell the steps apart: 2 for a failure here, 3 for an
        // incomplete write.
        if (chdir(dir.path().c_str()) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
            setuid(65534) != 0) {
            // _exit leaves without running exit handlers or flushing the stdio buffers copied by
            // fork, which could print the parent's pending output twice.
            _exit(2);
        }
        // The child changes only its own copy of the list, so the results have to travel back as
        // text, one line for the name and one for the entry.
        toolkit::ReadSetNames("./", list);
        std::string out;
        for (int16_t i = 1; i <= list->count; ++i) {
            out += std::string(list->name[i]) + '\n' + list->text[i] + '\n';
        }
        const bool sent = write(channel[1], out.data(), out.size()) ==
                          static_cast<ssize_t>(out.size());
        _exit(sent ? 0 : 3);
    }
    // The parent must close its writing end, or the read below would never see the end of the
    // data.
    close(channel[1]);
    std::string in;
    char buffer[512];
    // Read to the end before waiting for the child, since a child blocked on a full pipe would
    // never exit.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) in.append(buffer, got);
    close(channel[0]);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::istringstream lines(in);
    for (std::string name, text; std::getline(lines, name) && std::getline(lines, text);) {
        texts[name] = text;
    }
    return texts;
}

TEST_P(FileListSpoiled, ListedFileShowsItsNameOnly) {
    const SpoilCase& c = GetParam();
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.tis").c_str(), 0600), 0);
    dir.AddSet("a.tis", "Spoiled");
    dir.AddSet("b.tis", "Kept");
    ListGuard list;
    int16_t status = 99;
    toolkit::ScanFileList((dir / "*.tis").c_str(), list.get(), &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(list->count, 2) << "the pipe is not listed";
    ASSERT_TRUE(c.spoil(dir / "a.tis")) << c.name;
    std::map<std::string, std::string> texts = SetNamesRead(dir, list.get(), c.needs_unprivileged);
    ASSERT_EQ(texts.size(), 2u) << c.name;
    // No six blanks here, unlike for an empty file, which can be opened and gives the name
    // followed by the blanks.
    EXPECT_EQ(texts.at("a.tis"), "a.tis") << c.name;
    EXPECT_EQ(texts.at("b.tis"), "b.tis      Kept") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Spoils, FileListSpoiled,
    ::testing::Values(
        SpoilCase{"Gone", [](const std::string& path) { return std::remove(path.c_str()) == 0; },
                  false},
        SpoilCase{"PipeInItsPlace",
                  [](const std::string& path) {
                      return std::remove(path.c_str()) == 0 && mkfifo(path.c_str(), 0600) == 0;
                  },
                  false},
        SpoilCase{"Unreadable", [](const std::string& path) { return chmod(path.c_str(), 0) == 0; },
                  true}),
    [](const ::testing::TestParamInfo<SpoilCase>& info) { return info.param.name; });

struct FilterCase {
    const char* filter;
    std::vector<uint8_t> ticked;  // v01.tis, v02.tis, v10.tis, "ab" (a text without set name)
};

TEST(FileListFilter, PrefixPatternIgnoringCase) {
    // Matching starts at the first character and needs no more once the filter or the text ends.
    // V?1 ticks v01.tis because 0 meets the ?, but not v02.tis, where 2 meets 1, nor v10.tis,
    // where 0 meets 1; b does not find the b in ab. Blanks and set name are part of the compared
    // text.
    const std::vector<FilterCase> cases = {
        {"V0?", {1, 1, 0, 0}},
        {"?", {1, 1, 1, 1}},
        {"v10.TIS", {0, 0, 1, 0}},
        {"V01.TIS      DRAG", {1, 0, 0, 0}},
        {"v01.tis      Dragons of the East and more", {1, 0, 0, 0}},
        {"ab", {0, 0, 0, 1}},
        {"abc", {0, 0, 0, 1}},  // the whole text is a prefix of the filter
        {"a?c", {0, 0, 0, 1}},  // '?' matches the text's end
        {"b", {0, 0, 0, 0}},
        {"V?1", {1, 0, 0, 0}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        ListGuard list;
        int16_t status = 99;
        toolkit::AllocFileList(4, list.get(), &status);
        ASSERT_EQ(status, 0);
        std::snprintf(list->text[1], 50, "v01.tis      Dragons of the East");
        std::snprintf(list->text[2], 50, "v02.tis      Other");
        std::snprintf(list->text[3], 50, "v10.tis      Third");
        std::snprintf(list->text[4], 50, "ab");
        toolkit::ApplyFilter(c.filter, list.get());
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(list->ticked[i], c.ticked[i - 1]) << "entry " << i;
    }
}

TEST(FileListFilter, EntriesThatDoNotMatchKeepTheirTicks) {
    ListGuard list;
    int16_t status = 99;
    toolkit::AllocFileList(2, list.get(), &status);
    std::snprintf(list->text[1], 50, "a.tis");
    std::snprintf(list->text[2], 50, "b.tis");
    list->ticked[2] = 1;
    // ApplyFilter adds ticks and leaves those already set, so filters applied one after another
    // add up.
    toolkit::ApplyFilter("a", list.get());
    EXPECT_EQ(list->ticked[1], 1);
    EXPECT_EQ(list->ticked[2], 1);
}

TEST(ShownText, GlyphsBothWays) {
    struct Case {
        const char* name;
        std::string stored;
        std::string shown;
        bool roundTrip;  // StoredText(shown) gives stored back
    };
    const Case cases[] = {
        {"ASCII as itself, case kept", "Sets/V01.TIS", "Sets/V01.TIS", true},
        {"UTF-8 letters as their glyphs", "caf\xc3\xa9 \xc3\x9c", "caf\x82 \x9a", true},
        {"the first glyph past ASCII, C with cedilla (0x80)", "\xc3\x87", "\x80", true},
        {"a box-drawing character in three bytes", "\xe2\x95\x94", "\xc9", true},
        {"a character without a glyph", "\xe2\x82\xac", "?", false},
        {"a byte that is not UTF-8", "a\xe9", "a?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolkit::ShownText(c.stored), c.shown);
        // A ? does not tell which character it replaced, so the way back is tested only where
        // nothing was lost.
        if (c.roundTrip) {
            EXPECT_EQ(toolkit::StoredText(c.shown), c.stored);
        }
    }
}

}  // namespace
