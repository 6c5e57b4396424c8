// A widget whose saves fail (the store of saved areas full, memory short)
// still draws, but what it gives back when it closes or moves must be its
// own: the areas its caller saved beneath it stay on the stack, untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dospc/clock/clock.h"
#include "dospc/dos/dos.h"
#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/input.h"
#include "toolkit/ems/ems.h"
#include "toolkit/widgets/lineedit.h"
#include "toolkit/widgets/message.h"
#include "toolkit/widgets/panels.h"
#include "toolkit/widgets/textbox.h"

namespace toolkit {
namespace {

using namespace testing_support;

// The caller's own windows: small boxes along the bottom of the screen,
// clear of every widget below, each saved and then painted over.
Rect CallerRect(int i) {
    return Rect{static_cast<int16_t>(i * 10), 462, static_cast<int16_t>(i * 10 + 8), 472};
}

// Areas, not slots (a far-memory area may take several), from slot depth up.
int AreasFrom(int16_t depth) {
    int areas = 0;
    for (int slot = depth; slot < SaveDepth && slot <= kSavedAreaSlots; ++slot) {
        areas += SavedAreas[slot].link != -1 ? 1 : 0;
    }
    return areas;
}

std::string MoveTo(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// How the store runs short once the caller's areas are in it.
enum class Shortage {
    kStoreFull,    // 59 areas held: every save answers -10
    kOneSlotLeft,  // 58 held: the widget's first save fits, no further one
    kNoMemory,     // far memory for the message box's item buffer only, or no EMS page
    kPartly,       // the second far block refused, or one EMS page left
};

struct ShortageCase {
    const char* name;
    Shortage kind;
    int callerAreas;
};

constexpr ShortageCase kShortages[] = {
    {"store full", Shortage::kStoreFull, kSavedAreaSlots - 1},
    {"one slot left", Shortage::kOneSlotLeft, kSavedAreaSlots - 2},
    {"no memory", Shortage::kNoMemory, 3},
    {"memory for part of it", Shortage::kPartly, 3},
};

class FailedSaveTest : public ::testing::TestWithParam<MemoryMode> {
   public:
    void TearDown() override { FreeMenu(&menu_); }

    bool Expanded() const { return GetParam().ems_kb != 0; }

    // The caller saves its windows and paints over them.
    void SetUpCaller(const ShortageCase& shortage) {
        OpenToolkit(GetParam().ems_kb);
        original_ = Snapshot();
        for (int i = 1; i <= shortage.callerAreas; ++i) {
            const Rect r = CallerRect(i);
            SaveArea(&r, &SaveStatus);
            ASSERT_EQ(SaveStatus, 0) << "caller's area " << i;
            for (int y = r.top; y <= r.bottom; ++y) {
                for (int x = r.left; x <= r.right; ++x) {
                    dospc::putpixel(x, y, PixelOf(original_, x, y) ^ 15);
                }
            }
        }
        callerDepth_ = SaveDepth;
        ASSERT_EQ(callerDepth_, shortage.callerAreas + 1);
    }

    void StartShortage(const ShortageCase& shortage) {
        hog_ = 0;
        if (shortage.kind == Shortage::kNoMemory || shortage.kind == Shortage::kPartly) {
            if (Expanded()) {
                const uint16_t leave = shortage.kind == Shortage::kPartly ? 1 : 0;
                uint16_t total = 0;
                uint16_t free = 0;
                GetPageCounts(&total, &free);
                ASSERT_GT(free, leave);
                AllocEMSPages(static_cast<uint16_t>(free - leave), &hog_);
                ASSERT_FALSE(EMSFailed());
            } else if (shortage.kind == Shortage::kNoMemory) {
                dospc::FarHeapFailAfterBytes(kMenuTextSize);
            } else {
                dospc::FarHeapFailOnCall(2);
            }
        }
    }

    void EndShortage() {
        dospc::FarHeapNoFailures();
        if (hog_ != 0) FreeEMSPages(hog_);
        hog_ = 0;
    }

    // The caller's areas are on the stack as it left them, its windows still
    // on the screen, and giving the areas back restores what was under them.
    ::testing::AssertionResult CallerAreasKept(int callerAreas) {
        if (SaveDepth != callerDepth_) {
            return ::testing::AssertionFailure()
                   << "SaveDepth is " << SaveDepth << ", the caller left it at " << callerDepth_;
        }
        for (int i = 1; i <= callerAreas; ++i) {
            const Rect r = CallerRect(i);
            const Rect& kept = SavedAreas[i].rect;
            if (SavedAreas[i].free != 0 || kept.left != r.left || kept.top != r.top ||
                kept.right != r.right || kept.bottom != r.bottom) {
                return ::testing::AssertionFailure()
                       << "slot " << i << " no longer holds the caller's area " << i;
            }
        }
        const Screen shown = Snapshot();
        RestoreAll();
        const Screen restored = Snapshot();
        for (int i = 1; i <= callerAreas; ++i) {
            const Rect r = CallerRect(i);
            for (int y = r.top; y <= r.bottom; ++y) {
                for (int x = r.left; x <= r.right; ++x) {
                    if (PixelOf(shown, x, y) != (PixelOf(original_, x, y) ^ 15)) {
                        return ::testing::AssertionFailure()
                               << "the caller's window " << i << " was taken off at (" << x << ", "
                               << y << ")";
                    }
                    if (PixelOf(restored, x, y) != PixelOf(original_, x, y)) {
                        return ::testing::AssertionFailure()
                               << "under the caller's window " << i << ", (" << x << ", " << y
                               << ") is not as it was";
                    }
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The widgets, each as its caller uses it. Those that leave their areas
    // to the caller give them back by depth, as a careful caller does.
    void ShowMessageDismissed() {
        UsingMouse = 1;
        Play("key Enter\n");
        ShowMessage("Disk full");
    }

    void ShowMessageDragged() {
        UsingMouse = 1;
        const int left = (ScreenRect.right - 23 * CharWidth) / 2;
        const int titleY = ScreenRect.bottom / 2 - TextInsetY - LineHeight / 2;
        Play(MoveTo(left + 60, titleY) + "press left\n" + MoveTo(left + 20, 100) +
             "release left\n" + MoveTo(20, 20) + "press left\nrelease left\n");
        ShowMessage("Disk full");
    }

    void PromptAnswered() {
        char text[80] = {};
        Play("type ab\nkey Enter\n");
        PromptBox("Filter", text, "*.tis");
        EXPECT_STREQ(text, "ab");
    }

    // A titled menu taller than one 64 KB strip.
    void BuildTallMenu() {
        InitMenu(28, &menu_, &SaveStatus);
        ASSERT_EQ(SaveStatus, 0);
        for (int16_t i = 1; i <= 28; ++i) {
            std::memset(menu_.itemText[i], 'a' + i % 26, 70);
            menu_.itemText[i][70] = '\0';
        }
        std::strcpy(menu_.title, "Tall");
        menu_.x = 20;
        menu_.y = 60;
    }

    // Dragged by its title bar 10 right and 20 down, then left by a click
    // outside.
    void DragTallMenu() {
        UsingMouse = 1;
        const int titleY = menu_.titleBar.top + LineHeight / 2;
        Play(MoveTo(300, titleY) + "press left\n" + MoveTo(310, titleY + 20) + "release left\n" +
             MoveTo(630, 20) + "press left\nrelease left\n");
        int16_t choice = 99;
        RunMenu(&menu_, &choice, true);
        EXPECT_EQ(choice, 0);
        EXPECT_EQ(menu_.y, 80) << "the menu was not dragged";
    }

    void MenuDragged(bool save) {
        const int16_t depth = SaveDepth;
        DrawMenu(&menu_, save);
        DrawMenuTitle(&menu_, save);
        const int held = AreasFrom(depth);
        DragTallMenu();
        // Saved again at the new place only as far as it was at the old one
        // (or less, when memory ran out meanwhile).
        EXPECT_LE(AreasFrom(depth), held) << "the drag left the menu more areas than it had";
        RestoreToDepth(depth);
    }

    void BuildPanel() {
        InitMenu(3, &menu_, &SaveStatus);
        ASSERT_EQ(SaveStatus, 0);
        const char* texts[] = {"Name", "Date", "Size"};
        for (int16_t i = 1; i <= 3; ++i) {
            std::strcpy(menu_.itemText[i], texts[i - 1]);
            menu_.itemOffset[i] = ItemOffset{10, static_cast<int16_t>(30 + (i - 1) * 20)};
        }
        ClearPanel(&menu_);
        std::strcpy(menu_.title, "Sort");
        menu_.panelKind = RadioKind;
        menu_.x = 100;
        menu_.y = 100;
    }

    // Dragged with both buttons, then left by Esc.
    void PanelDragged(bool save) {
        const int16_t depth = SaveDepth;
        DrawPanel(&menu_, save);
        const int held = AreasFrom(depth);
        PointerAt(150, 105);
        dospc::MouseHostButton(0, true, dospc::ClockNowUs());
        dospc::MouseHostButton(1, true, dospc::ClockNowUs());
        ReadPointer();
        Play(MoveTo(180, 125) + "release left\nrelease right\nkey Esc\n");
        RunPanel(&menu_);
        EXPECT_EQ(menu_.x, 130) << "the panel was not dragged";
        EXPECT_LE(AreasFrom(depth), held) << "the drag left the panel more areas than it had";
        RestoreToDepth(depth);
    }

    // Taller than one 64 KB strip: in far memory its save can stop part-way.
    void TallTextBox() {
        const Screen before = Snapshot();
        const int16_t depth = SaveDepth;
        dospc::moveto(20, 40);
        Rect r;
        int16_t status = 99;
        TextBox(30, 70, 10, 10, -1, -1, true, &r, &status);
        if (status != 0) {
            EXPECT_EQ(SaveDepth, depth) << "a failed save leaves no strip behind";
            EXPECT_TRUE(SameScreen(before, Snapshot())) << "nothing is drawn";
        } else {
            EXPECT_EQ(AreasFrom(depth), 1);
        }
        RestoreToDepth(depth);
    }

    Screen original_;
    int16_t callerDepth_ = 1;
    uint16_t hog_ = 0;
    Menu menu_;
};

TEST_P(FailedSaveTest, WidgetsGiveBackOnlyTheAreasTheySaved) {
    using Step = void (*)(FailedSaveTest*);
    struct WidgetCase {
        const char* name;
        Step build;  // the caller's record, set up before memory runs short
        Step run;
    };
    const Step noRecord = [](FailedSaveTest*) {};
    const Step tallMenu = [](FailedSaveTest* t) { t->BuildTallMenu(); };
    const Step panel = [](FailedSaveTest* t) { t->BuildPanel(); };
    const WidgetCase widgets[] = {
        {"message box", noRecord, [](FailedSaveTest* t) { t->ShowMessageDismissed(); }},
        {"message box dragged", noRecord, [](FailedSaveTest* t) { t->ShowMessageDragged(); }},
        {"prompt box", noRecord, [](FailedSaveTest* t) { t->PromptAnswered(); }},
        {"menu dragged", tallMenu, [](FailedSaveTest* t) { t->MenuDragged(true); }},
        {"menu drawn without a save, dragged", tallMenu,
         [](FailedSaveTest* t) { t->MenuDragged(false); }},
        {"panel dragged", panel, [](FailedSaveTest* t) { t->PanelDragged(true); }},
        {"panel drawn without a save, dragged", panel,
         [](FailedSaveTest* t) { t->PanelDragged(false); }},
        {"tall text box", noRecord, [](FailedSaveTest* t) { t->TallTextBox(); }},
    };
    for (const ShortageCase& shortage : kShortages) {
        for (const WidgetCase& widget : widgets) {
            SCOPED_TRACE(std::string(widget.name) + ", " + shortage.name);
            SetUpCaller(shortage);
            widget.build(this);
            if (HasFatalFailure()) return;
            StartShortage(shortage);
            if (HasFatalFailure()) return;
            const int16_t shown = MouseShowCount;
            const bool returned = Returns([&] { widget.run(this); });
            EndShortage();
            FreeMenu(&menu_);
            menu_ = Menu{};
            ASSERT_TRUE(returned) << "the script ran out";
            EXPECT_EQ(MouseShowCount, shown);
            EXPECT_TRUE(CallerAreasKept(shortage.callerAreas));
            dospc::MouseHostButton(0, false, dospc::ClockNowUs());
            dospc::MouseHostButton(1, false, dospc::ClockNowUs());
        }
    }
}

// Only far memory cuts an area into strips, and only there can a save stop
// with part of its strips stored.
class CutShortSaveTest : public FailedSaveTest {};

TEST_P(CutShortSaveTest, DraggedMenuGivesBackTheStripsItsSaveStoredAndIsSavedWholeAgain) {
    const ShortageCase oneCallerArea{"one caller area", Shortage::kPartly, 1};
    SetUpCaller(oneCallerArea);
    BuildTallMenu();
    if (HasFatalFailure()) return;
    const Screen before = Snapshot();
    const int16_t depth = SaveDepth;
    dospc::FarHeapFailOnCall(2);  // the box's second strip
    DrawMenu(&menu_, true);
    DrawMenuTitle(&menu_, true);
    dospc::FarHeapNoFailures();
    ASSERT_EQ(SaveDepth, depth + 2) << "the box's first strip and the title bar";
    const Rect old = menu_.box;
    const int firstStripBottom = SavedAreas[depth].rect.bottom;
    ASSERT_LT(firstStripBottom, old.bottom);

    const int16_t shown = MouseShowCount;
    ASSERT_TRUE(Returns([&] { DragTallMenu(); }));
    EXPECT_EQ(MouseShowCount, shown);
    EXPECT_EQ(SaveDepth, depth + 3) << "the box in two strips and the title bar";
    RestoreToDepth(depth);

    // Only the old box's rows that no strip held still show the menu.
    const Screen after = Snapshot();
    for (int y = 0; y < dospc::kScreenHeight; ++y) {
        for (int x = 0; x < dospc::kScreenWidth; ++x) {
            const bool unsaved = y > firstStripBottom && y <= old.bottom + ShadowDY &&
                                 x >= old.left && x <= old.right + ShadowDX;
            if (!unsaved && PixelOf(after, x, y) != PixelOf(before, x, y)) {
                ADD_FAILURE() << "(" << x << ", " << y << ") is not as it was";
                return;
            }
        }
    }
    EXPECT_TRUE(CallerAreasKept(1));
}

INSTANTIATE_TEST_SUITE_P(FarMemoryOnly, CutShortSaveTest, ::testing::Values(kFarMemory),
                         MemoryModeName);

INSTANTIATE_TEST_SUITE_P(BothMemories, FailedSaveTest, test_support::BothMemoryModes(),
                         MemoryModeName);

}  // namespace
}  // namespace toolkit
