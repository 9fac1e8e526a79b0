// Script values: typing and conversions, the value stack and variable scopes.
#include "BriTestSupport.h"
#include "BriVMValue.h"

#include <cmath>
#include <limits>

namespace {

// Checks how script values are typed, converted, stacked and stored in variable scopes. A value is
// 32 bits plus a type mark, 1 for float and 0 for integer, and the readers differ in whether they
// convert by that mark or return the bits untouched. Bits gives the expected raw pattern of a
// float by copying its bytes, since a cast would convert the number: 1.5f gives 0x3FC00000, not 1.
// The death tests call _pxErrorSystemInit themselves because they do not use the BriTest fixture.
PxSint32 Bits(float f)
{
    PxSint32 b;
    memcpy(&b, &f, 4);
    return b;
}

TEST(BriVMStackValue, ConstructorsTypeAndKeepTheLow32Bits)
{
    struct Case { const char* what; BriVMStackValue v; PxUint8 attr; PxSint32 val; };
    // Wider integers keep only their low half: 0x1234567890 becomes 0x34567890. The char row
    // expects -2, which needs a platform where plain char is signed.
    const Case cases[] = {
        {"float", BriVMStackValue(2.5f), 1, Bits(2.5f)},
        {"double narrowed", BriVMStackValue(0.1), 1, Bits(0.1f)},
        {"unsigned char zero-extends", BriVMStackValue((unsigned char)0xFF), 0, 255},
        {"unsigned short zero-extends", BriVMStackValue((unsigned short)0xFFFF), 0, 65535},
        {"char sign-extends", BriVMStackValue(char(-2)), 0, -2},
        {"short sign-extends", BriVMStackValue(short(-300)), 0, -300},
        {"int", BriVMStackValue(-7), 0, -7},
        {"unsigned int as is", BriVMStackValue(0xFFFFFFFFu), 0, -1},
        {"long keeps 32 bits", BriVMStackValue(long(0x1234567890L)), 0, 0x34567890},
        {"unsigned long keeps 32 bits", BriVMStackValue((unsigned long)0xFFFFFFFF80000000ul), 0, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.GetAttr(), c.attr) << c.what;
        EXPECT_EQ(c.v.GetVal(), c.val) << c.what;
    }
}

TEST(BriVMStackValue, ReadersConvertAsTheTableSays)
{
    const BriVMStackValue neg(-1.5f);
    EXPECT_EQ(neg.GetIntVal(), -1);                       // truncated toward zero
    EXPECT_EQ(PxUint32(neg.GetVal()), 0xBFC00000u);       // raw bits
    EXPECT_EQ(PxUint32(neg), 4294967295u);                 // -1 wraps modulo 2^32
    EXPECT_EQ(int(neg), -1);
    EXPECT_FLOAT_EQ(BriVMStackValue(3).GetFloatVal(), 3.0f);
    EXPECT_TRUE(BriVMStackValue(1.0f).IsFloat());
    EXPECT_FALSE(BriVMStackValue(1).IsFloat());

    // 16777217 is 2^24 + 1, the first integer a float cannot hold. GetIntVal returns it exactly,
    // while the int conversion passes through a float and rounds it to 16777216.
    const BriVMStackValue big(16777217);
    EXPECT_EQ(big.GetIntVal(), 16777217);
    EXPECT_EQ(int(big), 16777216);   // through single precision

    BriVMStackValue v;
    // This form stores the bits as given under the type passed in, so they must already be a
    // float's pattern; the one-argument form below takes over type and bits together.
    v.SetVal(1, Bits(7.75f));
    EXPECT_EQ(v.GetIntVal(), 7);
    v.SetVal(BriVMStackValue(9));
    EXPECT_EQ(v.GetAttr(), 0);
    EXPECT_EQ(v.GetVal(), 9);
}

// GetIntVal answers INT32_MIN for NaN and for values past the int range. 2147483520 is the largest
// float below 2^31 and still converts exactly. The unsigned conversion wraps instead: 3e9 fits
// below 2^32, and 1e30f is a multiple of 2^32, so 0 is left.
TEST(BriVMStackValue, OutOfRangeFloatsConvertWithoutUndefinedBehaviour)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(BriVMStackValue(nan).GetIntVal(), INT32_MIN);
    EXPECT_EQ(BriVMStackValue(3e9f).GetIntVal(), INT32_MIN);
    EXPECT_EQ(BriVMStackValue(-2147483648.0f).GetIntVal(), INT32_MIN);
    EXPECT_EQ(BriVMStackValue(2147483520.0f).GetIntVal(), 2147483520);
    EXPECT_EQ(PxUint32(BriVMStackValue(3e9f)), 3000000000u);
    EXPECT_EQ(PxUint32(BriVMStackValue(1e30f)), 0u);
}

TEST(BriVMStack, PopsLastPushedFirst)
{
    BriVMStack stack;
    stack.Push(BriVMStackValue(1));
    stack.Push(BriVMStackValue(2.0f));
    EXPECT_EQ(stack.Size(), 2u);
    EXPECT_TRUE(stack.Pop().IsFloat());
    EXPECT_EQ(stack.Pop().GetVal(), 1);
    EXPECT_TRUE(stack.Empty());
}

TEST(BriVMStackDeathTest, EmptyPopStopsWithTheStackMessage)
{
    _pxErrorSystemInit();
    BriVMStack stack;
    // The line number in the message is matched as any digits, so edits to the stack's source do
    // not break the test.
    EXPECT_DEATH(stack.Pop(),
                 "KalvretPlayer/Brindole/BriVMValue\\([0-9]+\\)!!!Kalvret Player Assertion!!!  "
                 "exp -> \\(!Stack_.empty\\(\\)\\) msg\\[ Brindole VM Stack is Empty... \\]\n");
}

TEST(BriVMVariableManager, ClearSetsIntegerZeroAndSetCopiesBoth)
{
    BriVMVariableManager vars;
    EXPECT_EQ(vars.GetSize(), 0u);
    vars.AllocVariable(4);
    vars.ClearVariable();
    for (PxUint32 i = 0; i < 4; ++i) {
        EXPECT_EQ(vars.GetVar(i).GetAttr(), 0);
        EXPECT_EQ(vars.GetVar(i).GetVal(), 0);
    }
    vars.SetVar(3, BriVMStackValue(1.5f));
    EXPECT_TRUE(vars.GetVar(3).IsFloat());
    EXPECT_FLOAT_EQ(vars.GetVar(3).GetFloatVal(), 1.5f);
}

// Valid indexes for 256 variables are 0 to 255. The index is unsigned, so -1 arrives as 4294967295
// and fails the same upper bound check.
TEST(BriVMVariableManagerDeathTest, IndexAtTheSizeStopsWithSizeAndIndex)
{
    _pxErrorSystemInit();
    BriVMVariableManager vars;
    vars.AllocVariable(256);
    vars.ClearVariable();
    EXPECT_DEATH(vars.GetVar(256), "exp -> \\(ArrSize_ > No\\) msg\\[ ArrSize_ = 256, No = 256 \\]");
    EXPECT_DEATH(vars.SetVar(PxUint32(-1), BriVMStackValue(0)), "ArrSize_ = 256, No = 4294967295 \\]");
}

}  // namespace
