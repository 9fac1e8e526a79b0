// Action programs run as frame actions: each row's program leaves its result
// in the root clip's variable r, compared as type and text after the frame.
#include "ZelFixture.h"

#include "zelRender.h"

#include <cmath>

using namespace zel;

namespace {

// The enum value is the index, so the names must stand in the order of VARIABLETYPE; a new type
// put in the middle shifts every later name. The cast to unsigned turns a negative value into a
// large one, so a single comparison sends both ends of the range to "?".
const char* TypeName(VARIABLETYPE t)
{
    static const char* const names[] = {"string", "float", "null", "undefined", "register", "boolean", "double",
                                        "integer", "const8", "const16", "number", "cfunction", "object"};
    return unsigned(t) < std::size(names) ? names[t] : "?";
}

// Type and text are joined because the text alone can hide a wrong type: null the value and null
// the string print alike, but read null:null and string:null here.
std::string Describe(const Variable& v) { return std::string(TypeName(v.GetType())) + ":" + v.ToStringValue(); }

// One table line. The name is used as the failure message, since many rows share one assertion.
struct Row {
    const char* name;
    const char* program;   // leaves its result on the stack
    const char* result;    // type:text of r
};

}  // namespace

// Run wraps a fragment of assembler into a one-frame animation and reads back its result; Table
// does this for a list of rows, with a new animation for each.
class ZelActionTest : public ZelTest {
protected:
    // The program runs in frame 0 and its result is stored in r.
    std::string Run(const std::string& program, int frames = 1)
    {
        // The name "r" is pushed before the program, so it lies under the result and definelocal
        // finds the value on top and the name below. The program must therefore leave exactly one
        // value more than it found. Anything else pairs the wrong values, and r is not set as
        // expected.
        Decoder& d = Load("actions\n  push \"r\"\n" + program + "\n  definelocal\nend\nframe\n");
        // The actions belong to frame 0 and run in the first Play, not in Load.
        for (int i = 0; i < frames; ++i) d.Play();
        // The result is turned into a string of its own before the decoder is dropped; d must not
        // be used after the pop_back.
        const std::string r = Describe(d.GetVariable("r"));
        decoders.pop_back();
        // The action stack does not belong to one decoder, so a value left behind here would lie
        // under the operands of the next program.
        EXPECT_EQ(action_StackSize(), 0u);
        return r;
    }

    void Table(const std::vector<Row>& rows)
    {
        // EXPECT rather than ASSERT lets the later rows run after a mismatch.
        for (const Row& row : rows) EXPECT_EQ(Run(row.program), row.result) << row.name;
    }
};

TEST_F(ZelActionTest, Arithmetic)
{
    // The value pushed first is the left operand: 10, 4 gives 10 - 4 = 6. Modulo works on integers
    // and takes the sign of the left operand, and a divisor of 0.4 truncates to 0 and gives null.
    // Increment truncates too, so 1.5 becomes 1 + 1 = 2. The -nan text depends on the platform: 0
    // / 0 yields a NaN with its sign bit set on x86, but clear on ARM.
    Table({
        {"add", "push 1.5, 2; add", "float:3.500000"},
        {"add texts", "push \"2\", \"3.5\"; add", "float:5.500000"},
        {"subtract", "push 10, 4; subtract", "float:6.000000"},
        {"multiply", "push 3, 2.5; multiply", "float:7.500000"},
        {"divide", "push 7, 2; divide", "float:3.500000"},
        {"divide by zero", "push 1, 0; divide", "float:inf"},
        {"zero by zero", "push 0, 0; divide", "float:-nan"},
        {"modulo", "push -7, 2; modulo", "integer:-1"},
        {"modulo sign", "push 7, -2; modulo", "integer:1"},
        {"modulo by zero", "push 5, 0.4; modulo", "null:null"},
        {"modulo overflow", "push -2147483648, -1; modulo", "integer:0"},
        {"increment", "push 1.5; increment", "integer:2"},
        {"increment wraps", "push 2147483647; increment", "integer:-2147483648"},
        {"decrement", "push \"10\"; decrement", "integer:9"},
        {"to integer", "push -3.9; tointeger", "integer:-3"},
    });
}

TEST_F(ZelActionTest, Add2ChoosesByItsFirstOperand)
{
    // The first operand is the one pushed first, and the other is converted to suit it. With 1,
    // 0.5 the sum is an integer, 1 + 0 = 1, while 1.5, 2 stays a float. A boolean counts as an
    // integer, and the text "7x" is read up to its first non-digit, so 1 + 7 = 8. stringadd joins
    // texts whatever the types are.
    Table({
        {"texts", "push \"ab\", \"cd\"; add2", "string:abcd"},
        {"text and number", "push \"n=\", 4; add2", "string:n=4"},
        {"integer and float", "push 1, 0.5; add2", "integer:1"},
        {"float and integer", "push 1.5, 2; add2", "float:3.500000"},
        {"integer and text", "push 1, \"7x\"; add2", "integer:8"},
        {"boolean and integer", "push true, 2; add2", "integer:3"},
        {"wraps", "push 2147483647, 1; add2", "integer:-2147483648"},
        {"string add", "push \"ab\", \"cd\"; stringadd", "string:abcd"},
        {"string add numbers", "push 1, 2; stringadd", "string:12"},
    });
}

