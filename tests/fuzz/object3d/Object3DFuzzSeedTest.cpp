// Runs the 3D object fuzz entry over programs that reach every operation,
// so every compiler exercises it; after each program the object manager
// holds what it held before it (the objects and their copies went back).
#include "DvObjectManager.h"
#include "FuzzNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Make with a model, copy, every operation on both, destroy one, draw, end a frame.
std::vector<uint8_t> EveryOperation()
{
    std::vector<uint8_t> all = {0, 0, 1, 1, 0};
    for (uint8_t op = 3; op <= 14; ++op)
        for (uint8_t slot : {0, 1})
            all.insert(all.end(), {op, slot, 1, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0});
    all.insert(all.end(), {2, 1, 12, 0, 15, 0});
    return all;
}

TEST(Object3DFuzzSeed, ProgramsOfEveryOperationRunAndGiveTheirObjectsBack)
{
    ASSERT_EQ(LLVMFuzzerTestOneInput(nullptr, 0), 0);   // the render system and the shared model
    const PxSint32 held = DvObjectManagerGetContainerCount();
    const std::vector<uint8_t> all = EveryOperation();
    EXPECT_EQ(LLVMFuzzerTestOneInput(all.data(), all.size()), 0);
    EXPECT_EQ(DvObjectManagerGetContainerCount(), held);
    // A NaN frame and rate, an out-of-range node, a count past the nodes.
    const std::vector<uint8_t> odd = {0, 2, 1, 5, 2, 0, 0, 0xC0, 0x7F, 6, 2, 0, 0, 0xC0, 0x7F, 0, 0, 0xC0, 0x7F,
                                      8, 2, 0x7F, 3, 9, 2, 0x80, 1, 10, 2, 4, 12, 2, 15, 0, 12, 2};
    EXPECT_EQ(LLVMFuzzerTestOneInput(odd.data(), odd.size()), 0);
    EXPECT_EQ(DvObjectManagerGetContainerCount(), held);
    // Eight objects made and copied, none destroyed by the program.
    std::vector<uint8_t> full;
    for (uint8_t slot = 0; slot < 8; slot += 2) full.insert(full.end(), {0, slot, 1, 1, slot, 12, slot});
    EXPECT_EQ(LLVMFuzzerTestOneInput(full.data(), full.size()), 0);
    EXPECT_EQ(DvObjectManagerGetContainerCount(), held);
    EXPECT_EQ(DvObjectManagerGetDestroyedContainerCount(), 0);
}

// Every 32-bit word of the program (its frames, rates and nodes among them)
// at the ends of the number types.
TEST(Object3DFuzzSeed, NumbersAtTheEndsOfTheirTypesRunClean)
{
    ASSERT_EQ(LLVMFuzzerTestOneInput(nullptr, 0), 0);
    const PxSint32 held = DvObjectManagerGetContainerCount();
    fuzznum::KeepSeeds("object3d", {EveryOperation()}, "seed");
    for (const size_t first : {size_t(0), size_t(1), size_t(2), size_t(3)})
        EXPECT_GT(fuzznum::RunAndKeep("object3d", fuzznum::WordSeeds({EveryOperation()}, fuzznum::Shape{first, 1500})), 0u);
    EXPECT_EQ(DvObjectManagerGetContainerCount(), held);
}

}  // namespace
