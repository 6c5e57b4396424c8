// Sorting the file list by name and by date and time, and the stand-by box.
#include "toolkit/filesel/sort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "scratch_dir.h"
#include "screen_fixture.h"
#include "toolkit/core/areas.h"
#include "toolkit/filesel/filelist.h"
#include "toolkit/shared/colours.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/status.h"

namespace {

using filesel_test::SameScreen;
using filesel_test::ScratchDir;
using filesel_test::ScreenTest;
using toolkit::FileList;

// One row of a list to be built by hand: the stored file name, which the sorts carry along in
// name[], and the set name that follows it in text[].
struct Entry {
    std::string stored;
    std::string setName;  // empty: the entry shows the name alone
};

// A list as a scan and ReadSetNames would build it, without a directory.
void Fill(FileList* list, const std::vector<Entry>& entries) {
    int16_t status = 0;
    // The list takes its size from the entries before any row is written. A failed ASSERT here
    // leaves Fill alone, not the test that called it, so that test would go on with an unfilled
    // list.
    toolkit::AllocFileList(static_cast<int16_t>(entries.size()), list, &status);
    ASSERT_EQ(status, 0);
    for (int16_t i = 1; i <= list->count; ++i) {
        // The list's rows count from 1 and the vector from 0, so row 1 comes from entries[0].
        const Entry& e = entries[i - 1];
        // Each name gets its own far-heap block with room for the closing zero. These blocks count
        // as far-heap calls, which matters to a test that makes a numbered call fail.
        list->name[i] = static_cast<char*>(dospc::farmalloc(e.stored.size() + 1));
        std::memcpy(list->name[i], e.stored.c_str(), e.stored.size() + 1);
        toolkit::ShownName(e.stored.c_str(), list->text[i], toolkit::kEntryTextMax);
        if (!e.setName.empty()) {
            std::string text = list->text[i] + std::string(toolkit::kSetNameGap) + e.setName;
            // The joined text is cut to kEntryTextMax characters before it is copied back, as the
            // copy adds a closing zero after them and must stay inside the row's text buffer.
            text.resize(std::min<std::size_t>(text.size(), toolkit::kEntryTextMax));
            std::memcpy(list->text[i], text.c_str(), text.size() + 1);
        }
    }
}

// Reads the stored names from row 1 to row count, so a test can compare the whole order at once,
// free of the shown text and its cutting.
std::vector<std::string> Names(const FileList* list) {
    std::vector<std::string> names;
    for (int16_t i = 1; i <= list->count; ++i) names.emplace_back(list->name[i]);
    return names;
}

class SortTest : public ScreenTest {
   protected:
    // Runs after a failed ASSERT as well, so a list left filled is still released, and before the
    // base fixture's own teardown. Tests that free the list themselves reach this with an already
    // freed list, so FreeFileList has to accept a second call.
    void TearDown() override {
        toolkit::FreeFileList(&list_);
        ScreenTest::TearDown();
    }
    FileList list_;
};

// The entries are given in the order they have before the sort. No two of a case may rank as
// equal, as the descending order is checked as the exact reverse of the ascending one.
struct NameSortCase {
    const char* what;
    std::vector<Entry> entries;
    std::vector<std::string> ascending;  // descending is its reverse
};

TEST_F(SortTest, ByNameOnUpperCasedTextThenStoredBytes) {
    // With 49 equal letters in front, the two names first differ at their 50th character, "b"
    // against "a". Their set names are empty, so only the stored names can settle the order.
    const std::string long49(49, 'q');
    const std::vector<NameSortCase> cases = {
        {"full stop before digit", {{"ab1.tis", "X"}, {"ab.tis", "Y"}}, {"ab.tis", "ab1.tis"}},
        {"case never decides",
         {{"b.tis", ""}, {"C.TIS", ""}, {"A.tis", ""}},
         {"A.tis", "b.tis", "C.TIS"}},
        {"the set name counts after the name",
         {{"v02.tis", "Alpha"}, {"v01.tis", "Zulu"}, {"v03.tis", ""}},
         {"v01.tis", "v02.tis", "v03.tis"}},
        {"names cut in the text still differ",
         {{long49 + "b.tis", ""}, {long49 + "a.tis", ""}},
         {long49 + "a.tis", long49 + "b.tis"}},
        // e-acute is C3 A9 stored and 0x82 shown; u-umlaut C3 BC and 0x81.
        {"stored bytes, not glyphs",
         {{"\xC3\xBC.tis", ""}, {"\xC3\xA9.tis", ""}},
         {"\xC3\xA9.tis", "\xC3\xBC.tis"}},
        {"one entry", {{"only.tis", "x"}}, {"only.tis"}},
    };
    for (const NameSortCase& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn();
        Scribble();
        // Taken before the list is filled and sorted, so that the comparison at the end covers the
        // stand-by boxes of both sorts.
        const auto before = filesel_test::Snapshot();
        const int16_t depth = toolkit::SaveDepth;
        Fill(&list_, c.entries);
        toolkit::SortByName(&list_, 1);
        EXPECT_EQ(Names(&list_), c.ascending);
        // The second sort starts from the ascending result, not from the case's own order, so
        // every case of more than one entry has rows to move.
        toolkit::SortByName(&list_, 0);
        EXPECT_EQ(Names(&list_),
                  std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend()));
        // The stand-by box is gone and nothing else was left.
        EXPECT_EQ(toolkit::SaveDepth, depth);
        const auto after = filesel_test::Snapshot();
        EXPECT_TRUE(SameScreen(before, after));
        ExpectShowCountKept();
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
}

TEST_F(SortTest, TicksLocksAndNamesTravelWithTheirTexts) {
    PowerOn();
    Fill(&list_, {{"c.tis", "C set"}, {"a.tis", "A set"}, {"b.tis", "B set"}});
    // Row 1 is ticked and locked, row 3 only ticked. After the sort c.tis is row 3 and b.tis row
    // 2, so a flag that stayed at its row number would show up as a tick on a.tis or a missing
    // lock on c.tis.
    list_.ticked[1] = 1;  // c.tis
    list_.locked[1] = 1;
    list_.ticked[3] = 1;  // b.tis, not locked
    toolkit::SortByName(&list_, 1);
    ASSERT_EQ(Names(&list_), (std::vector<std::string>{"a.tis", "b.tis", "c.tis"}));
    EXPECT_STREQ(list_.text[1], "a.tis      A set");
    EXPECT_STREQ(list_.text[3], "c.tis      C set");
    EXPECT_EQ(list_.ticked[1], 0);
    EXPECT_EQ(list_.ticked[2], 1);
    EXPECT_EQ(list_.locked[2], 0);
    EXPECT_EQ(list_.ticked[3], 1);
    EXPECT_EQ(list_.locked[3], 1);
}

TEST_F(SortTest, StandByBoxThatCouldNotBeSavedTakesNoOtherAreaBack) {
    // Both sorts put up the stand-by box, so each is run with the save refused. The order they
    // produce is not checked here.
    for (const bool byDate : {false, true}) {
        SCOPED_TRACE(byDate ? "date-time sort" : "name sort");
        PowerOn({}, 0);  // saved areas in far memory
        Scribble();
        // An area the sort's caller saved and still holds.
        const int16_t before = toolkit::SaveDepth;
        const toolkit::Rect callers{10, 10, 60, 40};
        // This puts one area on the stack below the sort's. A sort that restored after its own
        // save had failed would take this one off, and the depth would end one lower than noted.
        toolkit::SaveArea(&callers, &toolkit::SaveStatus);
        const int16_t depth = toolkit::SaveDepth;
        ASSERT_EQ(depth, before + 1);
        // The list has to be filled before the failure is armed, since Fill takes far-heap blocks
        // itself and would otherwise use up the refused call.
        Fill(&list_, {{"b.tis", ""}, {"a.tis", ""}});
        // The stand-by box's save is the sort's first far-heap block.
        dospc::FarHeapFailOnCall(1);
        if (byDate) {
            toolkit::SortByDateTime(&list_, "", 1);
        } else {
            toolkit::SortByName(&list_, 1);
        }
        dospc::FarHeapNoFailures();
        EXPECT_EQ(toolkit::SaveDepth, depth);
        ExpectShowCountKept();
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
}

TEST_F(SortTest, StandByBoxCentredWithAtLeastSeventeenColumns) {
    // L is the longer line's length, at least 15. The first case has L = 33, so half is 16 and the
    // width 20 + 35 * 8 = 300. "Hi" falls back to L = 15, so half is 7 and the width 20 + 17 * 8 =
    // 156.
    struct BoxCase {
        const char* message;
        int halfColumns;  // L / 2
        int width;        // 20 + (L + 2) * 8 with 8-pixel characters
    };
    const std::vector<BoxCase> cases = {
        {toolkit::kDateAscendingMessage, 16, 20 + 35 * 8},
        {"Hi", 7, 20 + 17 * 8},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.message);
        PowerOn();
        Scribble();
        // Only the half columns are taken off the centre, while the width has 20 pixels and two
        // columns more. For L = 33 the box thus starts 128 pixels left of the centre and ends 172
        // right of it.
        const int left = toolkit::ScreenCentreX - c.halfColumns * 8;
        const int right = left + c.width;
        const int top = toolkit::ScreenCentreY;
        const int bottom = top + 10 + 2 * 11;
        const auto before = filesel_test::Snapshot();
        const int16_t depth = toolkit::SaveDepth;
        toolkit::ShowStandBy(c.message);
        EXPECT_EQ(toolkit::SaveDepth, depth + 1);
        EXPECT_EQ(dospc::getpixel(left, top), toolkit::FrameColour);
        EXPECT_EQ(dospc::getpixel(right, bottom), toolkit::FrameColour);
        // The right and bottom edges belong to the box, so the first pixel beyond each must still
        // be the scribbled one. The snapshot is stored row by row, 640 pixels each, hence y * 640
        // + x.
        EXPECT_EQ(dospc::getpixel(right + 1, bottom), before[bottom * 640 + right + 1]);
        EXPECT_EQ(dospc::getpixel(left, bottom + 1), before[(bottom + 1) * 640 + left]);
        EXPECT_EQ(dospc::getpixel(left + 2, top + 5), toolkit::WindowColour);
        // Both lines in the heading colour: the message, then "stand by".
        int message = 0;
        int standBy = 0;
        // The rows below the top edge are split into two bands of 11, one for each text line, and
        // the pixels in the heading colour are counted in each.
        for (int x = left; x <= right; ++x) {
            for (int y = top + 1; y <= top + 11; ++y) {
                message += dospc::getpixel(x, y) == static_cast<unsigned>(toolkit::HeadingColour);
            }
            for (int y = top + 12; y <= top + 22; ++y) {
                standBy += dospc::getpixel(x, y) == static_cast<unsigned>(toolkit::HeadingColour);
            }
        }
        // The limit is low because it has to hold for the two letters of "Hi" too; "stand by" has
        // more letters and so a higher one.
        EXPECT_GT(message, 5);
        EXPECT_GT(standBy, 20);
        ExpectShowCountKept();
        // ShowStandBy leaves its saved area on the stack, so whoever calls it must restore that
        // area to take the box off.
        toolkit::RestoreArea(&toolkit::SaveStatus);
        const auto after = filesel_test::Snapshot();
        EXPECT_TRUE(SameScreen(before, after));
        toolkit::GM_close();
    }
}

class DateSortTest : public SortTest {
   protected:
    // Counted in days from kBase the stamps are old 0, a?b 2, mid1 and mid2 4, axb 7 and NEW 9.
    // Each file is stamped after it is added, since creating it sets its time to the present.
    void SetUp() override {
        // Days apart, so DOS's two-second stamps and any time zone keep them apart.
        constexpr std::time_t kDay = 86400;
        constexpr std::time_t kBase = 1'500'000'000;
        dir_.Add("old.tis", "");
        dir_.Stamp("old.tis", kBase);
        dir_.Add("NEW.TIS", "");
        dir_.Stamp("NEW.TIS", kBase + 9 * kDay);
        dir_.Add("mid1.tis", "");
        dir_.Stamp("mid1.tis", kBase + 4 * kDay);
        dir_.Add("mid2.tis", "");
        dir_.Stamp("mid2.tis", kBase + 4 * kDay);
        // A wildcard in a stored name must not find its neighbour's stamp.
        dir_.Add("a?b.tis", "");
        // Read as a pattern, this name also fits axb.tis. With that file's day 7 instead of its
        // own day 2, it would sort behind mid1 and mid2.
        dir_.Stamp("a?b.tis", kBase + 2 * kDay);
        dir_.Add("axb.tis", "");
        dir_.Stamp("axb.tis", kBase + 7 * kDay);
    }
    // The scan always covers dir_; the path given serves only to read the set names of the files
    // found.
    void Scan(const std::string& path) {
        int16_t status = 0;
        toolkit::ScanFileList((dir_.Folder() + "*.tis").c_str(), &list_, &status);
        ASSERT_EQ(status, 0);
        toolkit::ReadSetNames(path.c_str(), &list_);
    }
    ScratchDir dir_;
};

TEST_F(DateSortTest, AscendingAndDescendingWithEqualTimesKeptApart) {
    PowerOn();
    Scan(dir_.Folder());
    // The scan's order is by stored bytes: "N" comes before the small letters and "?" before "x".
    // The exchanges traced below depend on this start.
    ASSERT_EQ(Names(&list_), (std::vector<std::string>{"NEW.TIS", "a?b.tis", "axb.tis", "mid1.tis",
                                                       "mid2.tis", "old.tis"}));
    toolkit::SortByDateTime(&list_, dir_.Folder().c_str(), 1);
    // Place 3 holds axb.tis until the inner pass, going from the end, meets
    // mid2.tis, older, and exchanges the two; mid1.tis, of the same stamp as
    // mid2.tis, is never exchanged with it and stays behind.
    EXPECT_EQ(Names(&list_), (std::vector<std::string>{"old.tis", "a?b.tis", "mid2.tis", "mid1.tis",
                                                       "axb.tis", "NEW.TIS"}));

    // The path with a trailing blank, as the dialog may hold it.
    toolkit::SortByDateTime(&list_, (dir_.Folder() + " ").c_str(), 0);
    // Starting from the ascending order, NEW changes places with old, then axb with a?b. The equal
    // pair stays mid2, mid1, so this is not the exact reverse of the list above.
    EXPECT_EQ(Names(&list_), (std::vector<std::string>{"NEW.TIS", "axb.tis", "mid2.tis", "mid1.tis",
                                                       "a?b.tis", "old.tis"}));
    ExpectShowCountKept();
}

TEST_F(SortTest, TwoFilesOfOneTimeStampAreNeverExchanged) {
    ScratchDir dir;
    for (const char* name : {"mid1.tis", "mid2.tis"}) {
        dir.Add(name, "");
        dir.Stamp(name, 1'500'000'000);
    }
    // Each direction scans again, so both start from mid1, mid2. A comparison that also exchanged
    // on equal stamps would turn the pair round in either direction.
    for (const uint8_t ascending : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        PowerOn();
        int16_t status = 0;
        toolkit::ScanFileList((dir.Folder() + "*.tis").c_str(), &list_, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(Names(&list_), (std::vector<std::string>{"mid1.tis", "mid2.tis"}));
        toolkit::SortByDateTime(&list_, dir.Folder().c_str(), ascending);
        EXPECT_EQ(Names(&list_), (std::vector<std::string>{"mid1.tis", "mid2.tis"}));
        toolkit::FreeFileList(&list_);
        toolkit::GM_close();
    }
}

TEST_F(DateSortTest, AFileGoneSinceTheScanSortsAsTheOldest) {
    PowerOn();
    Scan(dir_.Folder());
    // Removed after the scan, the file keeps its row but has no stamp to be found. NEW.TIS is the
    // newest, so its place at the front cannot come from the stamp it had.
    ASSERT_EQ(std::remove((dir_.Folder() + "NEW.TIS").c_str()), 0);
    toolkit::SortByDateTime(&list_, dir_.Folder().c_str(), 1);
    const std::vector<std::string> names = Names(&list_);
    // An ASSERT, as the two lines after it index into the vector.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], "NEW.TIS");
    EXPECT_EQ(names[1], "old.tis");
}

}  // namespace