TEST_F(ZelActionTest, Comparisons)
{
    // The value pushed first stands on the left, so 1, 2 with less asks 1 < 2. The dup after 0 / 0
    // compares one NaN with itself, which must still be unequal.
    Table({
        {"equals", "push 2, 2.0; equals", "boolean:true"},
        {"equals nan", "push 0, 0; divide; dup; equals", "boolean:false"},
        {"less", "push 1, 2; less", "boolean:true"},
        {"less2", "push 2, 1; less2", "boolean:false"},
        {"greater", "push 2, 1; greater", "boolean:true"},
        {"string equals", "push \"a\", \"a\"; stringequals", "boolean:true"},
        {"string equals case", "push \"a\", \"A\"; stringequals", "boolean:false"},
    });
}

TEST_F(ZelActionTest, Equals2FollowsItsOwnRules)
{
    // The type of x decides how the other value is converted, so the order of operands matters.
    // With x = 1.5 the integer 1 is unequal, but with x = 1 the 1.5 truncates to 1 and matches.
    // Likewise 0.2 equals null. An object is not equal to itself here, although strictequals says
    // it is, and undefined does not match the text it prints as.
    Table({
        // x is the value pushed last
        {"integer then float", "push 1, 1.5; equals2", "boolean:false"},
        {"float then integer", "push 1.5, 1; equals2", "boolean:true"},
        {"close floats", "push 0.1f, 0.1; equals2", "boolean:true"},
        {"null undefined", "push null, undefined; equals2", "boolean:false"},
        {"null null", "push null, null; equals2", "boolean:true"},
        {"null zero", "push null, 0; equals2", "boolean:true"},
        {"zero null", "push 0.2, null; equals2", "boolean:true"},
        {"text number", "push \"12\", 12; equals2", "boolean:true"},
        {"text float", "push \"1.5\", 1.5; equals2", "boolean:true"},
        {"true one", "push true, 1; equals2", "boolean:true"},
        {"texts", "push \"x\", \"x\"; equals2", "boolean:true"},
        {"nan", "push 0, 0; divide; dup; equals2", "boolean:false"},
        {"same object", "push 0; initarray; dup; equals2", "boolean:false"},
        {"undefined text", "push undefined, \"undefined\"; equals2", "boolean:false"},
    });
}

TEST_F(ZelActionTest, StrictEqualsNeedsTheSameTypeClass)
{
    // Integer and float form one class, so 1 and 1.0 are equal, while text and number differ
    // before their values count. Objects compare by identity: dup gives the same array twice, two
    // initarray calls give two arrays. Host functions such as Math.sin compare equal to themselves
    // as well.
    Table({
        {"1 and 1.0", "push 1, 1.0; strictequals", "boolean:true"},
        {"text and number", "push \"1\", 1; strictequals", "boolean:false"},
        {"null and undefined", "push null, undefined; strictequals", "boolean:false"},
        {"undefined", "push undefined, undefined; strictequals", "boolean:true"},
        {"booleans", "push true, false; strictequals", "boolean:false"},
        {"same object", "push 0; initarray; dup; strictequals", "boolean:true"},
        {"two objects", "push 0; initarray; push 0; initarray; strictequals", "boolean:false"},
        {"nan", "push 0, 0; divide; dup; strictequals", "boolean:false"},
        {"math functions", "push \"Math\"; getvariable; push \"sin\"; getmember; dup; strictequals", "boolean:true"},
    });
}

TEST_F(ZelActionTest, LogicAndBits)
{
    // The operators and and or work on bits and not on truth values: 12 and 10 is 1100 & 1010 = 8.
    // not truncates first, so 0.5 counts as 0 and gives true. Shift counts are taken modulo 32, so
    // 33 shifts by 1. The logical right shift fills with zeros, leaving 15 from -1 by 28, and its
    // result is stored as a signed integer, hence -1 for a shift by 0.
    Table({
        {"and", "push 12, 10; and", "integer:8"},
        {"or", "push 12, 3; or", "integer:15"},
        {"not zero", "push 0; not", "boolean:true"},
        {"not half", "push 0.5; not", "boolean:true"},
        {"bit and", "push 12, 10; bitand", "integer:8"},
        {"bit or", "push 12, 3; bitor", "integer:15"},
        {"bit xor", "push 6, 3; bitxor", "integer:5"},
        {"left shift", "push 1, 4; bitlshift", "integer:16"},
        {"shift modulo 32", "push 1, 33; bitlshift", "integer:2"},
        {"arithmetic right", "push -8, 1; bitrshift", "integer:-4"},
        {"arithmetic right modulo 32", "push -8, 33; bitrshift", "integer:-4"},
        {"logical right of -1 by 0", "push -1, 0; biturshift", "integer:-1"},
        {"logical right of -1 by 28", "push -1, 28; biturshift", "integer:15"},
    });
}

