/*
 * Drives farmalloc and farfree through scripted requests while allocation failures are arranged by
 * a byte budget, by call number, or by both. Each case clears the failure settings, arranges its
 * own and then checks step by step whether a block comes back. The settings last beyond a single
 * call, so the teardown clears them again before it frees the blocks that the fixture has
 * collected.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "dospc/dos/dos.h"

namespace dospc {
namespace {

struct HeapStep {
    unsigned long bytes;
    bool succeeds;
    bool free_it = false;  // give the block back at once
};

struct HeapCase {
    const char* name;
    std::function<void()> arrange;
    std::vector<HeapStep> steps;
};

class FarHeap : public ::testing::Test {
   protected:
    // Runs even after a failed ASSERT has left the test early, so the blocks collected up to then
    // are still freed.
    void TearDown() override {
        FarHeapNoFailures();
        for (void* block : blocks_) farfree(block);
    }
    std::vector<void*> blocks_;
};

TEST_F(FarHeap, FailsWhereToldTo) {
    // With a budget of 100, the 60 bytes leave 40, so 41 is refused, 40 fits and a further 1
    // fails, while 0 bytes cost nothing. With both kinds at once, 10 of 20 bytes go, the second
    // call fails without charging its 5, and the next 10 use up the rest.
    const HeapCase cases[] = {
        {"no failures", [] {}, {{1, true}, {100000, true}, {0, true}}},
        {"budget of 100 bytes",
         [] { FarHeapFailAfterBytes(100); },
         {{60, true}, {41, false}, {40, true}, {1, false}, {0, true}}},
        {"a refused request leaves the budget alone",
         [] { FarHeapFailAfterBytes(50); },
         {{51, false}, {50, true}, {1, false}}},
        {"freeing gives no budget back",
         [] { FarHeapFailAfterBytes(10); },
         {{10, true, true}, {1, false}}},
        {"budget of nothing", [] { FarHeapFailAfterBytes(0); }, {{1, false}, {0, true}}},
        {"the third call fails",
         [] { FarHeapFailOnCall(3); },
         {{8, true}, {8, true}, {8, false}, {8, true}, {8, true}}},
        {"the next call fails", [] { FarHeapFailOnCall(1); }, {{0, false}, {8, true}}},
        {"0 cancels a pending call failure",
         [] {
             FarHeapFailOnCall(1);
             FarHeapFailOnCall(0);
         },
         {{8, true}, {8, true}}},
        {"both kinds at once",
         [] {
             FarHeapFailAfterBytes(20);
             FarHeapFailOnCall(2);
         },
         {{10, true}, {5, false}, {10, true}, {1, false}}},
        {"cleared",
         [] {
             FarHeapFailAfterBytes(0);
             FarHeapFailOnCall(1);
             FarHeapNoFailures();
         },
         {{8, true}, {8, true}}},
    };
    for (const HeapCase& c : cases) {
        SCOPED_TRACE(c.name);
        FarHeapNoFailures();
        // Has to follow the clearing above, which would otherwise wipe out what the case arranges.
        c.arrange();
        int step_number = 0;
        for (const HeapStep& step : c.steps) {
            SCOPED_TRACE(::testing::Message()
                         << "step " << ++step_number << ", " << step.bytes << " bytes");
            void* block = farmalloc(step.bytes);
            EXPECT_EQ(block != nullptr, step.succeeds);
            if (block == nullptr) continue;
            std::memset(block, 0xA5, step.bytes);  // the whole block is usable
            if (step.free_it) {
                // A block freed here must stay out of blocks_, or the teardown would free it a
                // second time.
                farfree(block);
            } else {
                blocks_.push_back(block);
            }
        }
    }
}

TEST_F(FarHeap, EmptyBlocksAreDistinctAndFreeingNothingIsHarmless) {
    void* first = farmalloc(0);
    void* second = farmalloc(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The vector is still empty at this point, so the assignment loses no block.
    blocks_ = {first, second};
    farfree(nullptr);
}

}  // namespace
}  // namespace dospc
