// The native-function table and the natives the level runtime provides:
// row names and counts, calling order, seams, random numbers, strcmp and
// player damage.
#include "BriCallFunc.h"
#include "BriTestSupport.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"

namespace {

namespace Res = Kalvret::NativeData::Resource;

// Checks the native-function table and the natives behind it by running small assembled scripts
// and looking at what they leave on the VM stack. Results come off the stack last first, so the
// expectations read in reverse of the script. Tests that register a function in a shared row set
// it back to null before they end, and the damage tests likewise unhook their player manager. The
// death tests match the text printed when a registration, a seam call or an assertion stops the
// program.
TEST(BriCallFunc, RowsCarryTheirNamesAndArgumentCounts)
{
    struct Row { PxUint32 row; const char* name; PxSint32 argc; };
    // A sample of rows, not the whole table. MakeStr carries -1 because its argument count is
    // itself read from the stack.
    const Row rows[] = {
        {0, "---Dummy---", 0}, {1, "DbgPrint", 1}, {2, "Sleep", 1}, {4, "strcmp", 2}, {12, "StartShakeYaw", 7},
        {15, "EndOlv", 0}, {16, "Damage", 3}, {80, "SetLightScatteringParam", 14},
        {81, "SetLightScatteringParamLerp", 15}, {83, "SetParallelLight", 9}, {85, "SetPointLight", 11},
        {159, "Obj_SetDamageAction", 7}, {181, "StageLoadMatAnimBGObject", 6}, {241, "MakeExplosion", 5},
        {264, "GetHeight", 3}, {265, "DebugDisp", 3}, {266, "MakeStr", -1},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(FuncStringTable[r.row], r.name) << r.row;
        EXPECT_EQ(FuncArgCountTable[r.row], r.argc) << r.row;
    }
    EXPECT_EQ(HexToFuncArray[0], nullptr);
    EXPECT_EQ(GetBriCallFunc_FromBinHex(2), &BriVM::BRF_Sleep);
    // Row 2 has a real implementation, while row 266 is a seam until a function is registered for
    // it.
    EXPECT_FALSE(BriIsSeamCallFunc(2));
    EXPECT_TRUE(BriIsSeamCallFunc(266));
}

class BriCallFuncTest : public BriTest {};

// Filled by TwoArgs and read by the test once the script has run.
PxSint32 s_first, s_second;
int TwoArgs(BriVMTask& VM)
{
    // The last argument is on top, so it is popped first. Packing as first * 10 + second makes the
    // order visible: 5 and 7 give 57, swapped they would give 75.
    s_second = VM.Stack_.Pop().GetIntVal();
    s_first = VM.Stack_.Pop().GetIntVal();
    VM.Stack_.Push(BriVMStackValue(s_first * 10 + s_second));
    return 0;
}

TEST_F(BriCallFuncTest, ArgumentsArriveInDeclarationOrderAndTheResultStays)
{
    BriSetCallFunc(24, "Obj_SetMaxHP", TwoArgs);
    auto task = Run("push 5\npush 7\ncall Obj_SetMaxHP");
    // Null turns the row back into a seam, which the last check of this test confirms; later tests
    // then find the table as it was.
    BriSetCallFunc(24, "Obj_SetMaxHP", nullptr);
    EXPECT_EQ(s_first, 5);
    EXPECT_EQ(s_second, 7);
    EXPECT_EQ(task->Stack_.Pop().GetVal(), 57);
    EXPECT_TRUE(BriIsSeamCallFunc(24));
}

TEST_F(BriCallFuncTest, Row266CanBeCalledOnceRegistered)
{
    BriSetCallFunc(266, "MakeStr", TwoArgs);
    // Called by row number instead of by name; 1 and 2 give 12.
    auto task = Run("push 1\npush 2\ncall 266");
    BriSetCallFunc(266, "MakeStr", nullptr);
    EXPECT_EQ(task->Stack_.Pop().GetVal(), 12);
}

TEST_F(BriCallFuncTest, RandDrawsFromTheLevelGenerator)
{
    Res::g_RandGen.SetSeed(0xDEADBEEF);
    EXPECT_EQ(Res::g_RandGen.GetSeed(), 0xDEADBEEFu);
    // A second generator with the same seed predicts the script's numbers, so the test needs no
    // fixed values.
    KalvretRand expected;
    expected.SetSeed(0xDEADBEEF);
    auto task = Run("push 1000\ncall Rand\npush 1\ncall Rand\npush 0\ncall Rand\npush 1000\ncall Rand");
    // Declarators in one declaration are initialized from left to right, so r1 to r4 follow the
    // order of the script's four calls.
    const PxUint32 r1 = expected.rand(), r2 = expected.rand(), r3 = expected.rand(), r4 = expected.rand();
    (void)r2;
    (void)r3;
    EXPECT_EQ(task->Stack_.Pop().GetVal(), PxSint32(r4 % 1000));   // Rand(1) and Rand(0) took a draw each
    EXPECT_EQ(task->Stack_.Pop().GetVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetVal(), PxSint32(r1 % 1000));
}

TEST(KalvretRand, SameSeedSameSequence)
{
    KalvretRand a, b;
    a.SetSeed(0xDEADBEEF);
    // Seeded twice on purpose: the second SetSeed must leave nothing of the first.
    b.SetSeed(12345);
    b.SetSeed(0xDEADBEEF);
    bool varies = false;
    PxUint32 last = a.rand();
    EXPECT_EQ(last, b.rand());
    for (int i = 0; i < 100; ++i) {
        const PxUint32 v = a.rand();
        EXPECT_EQ(v, b.rand());
        // Guards against a generator that repeats one number, which would pass the equality
        // checks.
        varies |= v != last;
        last = v;
    }
    EXPECT_TRUE(varies);
    // Never seeded, so it must behave as one seeded with 0.
    KalvretRand zero;
    cbRand raw(0);
    EXPECT_EQ(zero.GetSeed(), 0u);
    EXPECT_EQ(zero.rand(), raw.get());   // both dropped the seed's first number
}

TEST_F(BriCallFuncTest, StrcmpComparesNarrowCopies)
{
    auto task = Run("push \"abc\"\npush \"abc\"\ncall strcmp\npush \"abc\"\npush \"abd\"\ncall strcmp\n"
                    "push \"b\"\npush \"a\"\ncall strcmp");
    // The last comparison is popped first: "b" against "a" is positive, then "abc" against "abd"
    // negative, then the equal pair 0.
    EXPECT_GT(task->Stack_.Pop().GetVal(), 0);
    EXPECT_LT(task->Stack_.Pop().GetVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetVal(), 0);
}

TEST_F(BriCallFuncTest, NativesWithoutEffectTakeTheirArgumentsAndPushZero)
{
    // The 9 at the bottom is a marker. Three calls leave three zeros above it, 4 values in all; a
    // native that popped too much or too little would shift the count or lose the 9.
    auto task = Run("push 9\npush \"stage.olvbin\"\ncall SetNextOlvFile\ncall EndOlv\npush 3\ncall DbgPrint");
    ASSERT_EQ(task->Stack_.Size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(task->Stack_.Pop().GetVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetVal(), 9);
}

struct DamageCall {
    PxSint32 pid;
    // A copy of the text, so it can still be compared after the script has finished.
    std::string attack;
    bool force;
};
std::vector<DamageCall> s_damage;

class BriDamageTest : public BriTest {
protected:
    void TearDown() override
    {
        // The registered table is a member of this fixture, so it is unhooked before the fixture
        // goes away.
        KalvretSetPlayerMgrFuncs(nullptr);
        s_damage.clear();
        BriTest::TearDown();
    }
    static PxBool Damage(PxSint32 pid, const char* attack, PxBool force)
    {
        s_damage.push_back({pid, attack, force != 0});
        return 1;
    }
    // Only the damage entry is filled; these tests use no other.
    KalvretPlayerMgrFuncs funcs_{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Damage};
};

TEST_F(BriDamageTest, DamagesThroughThePlayerManagerAndPushesZero)
{
    KalvretSetPlayerMgrFuncs(&funcs_);
    // The force flag is the raw payload: 0.5 is a float with bits set, so it forces.
    const struct {
        const char* args;
        PxSint32 pid;
        const char* attack;
        bool force;
    } cases[] = {
        {"push 0\npush \"SOLDIER_GUN\"\npush 0", 0, "SOLDIER_GUN", false},
        {"push 1\npush \"TANK_SHELL\"\npush 1", 1, "TANK_SHELL", true},
        {"push 2\npush \"FALL\"\npush 0.5", 2, "FALL", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Emptied per case so that the size check proves exactly one call.
        s_damage.clear();
        auto task = Run(std::string(c.args) + "\ncall Damage");
        ASSERT_EQ(s_damage.size(), 1u);
        EXPECT_EQ(s_damage[0].pid, c.pid);
        EXPECT_EQ(s_damage[0].attack, c.attack);
        EXPECT_EQ(s_damage[0].force, c.force);
        ASSERT_EQ(task->Stack_.Size(), 1u);
        EXPECT_EQ(task->Stack_.Pop().GetVal(), 0);
    }
    // Ids other than 0, 1 and 2 damage nobody.
    s_damage.clear();
    // Ids 3 and -1 lie on either side of the accepted range. Both calls still take their three
    // arguments and push one result, hence 2 values.
    auto task = Run("push 3\npush \"FALL\"\npush 1\ncall Damage\npush -1\npush \"FALL\"\npush 1\ncall Damage");
    EXPECT_TRUE(s_damage.empty());
    EXPECT_EQ(task->Stack_.Size(), 2u);
}

TEST_F(BriDamageTest, WithoutAPlayerManagerTheScriptGoesOn)
{
    // No table is registered here. Damage still pushes its 0, and the 7 above it shows that the
    // script ran on.
    auto task = Run("push 0\npush \"SOLDIER_GUN\"\npush 1\ncall Damage\npush 7");
    EXPECT_EQ(task->Stack_.Size(), 2u);
    EXPECT_EQ(task->Stack_.Pop().GetVal(), 7);
    EXPECT_EQ(task->Stack_.Pop().GetVal(), 0);
    EXPECT_FALSE(PlMgr_DamagePlayer(0, "SOLDIER_GUN", true));
    EXPECT_FALSE(BriIsSeamCallFunc(16));
}

class BriCallFuncDeathTest : public BriTest {};

TEST_F(BriCallFuncDeathTest, RegisteringUnderTheWrongNameStops)
{
    EXPECT_DEATH(BriSetCallFunc(2, "Rand", TwoArgs), "msg\\[ row 2 is Sleep, not Rand \\]");
    // Row 0 is refused even under its own name.
    EXPECT_DEATH(BriSetCallFunc(0, "---Dummy---", TwoArgs), "Hex = 0");
}

TEST_F(BriCallFuncDeathTest, SeamsTakeTheirArgumentsBeforeStopping)
{
    // Fewer values than the row takes: the seam's own pops stop at the stack.
    auto shortOfArgs = Load("push 1\npush 2\ncall SetLightScatteringParam");
    EXPECT_DEATH(shortOfArgs->Update(), "Brindole VM Stack is Empty");
    // MakeStr: a count n and n pairs.
    auto makeStr = Load("push 0\npush 1\npush 1\ncall MakeStr");
    EXPECT_DEATH(makeStr->Update(), "BRF_MakeStr \\(row 266\\) is not available");
    // n = 2 needs four values but two are left.
    auto makeStrShort = Load("push 0\npush 1\npush 2\ncall MakeStr");
    EXPECT_DEATH(makeStrShort->Update(), "Brindole VM Stack is Empty");
    // A negative count takes no pairs, so this ends at the seam's message and not at an empty
    // stack.
    auto makeStrNegative = Load("push -2147483648\ncall MakeStr");
    EXPECT_DEATH(makeStrNegative->Update(), "BRF_MakeStr \\(row 266\\) is not available");
}

TEST(KalvretAssertDeathTest, PrintsOneLineWithPathLineExpressionAndMessage)
{
    _pxErrorSystemInit();
    // Anchored at both ends, so extra output would fail the match. The path is printed without its
    // extension, and only the line number is left open.
    EXPECT_DEATH(KALVRET_ASSERT(1 + 1 == 3, "%s = %d", "value", 7),
                 "^tests/KalvretPlayer/Brindole/BriCallFuncTest\\([0-9]+\\)!!!Kalvret Player Assertion!!!  "
                 "exp -> \\(1 \\+ 1 == 3\\) msg\\[ value = 7 \\]\n$");
}

TEST(KalvretLog, LineIsPathLineAndText)
{
    PxCaptureOutput out;
    // Must stay directly above the log call, because the expected line number is counted from
    // here. The "%s" inside the argument checks that the text is not formatted a second time.
    const int line = __LINE__ + 1;
    KALVRET_LOG("File Loading.. : %s", "x%sy");
    EXPECT_EQ(out.Text(), "tests/KalvretPlayer/Brindole/BriCallFuncTest(" + std::to_string(line) +
                              ")File Loading.. : x%sy\n");
}

}  // namespace
