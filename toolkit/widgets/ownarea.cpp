#include "toolkit/widgets/ownarea.h"

#include "dospc/graphics/graphics.h"
#include "toolkit/core/areas.h"
#include "toolkit/shared/metrics.h"
#include "toolkit/shared/narrow.h"
#include "toolkit/shared/status.h"

namespace toolkit {
namespace {

// The most one strip of a far-memory area holds.
constexpr long kStripBytes = 65536;

}  // namespace

Rect SavedRectOf(const Rect* r, bool shadow) {
    Rect saved = *r;
    if (shadow) {
        saved.right = Narrow(saved.right + ShadowDX);
        saved.bottom = Narrow(saved.bottom + ShadowDY);
    }
    return saved;
}

bool NewestAreaIs(const Rect* r) {
    const int last = SaveDepth - 1;
    if (last < 1 || last > kSavedAreaSlots || SavedAreas[last].free != 0) return false;
    // A far-memory area's further strips lie above its first one.
    int first = last;
    while (SavedAreas[first].link == -1 && first > 1 && SavedAreas[first - 1].free == 0) {
        --first;
    }
    const Rect& head = SavedAreas[first].rect;
    const Rect& tail = SavedAreas[last].rect;
    if (head.left != r->left || head.top != r->top || tail.right != r->right) return false;
    if (tail.bottom == r->bottom) return true;
    // Cut short: a far-memory area (first link 0) ending on a strip boundary.
    if (SavedAreas[first].link != 0 || tail.bottom < r->top || tail.bottom > r->bottom) {
        return false;
    }
    const auto rowBytes = static_cast<long>(dospc::imagesize(r->left, r->top, r->right, r->top));
    const long stripRows = rowBytes > 0 ? kStripBytes / rowBytes : 0;
    return stripRows > 0 && (tail.bottom - r->top + 1) % stripRows == 0;
}

bool GiveBackAreaOf(const Rect* r) {
    if (!NewestAreaIs(r)) return false;
    RestoreArea(&SaveStatus);
    return true;
}

}  // namespace toolkit