TEST_F(ZelActionTest, Strings)
{
    // Lengths count bytes, also in the mb form: the two bytes C3 A9 are one character in UTF-8 but
    // count as 2. A number is measured by its printed text, 1.500000, which has 8 characters.
    // stringextract takes a start counted from 0 and a count; a range that leaves the text gives
    // an empty string and is not clipped, so 4, 3 on six characters does not yield "ef".
    Table({
        {"length", "push \"h\\u00e9\"; stringlength", "integer:6"},
        {"length of a number", "push 1.5; stringlength", "integer:8"},
        {"mb length counts bytes", "push \"\xC3\xA9\"; mbstringlength", "integer:2"},
        {"extract", "push \"abcdef\", 1, 3; stringextract", "string:bcd"},
        {"extract to the end", "push \"abcdef\", 4, 2; stringextract", "string:ef"},
        {"extract past the end", "push \"abcdef\", 4, 3; stringextract", "string:"},
        {"extract negative", "push \"abcdef\", -1, 2; stringextract", "string:"},
    });
}

TEST_F(ZelActionTest, StackRegistersAndConstants)
{
    // storeregister leaves its value on the stack, so these rows pop it before they read the
    // register. A store to register 9 is dropped and the read gives undefined, while a pool index
    // past the end gives an empty string. In "pop from empty" the first pop already takes the name
    // "r", so definelocal has nothing to store and r reads as undefined.
    Table({
        {"pop", "push 1, 2; pop", "integer:1"},
        {"duplicate", "push 3; dup; add2", "integer:6"},
        {"swap", "push 10, 4; swap; subtract", "float:-6.000000"},
        {"register", "push 5; storeregister 2; pop; push r2, r2; add2", "integer:10"},
        {"register past four", "push 5; storeregister 9; pop; push r9", "undefined:undefined"},
        {"empty register", "push r1", "undefined:undefined"},
        {"pool", "constantpool \"zero\" \"one\"; push c:1", "string:one"},
        {"pool wide", "constantpool \"a\"; push c16:0", "string:a"},
        {"pool past its end", "constantpool \"a\"; push c:7", "string:"},
        {"float operand", "push 1.0f", "float:1.000000"},
        {"double operand", "push 0.1", "float:0.100000"},
        {"boolean operand", "push true", "boolean:true"},
        {"null operand", "push null", "null:null"},
        {"pop from empty", "pop; pop; pop; pop", "undefined:undefined"},
    });
    // A double operand rounds to the nearest float.
    EXPECT_EQ(Run("push 0.1; push 0.1f; strictequals"), "boolean:true");
    // tointeger makes 0 of 0.1, so the difference is 0 - 0.1. A conversion that rounded up or left
    // the value alone would give another result.
    EXPECT_EQ(Run("push 0.1; tointeger; push 0.1; subtract"), "float:-0.100000");
}

TEST_F(ZelActionTest, BranchesCountEncodedBytes)
{
    // In the raw jump 99 is the code, 02 00 the length of its body and 00 00 the offset, which
    // counts from the end of the record; 0 thus goes on with the next one. The condition of an if
    // is read as an integer: 0.5, undefined and the text "true" do not jump, and 1 + 10 = 11 is
    // left. The loop ends when r0 < 5 first fails, at 5.
    Table({
        {"jump 0", "push 1; raw 99 02 00 00 00; push 2; add2", "integer:3"},
        {"jump over one", "push 1; jump over; push 100; over:; push 2; add2", "integer:3"},
        {"loop", "push 0; storeregister 0; pop; top:; push r0; increment; storeregister 0; push 5; less2; not; if done; jump top; done:; push r0",
         "integer:5"},
        {"if half", "push 1; push 0.5; if skip; push 10; add2; skip:", "integer:11"},
        {"if text true", "push 1; push \"true\"; if skip; push 10; add2; skip:", "integer:11"},
        {"if undefined", "push 1; push undefined; if skip; push 10; add2; skip:", "integer:11"},
        {"if one", "push 1; push 1; if skip; push 10; add2; skip:", "integer:1"},
        {"if boolean", "push 1; push true; if skip; push 10; add2; skip:", "integer:1"},
    });
}

