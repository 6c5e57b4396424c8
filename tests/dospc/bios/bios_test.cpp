/*
 * Checks an emulated PC's BIOS tick counter, keyboard buffer, speaker tone record and clock. These
 * are reached through free functions that share state across calls, so a test must begin from a
 * reset: the BIOS tests get theirs from a fixture, while the speaker and clock tests do their own.
 * Timer, keyboard and speaker calls take the emulated time in microseconds as an argument, which
 * lets hours of run time be tested without waiting. Results are read back as a program would see
 * them, from BIOS data memory, or from the list of recorded tones.
 */
#include "dospc/bios/bios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "dospc/bios/keys.h"
#include "dospc/clock/clock.h"
#include "dospc/memory/memory.h"
#include "dospc/speaker/speaker.h"

namespace dospc {
namespace {

// Joins the 32-bit count from two 16-bit words, low word first. A count of 0x10002 is stored as
// 0x0002 followed by 0x0001. The shift binds tighter than the OR, so only the second word moves
// up.
uint32_t TicksInDataArea() {
    return uint32_t{PeekWord(kBiosDataSegment, kTimerTicksOffset)} |
           uint32_t{PeekWord(kBiosDataSegment, kTimerTicksOffset + 2)} << 16;
}

class BiosTest : public ::testing::Test {
   protected:
    // BiosReset writes the starting tick count into emulated memory, so it has to follow
    // MemoryReset.
    void SetUp() override {
        MemoryReset();
        SpeakerReset();
        BiosReset(0);
    }
};

TEST_F(BiosTest, TickCountRisesAtThePitRate) {
    struct Case {
        uint64_t now_us;
        uint32_t ticks;
    };
    // 1193182 / 65536 = 18.2065 ticks a second.
    constexpr Case kCases[] = {
        {0, 0},
        {54'924, 0},  // one tick is 54925.4 us
        {54'926, 1},
        {1'000'000, 18},
        {10'000'000, 182},
        {3'600'000'000, 65'543},  // an hour crosses into the high word
        {86'399'000'000, 1'573'024},
    };
    // The cases share one reset and must stay in rising time order. Each expected count is the
    // total since that reset, not the step from the case before. The hour case gives 65'543 =
    // 65'536 + 7, so the high word reads 1 and the low word 7.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.now_us);
        BiosTimerUpdate(c.now_us);
        EXPECT_EQ(TicksInDataArea(), c.ticks);
    }
}

TEST_F(BiosTest, TickCountStartsAtThePowerOnValueAndWrapsAtMidnight) {
    BiosReset(0x10002);
    EXPECT_EQ(TicksInDataArea(), 0x10002u);
    BiosTimerUpdate(1'000'000);
    EXPECT_EQ(TicksInDataArea(), 0x10002u + 18);
    EXPECT_EQ(PeekByte(kBiosDataSegment, 0x70), 0);

    // The second reset must also restart the time base, since the same 1'000'000 us has to yield
    // 18 ticks again. Two of them reach midnight, where the count returns to 0, and the other 16
    // remain.
    BiosReset(kTicksPerDay - 2);
    BiosTimerUpdate(1'000'000);
    EXPECT_EQ(TicksInDataArea(), 16u);
    EXPECT_EQ(PeekByte(kBiosDataSegment, 0x70), 1) << "midnight flag";
}

TEST_F(BiosTest, KeysComeOutInTheOrderTheyWentIn) {
    // Forty keys pass through a buffer that holds sixteen, one at a time, so its places have to be
    // reused without disturbing the order. Character and scan code differ for each key, which
    // would expose a stale or mixed-up entry.
    for (uint8_t i = 0; i < 40; ++i) {
        ASSERT_TRUE(BiosKeyPush(KeyStroke{.character = i, .scan = static_cast<uint8_t>(100 + i)}));
        KeyStroke key;
        ASSERT_TRUE(BiosKeyPop(&key));
        EXPECT_EQ(key.character, i);
        EXPECT_EQ(key.scan, 100 + i);
    }
    KeyStroke key{};
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_FALSE(BiosKeyPop(&key));
}

TEST_F(BiosTest, FullBufferDropsTheKeyAndBeeps) {
    for (int i = 0; i < kKeyBufferSize; ++i) {
        KeyboardInput(KeyStroke{.character = static_cast<uint8_t>('a' + i), .scan = 1}, 1000);
    }
    EXPECT_TRUE(RecordedTones().empty());

    // This is the seventeenth key with none read yet. Its time argument, 5000, is what the beep
    // must carry as its start.
    KeyboardInput(KeyStroke{.character = '!', .scan = 2}, 5000);
    ASSERT_EQ(RecordedTones().size(), 1u);
    const Tone beep = RecordedTones()[0];
    EXPECT_GT(beep.frequency_hz, 0u);
    EXPECT_EQ(beep.start_us, 5000u);
    EXPECT_GT(beep.length_us, 0u);
    EXPECT_EQ(SpeakerFrequency(), 0u) << "the beep is not left sounding";
    // The beep is heard for its length only, and a program's own tone wins over it.
    EXPECT_EQ(SpeakerFrequencyAt(5000), beep.frequency_hz);
    // The end is exclusive: at start plus length the speaker is already silent.
    EXPECT_EQ(SpeakerFrequencyAt(5000 + beep.length_us), 0u);

    std::string read;
    KeyStroke key;
    while (BiosKeyPop(&key)) {
        read += static_cast<char>(key.character);
    }
    // Exactly the first sixteen keys survive, so the '!' neither replaced an older key nor was
    // queued for later.
    EXPECT_EQ(read, "abcdefghijklmnop");

    // Room again after reading.
    KeyboardInput(KeyStroke{.character = 'q', .scan = 1}, 6000);
    // Still one tone, the beep from before: a key that fits makes no sound.
    EXPECT_EQ(RecordedTones().size(), 1u);
    EXPECT_TRUE(BiosKeyAvailable());
    KeyStroke q{};
    ASSERT_TRUE(BiosKeyPop(&q));
    EXPECT_EQ(q.character, 'q');
    EXPECT_FALSE(BiosKeyAvailable());

    SpeakerOn(440, 5001);
    EXPECT_EQ(SpeakerFrequencyAt(5002), 440u) << "the program's tone wins over the beep";
    SpeakerOff(5003);
}

// A tone ends when the pitch changes or the speaker goes off. The 500 Hz tone runs from 1000 to
// 151'000, giving 150'000 us, and the 100 Hz tone from there to 351'000, giving 200'000 us. The
// repeated off and the 0 Hz call add no entries.
TEST(Speaker, RecordsEachToneWithItsEmulatedTimes) {
    SpeakerReset();
    SpeakerOn(500, 1000);
    SpeakerOn(500, 2000);  // same pitch: one tone
    SpeakerOn(100, 151'000);
    SpeakerOff(351'000);
    SpeakerOff(400'000);
    SpeakerOn(0, 410'000);  // 0 Hz is silence
    ASSERT_EQ(RecordedTones().size(), 2u);
    EXPECT_EQ(RecordedTones()[0].frequency_hz, 500u);
    EXPECT_EQ(RecordedTones()[0].start_us, 1000u);
    EXPECT_EQ(RecordedTones()[0].length_us, 150'000u);
    EXPECT_EQ(RecordedTones()[1].frequency_hz, 100u);
    EXPECT_EQ(RecordedTones()[1].length_us, 200'000u);
    EXPECT_EQ(SpeakerFrequency(), 0u);

    SpeakerOn(440, 500'000);
    // Clearing happens while 440 Hz is sounding. The length still counts from the original start,
    // 600'000 - 500'000, not from the moment of clearing.
    ClearRecordedTones();
    SpeakerOff(600'000);
    ASSERT_EQ(RecordedTones().size(), 1u) << "a sounding tone survives clearing";
    EXPECT_EQ(RecordedTones()[0].length_us, 100'000u);
}

// A long run's beeps: the record keeps its bound and the newest tones, and a
// tone held through them all still has its end noted.
TEST(Speaker, RecordStaysBoundedOverAMillionBeeps) {
    constexpr uint64_t kBeeps = 1'000'000;
    struct Case {
        const char* name;
        bool held_tone;  // a program tone sounds from before the first beep to after the last
    };
    for (const Case c :
         {Case{"program beeps", false}, Case{"machine beeps under a held tone", true}}) {
        SCOPED_TRACE(c.name);
        SpeakerReset();
        if (c.held_tone) SpeakerOn(1000, 0);
        std::size_t largest_capacity = 0;
        for (uint64_t i = 0; i < kBeeps; ++i) {
            // Beeps start 100 us apart and last 50 us, so silence separates them and none merge.
            // The last starts at 99'999'910 and ends before end_us, which is 100'000'010.
            const uint64_t start_us = 10 + i * 100;
            const unsigned frequency_hz = 200 + static_cast<unsigned>(i % 7);
            if (c.held_tone) {
                SpeakerBeep(frequency_hz, start_us, 50);
            } else {
                SpeakerOn(frequency_hz, start_us);
                SpeakerOff(start_us + 50);
            }
            // Capacity is sampled after each beep because it measures the memory allocated, and a
            // peak in mid-run would not show in the final size.
            largest_capacity = std::max(largest_capacity, RecordedTones().capacity());
        }
        const uint64_t end_us = 10 + kBeeps * 100;
        if (c.held_tone) SpeakerOff(end_us);
        const std::vector<Tone>& tones = RecordedTones();
        // Together the two bounds let the record grow past the limit before old tones are dropped,
        // as long as its storage stays within twice the limit.
        EXPECT_GE(tones.size(), kRecordedToneLimit);
        EXPECT_LE(largest_capacity, 2 * kRecordedToneLimit) << "memory held by the record";
        const Tone& last = tones.back();
        EXPECT_EQ(last.start_us, 10 + (kBeeps - 1) * 100) << "the newest tone is kept";
        EXPECT_EQ(last.frequency_hz, 200 + (kBeeps - 1) % 7);
        EXPECT_EQ(last.length_us, 50u);
        // The newest beeps, one after the other without a gap.
        const std::size_t first_beep = c.held_tone ? 1 : 0;
        // With a held tone, entry 0 started at time 0 and its distance to the oldest kept beep is
        // arbitrary, so comparison begins with the first pair of beeps.
        for (std::size_t i = first_beep + 1; i < tones.size(); ++i) {
            ASSERT_EQ(tones[i].start_us - tones[i - 1].start_us, 100u) << "tone " << i;
        }
        if (c.held_tone) {
            EXPECT_EQ(tones.front().frequency_hz, 1000u) << "the held tone stays on record";
            // The held tone began at 0, so its length equals its end time. Dropping old beeps must
            // not lose track of this open entry.
            EXPECT_EQ(tones.front().length_us, end_us);
        }
    }
}

TEST(Clock, VirtualTimeMovesOnlyWhenAdvanced) {
    ClockReset(ClockMode::kVirtual);
    EXPECT_EQ(ClockNowUs(), 0u);
    ClockAdvanceUs(1500);
    ClockAdvanceUs(2500);
    EXPECT_EQ(ClockNowUs(), 4000u);
    EXPECT_EQ(ClockNowUs(), 4000u);
    // Switching modes keeps the time going from where it was.
    ClockSetMode(ClockMode::kReal);
    EXPECT_GE(ClockNowUs(), 4000u);
    ClockSetMode(ClockMode::kVirtual);
    // How much real time passed is unknown, so the test can only set a lower bound, then check
    // that the value read after switching back stays put.
    const uint64_t frozen_us = ClockNowUs();
    EXPECT_GE(frozen_us, 4000u);
    EXPECT_EQ(ClockNowUs(), frozen_us);
}

}  // namespace
}  // namespace dospc
