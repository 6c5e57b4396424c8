// Exchange sorts of the file list: position s ends up holding the least (or
// greatest) of entries s to n. Not stable; equal keys are never exchanged.
#include "toolkit/filesel/sort.h"

#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include "dospc/dos/dos.h"
#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/mouse/mouse.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"
#include "toolkit/widgets/textbox.h"

namespace toolkit {

namespace {

// The shortest message still gets a box this many columns wide, plus two.
constexpr int kLeastMessageColumns = 15;

void ExchangeEntries(FileList* list, int16_t s, int16_t d) {
    char held[kEntryTextSize];
    std::memcpy(held, list->text[s], kEntryTextSize);
    std::memcpy(list->text[s], list->text[d], kEntryTextSize);
    std::memcpy(list->text[d], held, kEntryTextSize);
    std::swap(list->ticked[s], list->ticked[d]);
    std::swap(list->locked[s], list->locked[d]);
    std::swap(list->name[s], list->name[d]);
}

// The name sort's key of an entry, upper-cased: its stored name, then what
// its text shows after the name. For a name of plain ASCII that fits the
// text this is the whole text; otherwise the stored bytes decide, so long
// names that share their first 49 characters still differ.
struct NameKey {
    const unsigned char* name;
    const unsigned char* rest;
};

NameKey KeyOf(const FileList* list, int16_t i) {
    static const unsigned char kEmpty[] = "";
    const char* name = list->name[i] != nullptr ? list->name[i] : "";
    const char* text = list->text[i];
    const std::size_t shown = static_cast<std::size_t>(ShownNameLength(name));
    const std::size_t length = std::strlen(text);
    return {reinterpret_cast<const unsigned char*>(name),
            shown < length ? reinterpret_cast<const unsigned char*>(text + shown) : kEmpty};
}

// strcmp of the two keys after toupper on every byte.
int CompareKeys(NameKey a, NameKey b) {
    const unsigned char* pa = *a.name != 0 ? a.name : a.rest;
    const unsigned char* pb = *b.name != 0 ? b.name : b.rest;
    bool aInName = *a.name != 0;
    bool bInName = *b.name != 0;
    for (;;) {
        const int ca = std::toupper(*pa);
        const int cb = std::toupper(*pb);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
        ++pa;
        ++pb;
        if (aInName && *pa == 0) {
            aInName = false;
            pa = a.rest;
        }
        if (bInName && *pb == 0) {
            bInName = false;
            pb = b.rest;
        }
    }
}

struct DateKey {
    uint16_t date = 0;
    uint16_t time = 0;
};

bool Later(DateKey a, DateKey b) {
    return a.date > b.date || (a.date == b.date && a.time > b.time);
}

// One directory search for the entry's own file. A stored name holding
// wildcard characters matches others too, so the search walks on to the
// exact name. A file that is gone sorts as the oldest.
DateKey FetchKey(const FileList* list, int16_t i, const std::string& path, std::string* full) {
    const char* name = list->name[i] != nullptr ? list->name[i] : "";
    full->assign(path);
    full->append(name);
    // Only the search field needs a value before findfirst; clearing the
    // whole record would cost as much as the search itself.
    dospc::ffblk block;
    block.ff_search = 0;
    for (int found = dospc::findfirst(full->c_str(), &block, dospc::FA_NORMAL); found == 0;
         found = dospc::findnext(&block)) {
        if (std::strcmp(block.ff_name, name) == 0) return {block.ff_fdate, block.ff_ftime};
    }
    return {};
}

// The stand-by box's area, when its save worked; an area below it belongs
// to someone else.
void TakeBackStandBy(int16_t depth) {
    if (SaveDepth > depth) RestoreArea(&SaveStatus);
}

}  // namespace

void ShowStandBy(const char* message) {
    HideMouse();
    int l = static_cast<int>(std::strlen(message));
    if (l < kLeastMessageColumns) l = kLeastMessageColumns;
    dospc::moveto(ScreenCentreX - (l / 2) * CharWidth, ScreenCentreY);
    Rect r;
    TextBox(2, Narrow(l + 2), 10, 10, -1, -1, true, &r, &SaveStatus);
    TextLine(message, &r, 3, &SaveStatus);
    dospc::moveto(r.left, r.top + 2 * LineHeight);
    TextLine(kStandByText, &r, 3, &SaveStatus);
    ShowMouse();
}

void SortByName(FileList* list, uint8_t ascending) {
    const int16_t depth = SaveDepth;
    ShowStandBy(ascending ? kNameAscendingMessage : kNameDescendingMessage);
    const int16_t n = list->count;
    for (int16_t s = 1; s <= n - 1; ++s) {
        for (int16_t d = n; d >= s + 1; --d) {
            const int order = CompareKeys(KeyOf(list, s), KeyOf(list, d));
            if (ascending ? order > 0 : order < 0) ExchangeEntries(list, s, d);
        }
    }
    TakeBackStandBy(depth);
}

void SortByDateTime(FileList* list, const char* path, uint8_t ascending) {
    const int16_t depth = SaveDepth;
    ShowStandBy(ascending ? kDateAscendingMessage : kDateDescendingMessage);
    const std::string prefix = TrimmedPath(path);
    std::string full;
    const int16_t n = list->count;
    for (int16_t s = 1; s <= n - 1; ++s) {
        DateKey ks = FetchKey(list, s, prefix, &full);
        for (int16_t d = n; d >= s + 1; --d) {
            const DateKey kd = FetchKey(list, d, prefix, &full);
            if (ascending ? Later(ks, kd) : Later(kd, ks)) {
                ExchangeEntries(list, s, d);
                ks = FetchKey(list, s, prefix, &full);
            }
        }
    }
    TakeBackStandBy(depth);
}

}  // namespace toolkit