// The offset d2 ff is -46 and counts from the end of the raw jump. The records from the first push
// to that jump take 12 + 3 + 6 + 1 + 8 + 1 + 5 + 5 + 5 = 46 bytes, so the target is the first push
// itself. A record added or removed inside the loop changes that number, and the raw bytes must
// follow.
TEST_F(ZelActionTest, JumpsBackToTheFirstRecordOfAList)
{
    // A loop whose target is the list's first record.
    Decoder& d = Load(R"(
actions
  push "n"
  push "n"
  getvariable
  increment
  setvariable
  push "n"
  getvariable
  push 4
  less2
  if top_plus
  jump out
  top_plus:
  raw 99 02 00 d2 ff
  out:
end
frame
)");
    // n must exist before the frame runs, since the loop reads it at once. It counts 1, 2, 3, 4
    // and leaves when 4 < 4 fails.
    d.SetVariable("n", Variable(0));
    d.Play();
    EXPECT_EQ(d.GetVariable("n").ToIntegerValue(), 4);
}

TEST_F(ZelActionTest, VariablesLookLocalThenClipThenGlobal)
{
    // Outside a function definelocal writes to the clip, so "both" exists there and also among the
    // globals; the clip's value must win. "global" is found in the global list alone. definelocal2
    // declares a name without a value, and for "mine" it must not overwrite the 7 already there.
    Decoder& d = Load(R"(
actions
  push "both", "clip"
  definelocal
  push "fresh", 1
  setvariable
  push "both"
  getvariable
  push "global"
  getvariable
  add2
  push "seen"
  swap
  definelocal
  push "kept"
  definelocal2
  push "mine", 7
  definelocal
  push "mine"
  definelocal2
end
frame
)");
    // The globals are set after loading but before Play, because the actions look them up while
    // the frame runs.
    vl_Set(g_globalVariableList, "both", Variable("global-both"));
    vl_Set(g_globalVariableList, "global", Variable("-g"));
    d.Play();
    // "clip" from the clip and "-g" from the globals; taking the global "both" would give
    // global-both-g.
    EXPECT_EQ(d.GetVariable("seen").ToStringValue(), "clip-g");
    EXPECT_FALSE(d.GetRootClip()->IsVariable("fresh"));
    EXPECT_EQ(vl_Get(g_globalVariableList, "fresh").ToIntegerValue(), 1);
    // A name that was declared but not given a value is null, which tells it apart from an unknown
    // name, which is undefined.
    EXPECT_TRUE(d.GetVariable("kept").IsNull());
    EXPECT_EQ(d.GetVariable("mine").ToIntegerValue(), 7);
}

TEST_F(ZelActionTest, SetVariableOfANewNameFromAFrameMakesAGlobal)
{
    // Push "x" and 1, SetVariable, End: 13 bytes.
    const std::vector<u8> list = {0x96, 0x08, 0x00, 0x00, 'x', 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x1D, 0x00};
    // The push body is 8 bytes, 3 for the type and text of "x" and 5 for the type and the 32-bit
    // integer; with 3 bytes of header, SetVariable and End this makes 13. The End comes from the
    // assembler, as the source text has none.
    EXPECT_EQ(zelw::zelasm("push \"x\", 1\nsetvariable"), list);
    Decoder& d = Load("frame\n");
    TAG tag = {};
    std::vector<u8> body = list;
    // One zero byte follows the list but is not counted in tag.len. It must be added before data()
    // is taken, since push_back may move the buffer and leave the pointer dangling.
    body.push_back(0);
    tag.data = body.data();
    tag.len = u32(list.size());
    ActionTAG* actions = zel_ActionGet(&tag);
    // The list runs directly on the root clip without Play. It has no return, so its result is
    // undefined.
    const Variable result = action_Do(actions, d.GetRootClip(), nullptr);
    zel_ActionFree(actions);
    EXPECT_TRUE(result.IsUndefined());
    // These checks come after the list has been freed, so the stored value must not depend on it.
    EXPECT_EQ(vl_Get(g_globalVariableList, "x").GetType(), VAT_INTEGER);
    EXPECT_EQ(vl_Get(g_globalVariableList, "x").ToIntegerValue(), 1);
    EXPECT_FALSE(d.GetRootClip()->IsVariable("x"));
}

