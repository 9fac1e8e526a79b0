// The instruction set: each instruction as a small assembled program with
// its expected result, and the faults that stop the program.
#include "BriInstruct.h"
#include "BriTestSupport.h"

namespace {

// Gives a float's bit pattern as an integer, so float and integer results share one expected
// column and compare exactly. Equal bits are a stricter test than equal values: 0.0 and -0.0 would
// differ.
PxSint32 Bits(float f) { return BriFloatBits(f); }

struct ProgramCase {
    const char* name;
    const char* source;
    PxUint8 attr;     // top of the stack at the end
    // The raw payload: the number itself when attr is 0, the float's bit pattern when attr is 1.
    PxSint32 val;
    size_t depth;     // stack size at the end, the top included
};

class BriInstructTest : public BriTest {};

TEST_F(BriInstructTest, ProgramsLeaveTheirResult)
{
    // In each source the left operand is pushed first, so "push 10, push 3, sub" gives 7. For mov
    // the index goes below the value. Truncation comes before the operation: 7.9 mod 2.5 becomes 7
    // mod 2, which is 1. jze and not look at the raw payload, and -0.0 has its sign bit set, so it
    // counts as non-zero. jze also consumes the value it tests: with +0.0 only the 9 is left,
    // hence depth 1, while -0.0 falls through to push 2 and ends at depth 2.
    const ProgramCase cases[] = {
        {"push int", "push 7", 0, 7, 1},
        {"push float", "push 2.5", 1, Bits(2.5f), 1},
        {"int + float is float", "push 7\npush 2.0\nadd", 1, Bits(9.0f), 1},
        {"int / int truncates", "push 7\npush 2\ndiv", 0, 3, 1},
        {"negative / truncates toward zero", "push -7\npush 2\ndiv", 0, -3, 1},
        {"float / float", "push 7.0\npush 2\ndiv", 1, Bits(3.5f), 1},
        {"float / zero is inf", "push 1.0\npush 0\ndiv", 1, Bits(std::numeric_limits<float>::infinity()), 1},
        {"mod keeps the sign of lhs", "push -7\npush 2\nmod", 0, -1, 1},
        {"mod truncates floats first", "push 7.9\npush 2.5\nmod", 0, 1, 1},
        {"sub order", "push 10\npush 3\nsub", 0, 7, 1},
        {"mul wraps", "push 65536\npush 65536\nmul", 0, 0, 1},
        {"add wraps", "push 2147483647\npush 1\nadd", 0, INT32_MIN, 1},
        {"sub wraps", "push -2147483648\npush 1\nsub", 0, INT32_MAX, 1},
        {"float mul", "push 1.5\npush 2\nmul", 1, Bits(3.0f), 1},
        {"and truncates 0.5", "push 0.5\npush 1\nand", 0, 0, 1},
        {"and both", "push 2\npush -1\nand", 0, 1, 1},
        {"or one", "push 0\npush 3\nor", 0, 1, 1},
        {"or none", "push 0\npush 0.9\nor", 0, 0, 1},
        {"equal across types", "push 1.0\npush 1\nequal", 0, 1, 1},
        {"equal ints", "push 1\npush 2\nequal", 0, 0, 1},
        {"not_equal", "push 1\npush 2\nnot_equal", 0, 1, 1},
        {"less", "push 1\npush 2\nless", 0, 1, 1},
        {"less float", "push 2.5\npush 2\nless", 0, 0, 1},
        {"less_equal", "push 2\npush 2\nless_equal", 0, 1, 1},
        {"greater", "push 3\npush 2\ngreater", 0, 1, 1},
        {"greater_equal", "push 1\npush 2\ngreater_equal", 0, 0, 1},
        {"not of zero", "push 0\nnot", 0, 1, 1},
        {"not of -0.0 is raw non-zero", "push -0.0\nnot", 0, 0, 1},
        {"not of +0.0", "push 0.0\nnot", 0, 1, 1},
        {"pop drops the top", "push 1\npush 2\npop", 0, 1, 1},
        {"jmp skips", "push 1\njmp end\npush 2\nend: push 3", 0, 3, 2},
        {"jze jumps on zero", "push 9\npush 0\njze end\npush 2\nend: push 3", 0, 3, 2},
        {"jze falls through on non-zero", "push 9\npush 1\njze end\npush 2\nend:", 0, 2, 2},
        {"jze: -0.0 does not jump", "push 9\npush -0.0\njze end\npush 2\nend:", 0, 2, 2},
        {"jze: +0.0 jumps", "push 9\npush 0.0\njze end\npush 2\nend:", 0, 9, 1},
        {"local write then read", "push 5\npush 42\nmov local\npush 5\npush local", 0, 42, 1},
        {"object scope", "push 1\npush 2.5\nmov object\npush 1\npush object", 1, Bits(2.5f), 1},
        {"global scope", "push 2047\npush -3\nmov global\npush 2047\npush global", 0, -3, 1},
        {"variable index truncates float", "push 3\npush 8\nmov local\npush 3.9\npush local", 0, 8, 1},
        {"locals start at integer 0", "push 200\npush local", 0, 0, 1},
        {"call leaves one result", "push 4\ncall DbgPrint", 0, 0, 1},
    };
    for (const ProgramCase& c : cases) {
        auto task = Run(c.source);
        // Checked before the pop, which would change the size and stops the program on an empty
        // stack. A wrong depth ends the whole test here, whereas the two checks below let later
        // rows run.
        ASSERT_EQ(task->Stack_.Size(), c.depth) << c.name;
        const BriVMStackValue top = task->Stack_.Pop();
        EXPECT_EQ(top.GetAttr(), c.attr) << c.name;
        EXPECT_EQ(top.GetVal(), c.val) << c.name;
    }
}

TEST_F(BriInstructTest, MovConsumesBothValuesAndPushesNothing)
{
    // mov takes the value 3 from the top, then the index 2 beneath it. The 1 stays, so the size is
    // 1 and local 2 holds 3.
    auto task = Run("push 1\npush 2\npush 3\nmov local");
    EXPECT_EQ(task->Stack_.Size(), 1u);
    EXPECT_EQ(task->GetLocalVar(2).GetVal(), 3);
}

// An opcode is the index into both tables, so inserting a row would renumber the opcodes after it
// and change what assembled images mean.
TEST_F(BriInstructTest, NamesTableFollowsTheOpcodes)
{
    EXPECT_STREQ(InstStringTable[0], "---Dummy---");
    EXPECT_STREQ(InstStringTable[1], "push");
    EXPECT_STREQ(InstStringTable[13], "not_equal");
    EXPECT_STREQ(InstStringTable[20], "not");
    // Row 0 has a name but no handler. Opcode 0 therefore passes the range check and is stopped by
    // the null check instead.
    EXPECT_EQ(HexToInstArray[0], nullptr);
    EXPECT_EQ(GetBriInstruct_FromBinHex(18), &BriInstruct::BRK_jmp);
}

struct FaultCase {
    const char* name;
    const char* source;
    const char* message;   // regex on the assertion line
};

// The DeathTest suffix makes googletest run this suite ahead of the ordinary ones, before they can
// start threads that a fork would not carry over.
class BriInstructDeathTest : public BriTest {};

TEST_F(BriInstructDeathTest, FaultsStopInOrder)
{
    // Messages are searched as regular expressions, so literal brackets and parentheses are
    // escaped. Indices are compared unsigned: -1 shows up as 4294967295 and fails the upper bound.
    // Dividing -2147483648 by -1 would give 2147483648, one more than the largest integer, and mod
    // stops on the same pair. The .raw rows give opcode, attribute and operand directly, for
    // encodings the mnemonics don't produce.
    const FaultCase cases[] = {
        {"div by zero", "push 1\npush 0\ndiv", "exp -> \\(Rhs.GetIntVal\\(\\) != 0\\) msg\\[ Brindole VM divide by zero \\]"},
        {"mod by zero", "push 1\npush 0\nmod", "divide by zero"},
        {"mod by 0.5 truncates to zero", "push 1\npush 0.5\nmod", "divide by zero"},
        {"most negative / -1", "push -2147483648\npush -1\ndiv", "Brindole VM divide overflow"},
        {"most negative % -1", "push -2147483648\npush -1\nmod", "Brindole VM divide overflow"},
        {"opcode 0", ".raw 0 0 0", "exp -> \\(HexToInstArray\\[Hex\\] != NULL\\) msg\\[ Invalid instruction index : Hex = 0 \\]"},
        {"opcode 21", ".raw 21 0 0", "exp -> \\(Hex < BRI_INST_MAX\\) msg\\[  \\]"},
        {"call row 0", "call 0", "Invalid function index : Hex = 0"},
        {"call row 267", "call 267", "exp -> \\(Hex < BRI_FUNC_MAX\\)"},
        {"call row -1", "call -1", "exp -> \\(Hex < BRI_FUNC_MAX\\)"},
        {"push attr 2", ".raw 1 2 0", "msg\\[ Error : Unknown Param Attr \\]"},
        {"mov attr 0", "push 1\npush 2\n.raw 3 0 0", "msg\\[ Error : Unknown Param Attr \\]"},
        {"pop of empty stack", "pop", "Brindole VM Stack is Empty"},
        {"binary op short of a value", "push 1\nadd", "Brindole VM Stack is Empty"},
        {"local index 256", "push 256\npush local", "ArrSize_ = 256, No = 256"},
        {"local index -1", "push -1\npush 0\nmov local", "ArrSize_ = 256, No = 4294967295"},
        {"global index 2048", "push 2048\npush global", "ArrSize_ = 2048, No = 2048"},
        {"a seam native names itself", "push 1\ncall PlaySE", "msg\\[ BRF_PlaySE \\(row 100\\) is not available in this build \\]"},
        {"runaway loop", "top: jmp top", "no sleep within 1000000 instructions"},
    };
    for (const FaultCase& c : cases) {
        // Loading stays outside EXPECT_DEATH, so each image, even one with a bad opcode, must load
        // in the parent. Only Update runs in the child that dies, and the loop goes on to the next
        // row.
        auto task = Load(c.source);
        EXPECT_DEATH(task->Update(), c.message) << c.name;
    }
}

TEST_F(BriInstructDeathTest, MissingScopesStop)
{
    auto task = Load("push 0\npush object");
    // The scope is removed after loading and before Update, so the stop comes from the instruction
    // that uses it: a read here, a write in the global case below.
    task->SetObjectVarMgr(nullptr);
    // NULL expands to __null under GCC and Clang, and the pattern matches that expanded text.
    EXPECT_DEATH(task->Update(), "exp -> \\(pObjectVarMgr_ != __null\\) msg\\[  \\]");
    auto global = Load("push 0\npush 1\nmov global");
    global->SetGlobalVarMgr(nullptr);
    EXPECT_DEATH(global->Update(), "exp -> \\(pGlobalVarMgr_ != __null\\)");
}

}  // namespace
