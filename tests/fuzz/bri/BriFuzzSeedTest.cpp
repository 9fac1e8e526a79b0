// Runs the compiled-script fuzz entry over scripts the assembler writes:
// arithmetic, comparisons, jumps and variable indices on numbers at and past
// the ends of their types, and every word of those scripts at the ends of
// the number types.
#include "BriAsm.h"
#include "FuzzNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<fuzznum::Bytes> Scripts()
{
    const char* const values[] = {"nan", "inf", "-inf", "1e39", "3e38", "-3e38", "-0.0", "1e-45",
                                  "-2147483648", "2147483647", "-1", "0", "7", "2.5"};
    const char* const ops[] = {"add", "sub", "mul", "div", "mod", "or", "and", "equal", "less", "greater_equal"};
    std::vector<fuzznum::Bytes> scripts;
    for (const char* a : values) {
        std::string source;
        for (const char* b : values) {
            for (const char* op : ops) source += std::string("push ") + a + "\npush " + b + "\n" + op + "\npop\n";
        }
        // As a jump condition, a negation and a variable index.
        source += std::string("push ") + a + "\nnot\njze skip\nskip:\n";
        source += std::string("push ") + a + "\npush 1\nmov local\n";
        source += std::string("push ") + a + "\npush object\npop\n";
        source += std::string("push ") + a + "\npush 2\nmov global\n";
        const BriAsmResult r = BriAssemble(source);
        EXPECT_TRUE(r.ok) << r.error;
        if (r.ok) scripts.push_back(r.image);
    }
    return scripts;
}

}  // namespace

TEST(BriFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    const std::vector<fuzznum::Bytes> scripts = Scripts();
    ASSERT_FALSE(scripts.empty());
    for (const fuzznum::Bytes& s : scripts) EXPECT_EQ(LLVMFuzzerTestOneInput(s.data(), s.size()), 0);
    fuzznum::KeepSeeds("bri", scripts, "seed");
    EXPECT_GT(fuzznum::RunAndKeep("bri", fuzznum::WordSeeds({scripts[0], scripts[8]}, fuzznum::Shape{0, 1500})), 0u);
}