TEST_F(ZelActionTest, PropertiesAlwaysAddressTheRunningClip)
{
    // The text under the index names a target, yet "elsewhere" still reads the running clip.
    // Setting takes target, index and value in that order. The current frame counts from 1, so
    // frame 0 reads as 1. An index outside the table is ignored when set and gives undefined when
    // read.
    Table({
        {"x whatever the target", "push \"elsewhere\", 0; getproperty", "float:0.000000"},
        {"set then get", "push \"\", 0, 40; setproperty; push \"\", 0; getproperty", "float:40.000000"},
        {"current frame", "push \"\", 4; getproperty", "integer:1"},
        {"index past the table", "push \"\", 22; getproperty", "undefined:undefined"},
        {"negative index", "push \"\", -1, 5; setproperty; push \"\", -1; getproperty", "undefined:undefined"},
    });
}

TEST_F(ZelActionTest, MembersArraysAndMethods)
{
    // initarray takes the count from the top and then the elements, the top one becoming index 0:
    // 3, 2, 1 with count 3 is the array 1, 2, 3, and length 3 plus element 3 gives 6. dup copies
    // the reference, so a member set through one copy shows in the other. callmethod expects
    // arguments, count, object and name from bottom to top; in the pow row 2 is popped first,
    // giving pow(2, 1) = 2 where the other order would give 1.
    Table({
        {"array", "push 3, 2, 1, 3; initarray; dup; push \"length\"; getmember; swap; push \"2\"; getmember; add2",
         "integer:6"},
        {"array element", "push \"c\", \"b\", \"a\", 3; initarray; push \"1\"; getmember", "string:b"},
        {"array past its length", "push 1, 1; initarray; push \"5\"; getmember", "undefined:undefined"},
        {"array set", "push 0, 0, 2; initarray; dup; push \"1\", \"v\"; setmember; push \"1\"; getmember", "string:v"},
        {"member of a non-object", "push 5, \"x\"; getmember", "undefined:undefined"},
        {"set member of a non-object", "push 5, \"x\", 1; setmember; push 9", "integer:9"},
        {"math", "push 2, 1, \"Math\"; getvariable; push \"max\"; callmethod", "integer:2"},
        {"method arity", "function f() ; end; push 1, 2, 2, \"Math\"; getvariable; push \"pow\"; callmethod", "float:2.000000"},
        {"method of a non-object", "push 0, 7, \"m\"; callmethod", "undefined:undefined"},
        {"clip method", "push 0, \"this\"; getvariable; push \"getBytesTotal\"; callmethod; push 0; greater", "boolean:true"},
    });
}

TEST_F(ZelActionTest, CallMethodHandsOneExtraUndefinedArgument)
{
    // A static can be used by the lambda without a capture, and a lambda with captures has no
    // conversion to a plain function pointer. It keeps its value when the test is repeated in one
    // process, so it is reset below.
    static size_t seen;
    seen = 0;
    auto count = [](const std::vector<Variable>& args) -> Variable {
        seen = args.size();
        // Returning the last argument shows which one is the extra: r is undefined only if the
        // added value stands behind "a" and "b".
        return args.back();
    };
    Decoder& d = Load(R"(
actions
  push "r"
  push "b", "a", 2, "this"
  getvariable
  push "count"
  callmethod
  definelocal
end
frame
)");
    // "this" is the root clip in a frame action, so setting the variable there makes it a method
    // of that clip. It must be done before Play.
    d.SetVariable("count", Variable(CFunction(count)));
    d.Play();
    // Two arguments were pushed, and callmethod adds one.
    EXPECT_EQ(seen, 3u);
    EXPECT_TRUE(d.GetVariable("r").IsUndefined());
}

TEST_F(ZelActionTest, FunctionsTheirLocalsAndReturn)
{
    // Arguments are popped from the top, so a call pushes them in reverse: 10, 4 gives a = 4 and b
    // = 10, hence 4 - 10 = -6. With three arguments for one parameter, the one popped first, 9, is
    // kept. An unnamed function leaves itself on the stack, which is why its row pushes a name and
    // swaps before definelocal. A missing function gives undefined, and its arguments must still
    // leave the stack.
    Table({
        {"return", "function sq(v) ; push \"v\"; getvariable; dup; multiply; return; end; push 3, 1, \"sq\"; callfunction",
         "float:9.000000"},
        {"no return", "function f() ; push 1; pop; end; push 0, \"f\"; callfunction", "undefined:undefined"},
        {"anonymous", "function (a) ; push \"a\"; getvariable; return; end; push \"g\"; swap; definelocal; push 5, 1, \"g\"; callfunction",
         "integer:5"},
        {"missing function", "push 0, \"nothere\"; callfunction", "undefined:undefined"},
        {"arguments first popped first", "function sub(a, b) ; push \"a\"; getvariable; push \"b\"; getvariable; subtract; return; end; push 10, 4, 2, \"sub\"; callfunction",
         "float:-6.000000"},
        {"extra arguments dropped", "function one(a) ; push \"a\"; getvariable; return; end; push 7, 8, 9, 3, \"one\"; callfunction", "integer:9"},
        // A call by name looks in the global list and the clip, never in the locals.
        {"locals are not called", "function outer() ; function () ; push 42; return; end; push \"h\"; swap; definelocal; push 0, \"h\"; callfunction; return; end; push 0, \"outer\"; callfunction",
         "undefined:undefined"},
    });
}

