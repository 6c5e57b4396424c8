// Registration, detection, initgraph / closegraph and graphresult.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/dospc/graphics/screen_fixture.h"

namespace dospc::testing {
namespace {

// Starts from a PC that has neither registrations nor a graphics mode.
class Mode : public ::testing::Test {
   protected:
    // The graphics calls take no handle, so whatever one test registers or opens would still be
    // there for the next. Running the same call before and after the body keeps the tests
    // independent of their order.
    void SetUp() override { FreshGraphics(); }
    void TearDown() override { FreshGraphics(); }
};

TEST_F(Mode, RegistrationAcceptsOnlyTheLinkedInObjects) {
    // A name is not enough to be accepted: this local object is refused with a negative result,
    // while EGAVGA_driver gives back its driver number.
    const BgiDriver other_driver{"EGAVGA"};
    EXPECT_LT(registerbgidriver(&other_driver), 0);
    EXPECT_EQ(registerbgidriver(&EGAVGA_driver), VGA);

    struct Case {
        const BgiFont* font;
        int number;
    };
    const Case cases[] = {{&triplex_font, TRIPLEX_FONT},
                          {&small_font, SMALL_FONT},
                          {&sansserif_font, SANS_SERIF_FONT},
                          {&gothic_font, GOTHIC_FONT}};
    // The default font counts as registered before any registerbgifont call, and still does after
    // the reset at the end.
    EXPECT_TRUE(FontRegistered(DEFAULT_FONT));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Checked before each registration, so registering one font must not make a later one in
        // the table available.
        EXPECT_FALSE(FontRegistered(c.number));
        EXPECT_EQ(registerbgifont(c.font), c.number);
        EXPECT_TRUE(FontRegistered(c.number));
    }
    // Carries the number of a font that is already registered by now and is still refused, so a
    // matching number does not get an object in either.
    const BgiFont other_font{"TRIP", TRIPLEX_FONT};
    EXPECT_LT(registerbgifont(&other_font), 0);
    EXPECT_FALSE(FontRegistered(7));

