// Directory scan and file list.
#include "toolkit/filesel/filelist.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "dospc/bios/cp437.h"
#include "dospc/dos/dos.h"
#include "files/file_handle.h"
#include "toolkit/shared/narrow.h"

namespace toolkit {

namespace {

// Stands in for bytes that are not UTF-8 and for characters code page 437 lacks, so each decoded
// character still yields one glyph.
constexpr unsigned char kNoGlyph = '?';

// The glyph byte of the character at s (n bytes left), moving s past it.
unsigned char NextGlyph(const unsigned char** s, std::size_t n, bool lower) {
    int length = 1;
    const char32_t c = dospc::DecodeUtf8(*s, n, &length);
    *s += length;
    // Only ASCII is lower-cased; other characters keep their case.
    if (c < 0x80) {
        return static_cast<unsigned char>(lower ? std::tolower(static_cast<int>(c)) : c);
    }
    if (c == dospc::kNotUtf8) return kNoGlyph;
    const uint8_t byte = dospc::Cp437ByteFor(c);
    return byte != 0 ? byte : kNoGlyph;
}

// Appends c to the text in buf (a kEntryTextSize buffer), never past its
// 49th character.
void AppendChar(char* buf, char c) {
    const std::size_t length = std::strlen(buf);
    // At length 48 the character goes to index 48 and the zero to 49, the buffer's last byte; at
    // 49 nothing more fits.
    if (length >= static_cast<std::size_t>(kEntryTextMax)) return;
    buf[length] = c;
    buf[length + 1] = '\0';
}

// The copy belongs to the list entry and is released by FreeFileList. Null means memory ran out.
char* CopyOfName(const char* name) {
    const std::size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(dospc::farmalloc(size));
    if (copy != nullptr) std::memcpy(copy, name, size);
    return copy;
}

}  // namespace

void ShownName(const char* stored, char* out, int max) {
    const auto* s = reinterpret_cast<const unsigned char*>(stored);
    const unsigned char* end = s + std::strlen(stored);
    int written = 0;
    // The limit counts glyphs, not stored bytes, and out needs room for max + 1 bytes because of
    // the closing zero.
    while (s < end && written < max) {
        out[written++] = static_cast<char>(NextGlyph(&s, static_cast<std::size_t>(end - s), true));
    }
    out[written] = '\0';
}

int ShownNameLength(const char* stored) {
    const auto* s = reinterpret_cast<const unsigned char*>(stored);
    const unsigned char* end = s + std::strlen(stored);
    int count = 0;
    while (s < end) {
        // Lower-casing is left off because it cannot change the count.
        NextGlyph(&s, static_cast<std::size_t>(end - s), false);
        ++count;
    }
    return count;
}

std::string ShownText(std::string_view stored) {
    const auto* s = reinterpret_cast<const unsigned char*>(stored.data());
    const unsigned char* end = s + stored.size();
    std::string shown;
    while (s < end) {
        shown += static_cast<char>(NextGlyph(&s, static_cast<std::size_t>(end - s), false));
    }
    return shown;
}

std::string StoredText(std::string_view shown) {
    std::string stored;
    for (const char byte : shown) {
        const char32_t c = dospc::kCp437ToUnicode[static_cast<unsigned char>(byte)];
        const auto b = static_cast<unsigned char>(byte);
        // The byte is tested, not its table value, so control codes pass through unchanged
        // whatever the table holds for them.
        if (b < 0x80) {
            stored += byte;
        } else if (c < 0x800) {
            // Two-byte form: 82h is U+00E9 and becomes C3h A9h.
            stored += static_cast<char>(0xC0 | (c >> 6));
            stored += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three-byte form: C4h is U+2500 and becomes E2h 94h 80h. Code page 437 has no
            // character that needs four bytes.
            stored += static_cast<char>(0xE0 | (c >> 12));
            stored += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            stored += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return stored;
}

std::string TrimmedPath(const char* path) {
    std::string trimmed = path != nullptr ? path : "";
    // Just one blank goes, so a path ending in two keeps the first.
    if (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    return trimmed;
}

std::string EntryFileName(const char* path, const FileList* list, int16_t i) {
    std::string full = TrimmedPath(path);
    // No separator is added, so path must already end in one. An entry number out of range, or an
    // entry without a name, gives the path alone.
    if (i >= 1 && i <= list->count && list->name[i] != nullptr) full += list->name[i];
    return full;
}

bool AnyFileMatches(const char* pattern) {
    dospc::ffblk block{};
    return dospc::findfirst(pattern, &block, dospc::FA_NORMAL) == 0;
}

void AllocFileList(int16_t n, FileList* list, int16_t* status) {
    *status = 0;
    // This test precedes the release of the old entries, which is why a refused size leaves the
    // list intact.
    if (n > kMaxFileEntries) {
        *status = -1;
        return;
    }
    // A list still holding entries would lose its buffers.
    FreeFileList(list);
    list->rows = 0;
    list->top = 1;
    for (int16_t i = 1; i <= n; ++i) {
        auto* text = static_cast<char*>(dospc::farmalloc(kEntryTextSize));
        if (text == nullptr) {
            // count covers exactly the buffers taken, so FreeFileList gives
            // them all back and leaves an empty list.
            FreeFileList(list);
            *status = -1;
            return;
        }
        text[0] = '\0';
        list->text[i] = text;
        list->name[i] = nullptr;
        list->ticked[i] = 0;
        list->locked[i] = 0;
        // Raised only once the entry is complete, so a failure on the next one releases exactly
        // what was taken.
        list->count = i;
    }
}

void FreeFileList(FileList* list) {
    for (int16_t i = 1; i <= list->count; ++i) {
        dospc::farfree(list->text[i]);
        dospc::farfree(list->name[i]);
        // Clearing the pointers and the count makes a second call do nothing.
        list->text[i] = nullptr;
        list->name[i] = nullptr;
    }
    list->count = 0;
}

// Searches the directory twice: once to count, so the list can be sized or refused before the old
// one is touched, and once to fill it.
void ScanFileList(const char* pattern, FileList* list, int16_t* status) {
    dospc::ffblk block{};
    int n = 0;
    for (int found = dospc::findfirst(pattern, &block, dospc::FA_NORMAL); found == 0;
         found = dospc::findnext(&block)) {
        // Past the limit the count no longer matters.
        if (++n > kMaxFileEntries) break;
    }
    if (n == 0) {
        *status = -1;
        return;
    }
    AllocFileList(Narrow(n), list, status);
    if (*status != 0) {
        *status = -1;
        return;
    }
    *status = 0;
    int16_t filled = 0;
    // The bound on filled matters when files appear between the searches: there are buffers only
    // for those counted first.
    for (int found = dospc::findfirst(pattern, &block, dospc::FA_NORMAL);
         found == 0 && filled < list->count; found = dospc::findnext(&block)) {
        ++filled;
        // The full name is kept beside the text, which may be cut or altered and could not open
        // the file.
        list->name[filled] = CopyOfName(block.ff_name);
        if (list->name[filled] == nullptr) {
            FreeFileList(list);
            *status = -1;
            return;
        }
        ShownName(block.ff_name, list->text[filled], kEntryTextMax);
    }
    // Files that vanished between the two searches leave no empty entries.
    for (int16_t i = filled + 1; i <= list->count; ++i) {
        dospc::farfree(list->text[i]);
        list->text[i] = nullptr;
    }
    // Lowered only after the surplus texts are released, since FreeFileList looks no further than
    // count.
    list->count = filled;
    if (filled == 0) *status = -1;
}

// Expects the path that prefixed the scan's pattern and the texts as ScanFileList left them; a
// second run would append again.
void ReadSetNames(const char* path, FileList* list) {
    for (int16_t i = 1; i <= list->count; ++i) {
        const std::string full = EntryFileName(path, list, i);
        const files::FileHandle file(dospc::fopen(full.c_str(), "rb"));
        if (!file) continue;
        char* text = list->text[i];
        for (const char gap : std::string_view(kSetNameGap)) AppendChar(text, gap);
        for (int k = 0; k < kSetNameBytes; ++k) {
            // Kept as an int so that a byte of FFh is not mistaken for the end of the file.
            const int byte = std::getc(file.get());
            if (byte == EOF) break;
            // Zero bytes are skipped but still use up the 35 reads. After a 12-character name and
            // the 6 blanks, 31 places remain, so the text may fill first.
            if (byte != 0) AppendChar(text, static_cast<char>(byte));
        }
    }
}

// Ticks are added and never cleared here, so several filters in turn build up one selection. An
// empty filter ticks every entry.
void ApplyFilter(const char* filter, FileList* list) {
    const std::size_t lf = std::strlen(filter);
    for (int16_t i = 1; i <= list->count; ++i) {
        const char* e = list->text[i];
        const std::size_t le = std::strlen(e);
        std::size_t j = 0;
        // The terminating zeros take part: equal ends compare equal.
        while (j <= le && j <= lf &&
               (filter[j] == '?' || std::toupper(static_cast<unsigned char>(filter[j])) ==
                                        std::toupper(static_cast<unsigned char>(e[j])))) {
            ++j;
        }
        // Filter "ab?" against "abc def" stops at j = 3, the filter's full length, and ticks the
        // entry; against "axc" it stops at 1 and does not.
        if (j >= le || j >= lf) list->ticked[i] = 1;
    }
}

}  // namespace toolkit