// A function's variables stay with the function object between calls, and a call writes just the
// parameters it has arguments for. The first two calls pass a alone, so b has no value yet. The
// third passes a = 7 and b = 6, and the fourth, with a = 0 alone, still reads the 6.
TEST_F(ZelActionTest, AParameterWithoutArgumentKeepsItsLastValue)
{
    Decoder& d = Load(R"(
actions
  function f(a, b)
    push "b"
    getvariable
    return
  end
  push "first", 1, 1, "f"
  callfunction
  definelocal
  push "second", 5, 1, "f"
  callfunction
  definelocal
  push "third", 6, 7, 2, "f"
  callfunction
  definelocal
  push "fourth", 0, 1, "f"
  callfunction
  definelocal
end
frame
)");
    // The four calls run in one frame on one function object, and their order matters: with the
    // third call first, the other results would be 6 too.
    d.Play();
    EXPECT_TRUE(d.GetVariable("first").IsUndefined());
    EXPECT_TRUE(d.GetVariable("second").IsUndefined());
    EXPECT_EQ(d.GetVariable("third").ToIntegerValue(), 6);
    EXPECT_EQ(d.GetVariable("fourth").ToIntegerValue(), 6);
}

// A named function goes to the clip even when it is defined inside a call, whereas definelocal in
// the same body writes to the function's own variables.
TEST_F(ZelActionTest, ANamedFunctionInsideAFunctionIsStoredOnTheClip)
{
    Decoder& d = Load(R"(
actions
  function outer()
    function inner()
      push 42
      return
    end
    push "local", 1
    definelocal
  end
  push 0, "outer"
  callfunction
  pop
end
frame
)");
    d.Play();
    EXPECT_TRUE(d.GetVariable("inner").IsFunctionObject());
    EXPECT_FALSE(d.GetRootClip()->IsVariable("local"));
    // inner is called after outer has returned, so it must not depend on that call.
    EXPECT_EQ(d.Invoke("inner", {}).ToIntegerValue(), 42);
    // The cast is unchecked, so it relies on outer having been defined as a script function by the
    // frame. The variables can still be read here because they live in the function object and not
    // in the call.
    auto* outer = static_cast<ASFunction*>(d.GetVariable("outer").GetObject());
    EXPECT_EQ(vl_Get(outer->GetLocalVariables(), "local").ToIntegerValue(), 1);
    EXPECT_FALSE(vl_Is(outer->GetLocalVariables(), "inner"));
}

// The function keeps the pool in force where it was defined, although a later constantpool
// replaces it for the caller. Both reads of index 0 inside the call therefore give fn-zero.
TEST_F(ZelActionTest, AFunctionReadsPoolArgumentsAgainstItsOwnPool)
{
    Decoder& d = Load(R"(
actions
  constantpool "fn-zero" "fn-one"
  function f(a)
    push "a"
    getvariable
    push c:0
    add2
    return
  end
  constantpool "caller-zero"
  push "r", c:0, 1, "f"
  callfunction
  definelocal
  push "after", c:0
  definelocal
end
frame
)");
    d.Play();
    // The argument stays a pool index and reads the function's pool in the call.
    EXPECT_EQ(d.GetVariable("r").ToStringValue(), "fn-zerofn-zero");
    // After the call the caller's own pool must be in force again.
    EXPECT_EQ(d.GetVariable("after").ToStringValue(), "caller-zero");
}

TEST_F(ZelActionTest, RandomNumbersStayBelowTheirLimit)
{
    // The values vary, so the range is sampled by 50 draws.
    for (int i = 0; i < 50; ++i) {
        const std::string r = Run("push 10; random");
        // The first 8 characters are the type prefix. The assertion stops the test before stoi
        // meets a text that holds no number.
        ASSERT_EQ(r.substr(0, 8), "integer:");
        const int v = std::stoi(r.substr(8));
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 9);
    }
    // A limit of 0 gives 0 rather than a division by zero.
    EXPECT_EQ(Run("push 0; random"), "integer:0");
    EXPECT_EQ(Run("gettime; push 0; less"), "boolean:false");
}

// rand() x m / 2^31: the C library's value scaled, not a remainder.
TEST_F(ZelActionTest, RandomNumbersScaleTheLibraryValue)
{
    // Seeding twice with the same number makes the program draw the very value r, provided nothing
    // between the second srand and the action calls rand(). The product is taken in long long
    // because it can come near 2^62. For r = 2^30 and m = 10 the result is 5; for a negative m the
    // division truncates towards zero.
    for (int m : {10, 1000, -7, 2147483647}) {
        srand(77);
        const long long r = rand();
        srand(77);
        EXPECT_EQ(Run("push " + std::to_string(m) + "; random"), "integer:" + std::to_string(r * m / (1ll << 31))) << m;
    }
}