    ResetGraphics();
    EXPECT_FALSE(FontRegistered(TRIPLEX_FONT));
    EXPECT_TRUE(FontRegistered(DEFAULT_FONT));
}

TEST_F(Mode, DetectgraphReportsTheInstalledAdapterAndItsHighestMode) {
    struct Case {
        int adapter, mode;
    };
    const Case cases[] = {{VGA, VGAHI}, {EGA, 1}, {CGA, 4}, {IBM8514, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        SetInstalledAdapter(c.adapter);
        // Start values that no case expects, so an output detectgraph left unwritten would fail
        // the comparison.
        int driver = -1, mode = -1;
        detectgraph(&driver, &mode);
        EXPECT_EQ(driver, c.adapter);
        EXPECT_EQ(mode, c.mode);
    }
}

TEST_F(Mode, InitgraphWithoutTheDriverRegisteredFindsNoDriverFile) {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grFileNotFound);
    EXPECT_EQ(graphresult(), grOk);  // reading the result resets it
    EXPECT_FALSE(GraphicsActive());
}

TEST_F(Mode, InitgraphResultsPerAdapterAndRequest) {
    struct Case {
        const char* name;
        int adapter, driver, mode;
        int result;
        int driver_out, mode_out;  // when the result is grOk
        int max_y;
    };
    // Failures differ by cause. A VGA request on a CGA or EGA adapter gives grNotDetected, an
    // adapter whose driver is not registered gives grFileNotFound, and unknown driver or mode
    // numbers give grInvalidDriver or grInvalidMode.
    const Case cases[] = {
        {"detect vga", VGA, DETECT, 0, grOk, VGA, VGAHI, 479},
        {"vga hi asked", VGA, VGA, VGAHI, grOk, VGA, VGAHI, 479},
        {"detect 8514 uses the vga beside it", IBM8514, DETECT, 0, grOk, VGA, VGAHI, 479},
        {"8514 driver is not linked in", IBM8514, IBM8514, 1, grFileNotFound, 0, 0, 0},
        {"vga asked on cga", CGA, VGA, VGAHI, grNotDetected, 0, 0, 0},
        {"vga asked on ega", EGA, VGA, VGAHI, grNotDetected, 0, 0, 0},
        {"detect cga needs a cga driver", CGA, DETECT, 0, grFileNotFound, 0, 0, 0},
        {"vga 640 x 350", VGA, VGA, VGAMED, grOk, VGA, VGAMED, 349},
        {"no such vga mode", VGA, VGA, 7, grInvalidMode, 0, 0, 0},
        {"no such driver", VGA, 42, 0, grInvalidDriver, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. A mode still open from an earlier success could make
        // GraphicsActive() true in a case that must fail.
        ResetGraphics();
        SetInstalledAdapter(c.adapter);
        registerbgidriver(&EGAVGA_driver);
        // Copies, because initgraph writes the chosen driver and mode back through these pointers
        // and the table is const.
        int driver = c.driver, mode = c.mode;
        initgraph(&driver, &mode, "");
        // Read once per case, since reading resets the result to grOk.
        EXPECT_EQ(graphresult(), c.result);
        EXPECT_EQ(GraphicsActive(), c.result == grOk);
        if (c.result == grOk) {
            EXPECT_EQ(driver, c.driver_out);
            EXPECT_EQ(mode, c.mode_out);
            EXPECT_EQ(getmaxx(), 639);
            EXPECT_EQ(getmaxy(), c.max_y);
            EXPECT_EQ(getmaxcolor(), 15);
            viewporttype vp{};
            getviewsettings(&vp);
            EXPECT_EQ(vp.bottom, c.max_y);
        }
    }
}

// At namespace scope so that the captureless hook lambdas can reach them. The counters keep their
// values between tests, so a test zeroes those it checks.
int open_calls = 0;
int close_calls = 0;
bool active_during_close = false;

TEST_F(Mode, InitgraphResetsStateAndOpensThroughTheHook) {
    open_calls = 0;
    close_calls = 0;
    SetGraphicsModeHooks([] { ++open_calls; },
                         [] {
                             ++close_calls;
                             active_during_close = GraphicsActive();
                         });
    registerbgidriver(&EGAVGA_driver);

    // Leave every piece of state away from its default first.
    setcolor(3);
    setbkcolor(4);
    setwritemode(XOR_PUT);
    setfillstyle(HATCH_FILL, 5);
    setviewport(10, 10, 50, 50, 0);
    moveto(7, 8);
    putpixel(20, 20, 9);
    ASSERT_GE(registerbgifont(&triplex_font), 0);
    settextstyle(TRIPLEX_FONT, VERT_DIR, 4);
    settextjustify(CENTER_TEXT, BOTTOM_TEXT);
    // Proves the text settings really moved; otherwise the default checks after initgraph would
    // pass even if it reset nothing.
    textsettingstype away{};
    gettextsettings(&away);
    ASSERT_EQ(away.font, TRIPLEX_FONT);
    ASSERT_EQ(away.direction, VERT_DIR);
    ASSERT_EQ(away.charsize, 4);

    // No adapter is set in this test, so the 640 x 480 expectations below rely on FreshGraphics
    // leaving one for which DETECT picks VGAHI.
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_EQ(open_calls, 1);
    EXPECT_TRUE(GraphicsActive());

    EXPECT_EQ(getcolor(), 15);
    EXPECT_EQ(getbkcolor(), 0);
    fillsettingstype fill{};
    getfillsettings(&fill);
    EXPECT_EQ(fill.pattern, SOLID_FILL);
    EXPECT_EQ(fill.color, 15);
    viewporttype vp{};
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 0);
    EXPECT_EQ(vp.top, 0);
    EXPECT_EQ(vp.right, 639);
    EXPECT_EQ(vp.bottom, 479);
    EXPECT_EQ(vp.clip, 1);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    EXPECT_EQ(getpixel(10, 10), 0u);  // screen cleared (absolute (20, 20) before)
    EXPECT_EQ(ScreenPixels()[20 * kScreenWidth + 20], 0);
    textsettingstype text{};
    gettextsettings(&text);
    EXPECT_EQ(text.font, DEFAULT_FONT);
    EXPECT_EQ(text.direction, HORIZ_DIR);
    EXPECT_EQ(text.charsize, 1);
    EXPECT_EQ(text.horiz, LEFT_TEXT);
    EXPECT_EQ(text.vert, TOP_TEXT);
    // Copy mode again: a line drawn twice stays.
    line(0, 0, 3, 0);
    line(0, 0, 3, 0);
    // With XOR_PUT still in force the second line would have erased the first, 15 ^ 15 = 0.
    EXPECT_EQ(getpixel(2, 0), 15u);

    closegraph();
    EXPECT_EQ(close_calls, 1);
    // The close hook must run while the mode still counts as active; only afterwards does
    // GraphicsActive() turn false.
    EXPECT_TRUE(active_during_close);
    EXPECT_FALSE(GraphicsActive());
    // Index 2 is row 0, column 2, a pixel of the line drawn above.
    EXPECT_EQ(ScreenPixels()[2], 15);  // the picture outlives the mode
    closegraph();
    EXPECT_EQ(close_calls, 1);  // nothing to close a second time
}

TEST_F(Mode, FailedInitgraphDoesNotOpen) {
    open_calls = 0;
    // With no driver registered initgraph fails, and the count must stay at 0: the open hook is
    // for successful calls only.
    SetGraphicsModeHooks([] { ++open_calls; }, nullptr);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), grFileNotFound);
    EXPECT_EQ(open_calls, 0);
}

TEST_F(Mode, ErrorMessagesAreDistinct) {
    const int codes[] = {
        grOk,        grNoInitGraph, grNotDetected,    grFileNotFound,  grInvalidDriver, grNoLoadMem,
        grNoScanMem, grNoFloodMem,  grFontNotFound,   grNoFontMem,     grInvalidMode,   grError,
        grIOerror,   grInvalidFont, grInvalidFontNum, grInvalidVersion};
    std::set<std::string> messages;
    for (int code : codes) {
        // Held as std::string so the set compares text rather than pointers.
        const std::string message = grapherrormsg(code);
        EXPECT_FALSE(message.empty()) << code;
        messages.insert(message);
    }
    // The set drops duplicates, so two codes sharing one message would leave it smaller than the
    // list.
    EXPECT_EQ(messages.size(), std::size(codes));
    // A code outside the list must not borrow the message of a listed one.
    EXPECT_EQ(messages.count(grapherrormsg(-99)), 0u);
}

}  // namespace
}  // namespace dospc::testing
