// The speaker's square wave.
#include "dospc/host/private/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dospc {
namespace {

constexpr int kRateHz = 48000;

// Counts the places where neighbouring samples lie on different sides of zero. Zero itself counts
// as low, and an empty or one-sample buffer gives 0.
int SignChanges(const std::vector<int16_t>& samples) {
    int changes = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i] > 0) != (samples[i - 1] > 0)) {
            ++changes;
        }
    }
    return changes;
}

TEST(SquareWaveTest, OneSecondHasTwoEdgesPerCycle) {
    for (const unsigned frequency_hz : {37u, 440u, 1000u, 1193u, 12000u}) {
        SCOPED_TRACE(frequency_hz);
        SquareWave wave(kRateHz);
        std::vector<int16_t> samples(kRateHz);
        wave.Fill(samples.data(), samples.size(), frequency_hz);
        // The buffer holds one second, so 440 Hz should give 880 edges. One may be lost at either
        // end, where a sample has no neighbour.
        EXPECT_NEAR(SignChanges(samples), 2 * static_cast<int>(frequency_hz), 1);
        // Two levels, symmetric, at a modest volume (5 to 12.5 % of full scale).
        const int16_t high = *std::max_element(samples.begin(), samples.end());
        const int16_t low = *std::min_element(samples.begin(), samples.end());
        EXPECT_EQ(low, -high);
        EXPECT_GE(high, 32767 / 20);
        EXPECT_LE(high, 32767 / 8);
        // Each sample must be at one of the two levels. The levels differ because `high` is above
        // zero, so no sample is counted twice.
        EXPECT_EQ(std::count(samples.begin(), samples.end(), high) +
                      std::count(samples.begin(), samples.end(), low),
                  kRateHz);
    }
}

TEST(SquareWaveTest, SilenceForNoToneAndForInaudiblyHighOnes) {
    // Half the sample rate is 24000 Hz, the highest tone the samples can carry; 24001 is the first
    // whole frequency above it.
    for (const unsigned frequency_hz : {0u, 24001u, 1193182u}) {
        SCOPED_TRACE(frequency_hz);
        SquareWave wave(kRateHz);
        // The buffer starts with ones, so Fill must write the silence and not merely leave the
        // samples alone.
        std::vector<int16_t> samples(4800, 1);
        wave.Fill(samples.data(), samples.size(), frequency_hz);
        EXPECT_EQ(samples, std::vector<int16_t>(4800, 0));
    }
}

// Buffers of odd sizes join without a seam.
TEST(SquareWaveTest, PhaseCarriesAcrossBuffers) {
    SquareWave whole(kRateHz);
    std::vector<int16_t> expected(3000);
    whole.Fill(expected.data(), expected.size(), 700);

    SquareWave pieces(kRateHz);
    std::vector<int16_t> joined(3000);
    // A cycle at 700 Hz lasts about 68.6 samples, so sample 1001 falls inside the fifteenth cycle.
    // The second call has to continue from there to match the unbroken wave.
    pieces.Fill(joined.data(), 1001, 700);
    pieces.Fill(joined.data() + 1001, 1999, 700);
    EXPECT_EQ(joined, expected);
}

}  // namespace
}  // namespace dospc