// Milliseconds of processor time: clock() / 1000.
TEST_F(ZelActionTest, GetTimeCountsMillisecondsOfProcessorTime)
{
    // Spins until 3 ms of processor time are used, so that a result of 0 cannot pass. Sleeping
    // would not do, since clock() does not advance while the process sleeps.
    while (clock() < 3 * CLOCKS_PER_SEC / 1000) {
    }
    // The reading must lie between two taken around it, as its exact value cannot be known.
    // Dividing by 1000 gives milliseconds because POSIX sets CLOCKS_PER_SEC to one million.
    const long long before = clock() / 1000;
    const std::string t = Run("gettime");
    const long long after = clock() / 1000;
    ASSERT_EQ(t.substr(0, 8), "integer:");
    const long long v = std::stoll(t.substr(8));
    EXPECT_GE(v, before);
    EXPECT_LE(v, after);
}

TEST_F(ZelActionTest, TraceWritesToStandardOutput)
{
    Decoder& d = Load("actions\n  push \"hello\"\n  trace\nend\nframe\n", "hud.zel");
    // Capture begins after Load, so the compared text holds just what Play prints. The name in
    // brackets is the one given to Load.
    testing::internal::CaptureStdout();
    d.Play();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Trace: hello (from hud.zel)\n");
}

TEST_F(ZelActionTest, StubsLeaveTheStackAlone)
{
    // Every stub: the 1 pushed before stays the only value.
    for (const char* stub : {"togglequality", "stopsounds", "settarget2", "removesprite", "startdrag", "enddrag", "stringless",
                             "chartoascii", "asciitochar", "mbchartoascii", "mbasciitochar", "delete", "delete2", "newobject",
                             "makehash", "typeof", "targetpath", "enumerate", "tonumber", "tostring", "newmethod", "instanceof",
                             "enumerate2", "stringgreater"}) {
        // A stub that popped or pushed a value would make definelocal pair the wrong entries, and
        // r would not be 1.
        EXPECT_EQ(Run(std::string("push 1; ") + stub), "integer:1") << stub;
    }
    EXPECT_EQ(Run("push 1; record 83 00; record 8a 00; record 8b 00; record 8d 00; record 94 00; record 9a 00; record 9e 00"),
              "integer:1");
    // clonesprite is different: it takes its three operands off the stack, so the 9 below them
    // must remain.
    EXPECT_EQ(Run("push 9, \"a\", \"b\", 3; clonesprite"), "integer:9");
    // Codes from 80 up carry a 16-bit length, here 0, and lower codes are a single byte. The
    // reader must skip both kinds to reach the End.
    EXPECT_EQ(Run("push 5; raw 01 16 2a 80 00 00 ff 00 00"), "integer:5");   // codes without a handler
}

TEST_F(ZelActionTest, TimelineActionsQueueJumps)
{
    // Frame 0 empties the log and stops, frame 1, labelled "here", appends 1 and frame 2 appends
    // 2. The log thus records which frames were entered and in what order.
    Decoder& d = Load(R"(
actions
  push "log", ""
  definelocal
  stop
end
frame
label here
actions
  push "log", "log"
  getvariable
  push "1"
  stringadd
  setvariable
end
frame
actions
  push "log", "log"
  getvariable
  push "2"
  stringadd
  setvariable
end
frame
)");
    MovieClip* root = d.GetRootClip();
    d.Play();
    d.Play();
    // The second Play must not advance, because frame 0 ended with stop.
    EXPECT_EQ(root->GetFrame(), 0);
    // The actions run outside a frame and just queue their jump; the Play at the end carries it
    // out. The list can be freed before that, since the queue does not need it.
    auto run = [&](const char* program) {
        std::vector<u8> bytes = zelw::zelasm(program);
        TAG tag = {};
        bytes.push_back(0);
        tag.data = bytes.data();
        tag.len = u32(bytes.size() - 1);
        ActionTAG* list = zel_ActionGet(&tag);
        action_Do(list, root, nullptr);
        zel_ActionFree(list);
        d.Play();
    };
    // gotoframe counts from 0, so this enters the third frame.
    run("gotoframe 2");
    EXPECT_EQ(d.GetVariable("log").ToStringValue(), "2");
    run("gotolabel \"here\"");
    EXPECT_EQ(d.GetVariable("log").ToStringValue(), "21");
    // An unknown label queues nothing, so the clip stays on frame 1 and does not run its actions
    // again.
    run("gotolabel \"absent\"");
    EXPECT_EQ(root->GetFrame(), 1);
    run("nextframe");
    EXPECT_EQ(root->GetFrame(), 2);
    run("prevframe");
    EXPECT_EQ(root->GetFrame(), 1);
    run("push 3; gotoframe2 stop");   // frames count from 1
    EXPECT_EQ(root->GetFrame(), 2);
    EXPECT_FALSE(root->IsPlay());
    run("push \"here\"; gotoframe2 play");
    EXPECT_EQ(root->GetFrame(), 1);   // the label's frame entered; playing on from the next frame
    EXPECT_TRUE(root->IsPlay());
    // The entries after "21" are nextframe 2, prevframe 1, gotoframe2 to frame 2 and the label's
    // frame 1. The missing label added none.
    EXPECT_EQ(d.GetVariable("log").ToStringValue(), "212121");
    // Frame 1 - 1 = 0, then the current frame plus the bias: frame 0 restarts the log.
    run("stop; push 1; gotoframe2 stop bias 1");
    // Two jumps were queued, to 0 and to 1 + 1 = 2, the clip having been on frame 1 when the
    // action ran. Frame 0 empties the log and frame 2 appends its 2; frame 1 is not entered.
    EXPECT_EQ(d.GetVariable("log").ToStringValue(), "2");
    EXPECT_EQ(root->GetFrame(), 2);
    run("play");
    EXPECT_TRUE(root->IsPlay());
}

