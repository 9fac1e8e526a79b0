// The fuzz entry over a few seeds: good scripts, bad headers, runaway loops
// and seams all come back to the caller, and the VM is usable afterwards.
#include "BriTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

class BriFuzzEntryTest : public BriTest {};

TEST_F(BriFuzzEntryTest, SeedsRunAndReturn)
{
    std::vector<std::vector<PxUint8>> seeds = {
        {},
        {'B', 'R', 'I', 0},
        BriAsmOrFail("top: push 0\npush 0\npush local\npush 1\nadd\nmov local\npush 1\ncall Sleep\npop\njmp top"),
        BriAsmOrFail("push 1\npush 0\ndiv"),
        BriAsmOrFail("top: jmp top"),
        BriAsmOrFail("push 1\ncall PlaySE"),
        BriAsmOrFail("push \"a\"\npush \"b\"\ncall strcmp\npush 7\ncall Rand"),
    };
    std::vector<PxUint8> badSize = seeds[2];
    BriPatchU32(badSize, 24, 0xFFFFFFF0u);
    seeds.push_back(badSize);
    for (const auto& seed : seeds) EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
    // The loader and the VM are left as they were.
    auto task = Run("push 2\npush 3\nmul");
    EXPECT_EQ(task->Stack_.Pop().GetVal(), 6);
}

}  // namespace