// A clip-actions field: a reserved u16, the set's event word, then records of
// an event word (first bit in the file = bit 31), a size, a key code only
// with KeyPress, and an action list; a zero event word ends the set.
TEST(ZelClipActions, RecordsReadTheirKeyCodeOnlyWithKeyPress)
{
    // Event words and sizes are read differently. In an event word the byte 02 in first place is
    // bit 25 and in third place bit 9, whereas a size is little-endian, so 02 00 00 00 is 2.
    std::vector<u8> bytes = {
        0x00, 0x00,               // reserved
        0x02, 0x00, 0x02, 0x00,   // all events: EnterFrame | KeyPress
        0x02, 0x00, 0x00, 0x00,   // EnterFrame
        0x02, 0x00, 0x00, 0x00,   // record size
        0x07, 0x00,               // stop; end
        0x00, 0x00, 0x02, 0x00,   // KeyPress
        0x03, 0x00, 0x00, 0x00,   // record size
        0x41,                     // key code
        0x06, 0x00,               // play; end
        0x00, 0x00, 0x00, 0x00,   // end of the set
        0x55,                     // beyond the set: not read
    };
    // 27 is the sum 2 + 4 + 10 + 11 of the reserved field, the event word and the two records. Cut
    // there, the set ends with the data and must still give both records.
    for (size_t cut : {bytes.size(), size_t(27)}) {   // whole, and cut before the closing word
        SCOPED_TRACE(cut);
        std::vector<u8> body(bytes.begin(), bytes.begin() + cut);
        // The spare zero lies beyond tag.len, and is added before the pointer to the buffer is
        // taken.
        body.push_back(0);
        TAG tag = {};
        tag.data = body.data();
        tag.len = u32(cut);
        CLIPACTIONS* set = tag_GetClipActions(&tag);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->allEventFlags, clipEventEnterFrame | clipEventKeyPress);
        // The assertion guards the indexing below.
        ASSERT_EQ(set->records.size(), 2u);
        const CLIPACTIONRECORD& frame = set->records[0];
        EXPECT_EQ(frame.eventFlags, clipEventEnterFrame);
        EXPECT_EQ(frame.recordSize, 2u);
        // Without KeyPress the byte after the size already belongs to the action list, so the key
        // code stays 0.
        EXPECT_EQ(frame.keyCode, 0u);
        ASSERT_NE(frame.action, nullptr);
        EXPECT_EQ(frame.action->op, 0x07);
        // The End record is kept as a node of its own at the tail of the list.
        ASSERT_NE(frame.action->next, nullptr);
        EXPECT_EQ(frame.action->next->op, 0x00);
        const CLIPACTIONRECORD& key = set->records[1];
        EXPECT_EQ(key.eventFlags, clipEventKeyPress);
        // The size counts the key code as well: 1 byte plus the 2 of the actions.
        EXPECT_EQ(key.recordSize, 3u);
        EXPECT_EQ(key.keyCode, 0x41u);
        ASSERT_NE(key.action, nullptr);
        EXPECT_EQ(key.action->op, 0x06);
        // The position is checked for the whole data alone, since the cut version has no closing
        // word to stop behind.
        if (cut == bytes.size()) {
            EXPECT_EQ(tag.pos, bytes.size() - 1) << "the set ends at its zero word";
        }
        zel_FreeClipActions(set);
    }
}
