// The value type: conversions, ECMA type classes, copies and references,
// variable lists and the host-function registry.
#include "ZelFixture.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

using namespace zel;

namespace {

// Builds a value that holds only an index into Variable::sm_constant; its text is looked up when
// the value is read.
Variable Pool(VARIABLETYPE type, s32 index) { return Variable(type, index); }

// An object that reports its own destruction, so a test can tell a released object from a leaked
// one. The counter belongs to the test and must outlive the object.
struct Counted : ASObject {
    explicit Counted(int* deleted) : ASObject(TYPE_ARRAY), deleted(deleted) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
};

}  // namespace

TEST_F(ZelTest, ConversionsOfEveryType)
{
    // The pool is static and shared by all values, so each test that reads constants sets the
    // contents it needs.
    Variable::sm_constant = {"12abc", "  7", "zz"};
    auto host = [](const std::vector<Variable>&) { return Variable(); };
    // Texts convert by their leading number, and each target type parses for itself: "-3.75e1x" is
    // -37.5 as a real, but -3 as an integer, because integer parsing stops at the point. A boolean
    // keeps its raw number, so 2 stays 2 while its text is "true". Registers, functions and
    // objects have no number or text of their own and give 0 and an empty string.
    const struct {
        Variable    value;
        float       real;
        s32         integer;
        const char* text;
    } rows[] = {
        {Variable("12abc"), 12.0f, 12, "12abc"},
        {Variable("abc"), 0, 0, "abc"},
        {Variable("  7"), 7, 7, "  7"},
        {Variable("-3.75e1x"), -37.5f, -3, "-3.75e1x"},
        {Variable(2.5f), 2.5f, 2, "2.500000"},
        {Variable(VAT_DOUBLE, 0), 0, 0, "0.000000"},
        {Variable(-2.7f), -2.7f, -2, "-2.700000"},
        {Variable(100.0f), 100, 100, "100.000000"},
        {Variable(-4), -4, -4, "-4"},
        {Variable(VAT_BOOLEAN, 2), 2, 2, "true"},
        {Variable(VAT_BOOLEAN, 0), 0, 0, "false"},
        {Variable(VAT_NULL), 0, 0, "null"},
        {Variable(), 0, 0, "undefined"},
        {Pool(VAT_CONSTANT8, 0), 12, 12, "12abc"},
        {Pool(VAT_CONSTANT16, 1), 7, 7, "  7"},
        {Pool(VAT_CONSTANT8, 9), 0, 0, ""},   // past the pool
        {Variable(VAT_REGISTER, 3), 0, 0, ""},
        {Variable(CFunction(host)), 0, 0, ""},
        {Variable(static_cast<ASObject*>(new ASArray(1))), 0, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.value.ToRealValue(), row.real);
        EXPECT_EQ(row.value.ToIntegerValue(), row.integer);
        EXPECT_EQ(row.value.ToStringValue(), row.text);
    }
}

TEST_F(ZelTest, FloatsOutsideTheIntegerRangeConvertToTheLowestInteger)
{
    // Every one of these gives the lowest integer, even the large positive ones. The range has to
    // be tested before the cast, since casting such a float to int is undefined in C++.
    for (float f : {NAN, INFINITY, -INFINITY, 3e9f, -3e9f, 2147483648.0f}) EXPECT_EQ(Variable(f).ToIntegerValue(), INT32_MIN) << f;
    EXPECT_EQ(Variable(-2147483648.0f).ToIntegerValue(), INT32_MIN);
    // This is the largest float below 2^31, 2^31 - 128, and still converts exactly.
    EXPECT_EQ(Variable(2147483520.0f).ToIntegerValue(), 2147483520);
    EXPECT_EQ(Variable("1e99").ToRealValue(), INFINITY);
}

// A number just past the largest float still rounds to it; only what rounds
// past it becomes an infinity. 3.4028235e38 is the largest float written
// with eight digits.
TEST_F(ZelTest, NumbersAtTheEndOfTheFloatRangeRoundToTheNearestFloat)
{
    // The border lies halfway between the largest float, about 3.40282347e38, and the next step
    // above it, near 3.40282357e38. So 3.40282356e38 rounds down to the largest float and
    // 3.4028236e38 goes to infinity.
    const struct {
        const char* text;
        float       real;
    } rows[] = {
        {"3.4028235e38", FLT_MAX},   {"-3.4028235e38", -FLT_MAX}, {"3.40282356e38", FLT_MAX},
        {"3.4028236e38", INFINITY},  {"-3.4028236e38", -INFINITY}, {"1e39", INFINITY},
        {"3e38", 3e38f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Variable(row.text).ToRealValue(), row.real);
        // A double passed in directly must round exactly as the text does, so both ways of making
        // a number agree at the border.
        EXPECT_EQ(Variable(std::strtod(row.text, nullptr)).ToRealValue(), row.real);
    }
}

// A text past the int range stops at its end: 4294967297 is not 1.
TEST_F(ZelTest, TextsPastTheIntegerRangeSaturate)
{
    Variable::sm_constant = {"4294967297"};
    // Unlike floats, texts stop at the nearer end of the range: large positive ones give the
    // highest integer, not the lowest.
    const struct {
        Variable value;
        s32      integer;
    } rows[] = {
        {Variable("4294967297"), INT32_MAX},
        {Variable("99999999999"), INT32_MAX},
        {Variable("-4294967297"), INT32_MIN},
        {Variable("2147483647"), INT32_MAX},
        {Variable("-2147483648"), INT32_MIN},
        {Variable(VAT_CONSTANT8, 0), INT32_MAX},
    };
    for (const auto& row : rows) EXPECT_EQ(row.value.ToIntegerValue(), row.integer) << row.value.ToStringValue();

    // An array element named past the range misses instead of wrapping onto element 0 or 1.
    auto* array = new ASArray(2);
    const Variable held(static_cast<ASObject*>(array));
    array->SetMember("0", Variable(7), nullptr);
    array->SetMember("4294967297", Variable(9), nullptr);
    EXPECT_EQ(array->GetMember("1", nullptr).GetType(), VAT_UNDEFINED);
    // 4294967296 is 2^32 and would wrap to 0, which holds 7; the undefined result shows that the
    // lookup missed.
    EXPECT_EQ(array->GetMember("4294967296", nullptr).GetType(), VAT_UNDEFINED);
    EXPECT_EQ(array->GetMember("0", nullptr).ToIntegerValue(), 7);
}

TEST_F(ZelTest, ECMATypeClasses)
{
    auto host = [](const std::vector<Variable>&) { return Variable(); };
    const Variable object(static_cast<ASObject*>(new ASArray(0)));
    EXPECT_EQ(Variable(1).GetTypeECMA(), VAT_NUMBER);
    EXPECT_EQ(Variable(1.5f).GetTypeECMA(), VAT_NUMBER);
    EXPECT_EQ(Variable(VAT_DOUBLE, 0).GetTypeECMA(), VAT_NUMBER);
    // The comparison classes fold several storage types together: integers, floats and doubles are
    // numbers, pool constants are strings, and functions count as objects.
    EXPECT_EQ(Pool(VAT_CONSTANT16, 0).GetTypeECMA(), VAT_STRING);
    EXPECT_EQ(Variable(CFunction(host)).GetTypeECMA(), VAT_OBJECT);
    EXPECT_EQ(Variable(VAT_BOOLEAN, 1).GetTypeECMA(), VAT_BOOLEAN);
    // Only the classes are compared, so 1 and 2.5 match although their values differ, while 1 and
    // "1" do not.
    EXPECT_TRUE(Variable(1).IsTypeEqualECMA(Variable(2.5f)));
    EXPECT_TRUE(Variable(CFunction(host)).IsTypeEqualECMA(object));
    EXPECT_FALSE(Variable(1).IsTypeEqualECMA(Variable("1")));
    EXPECT_TRUE(Pool(VAT_CONSTANT8, 0).IsString());
    EXPECT_TRUE(Variable(VAT_DOUBLE, 0).IsReal());
    EXPECT_FALSE(Variable(1).IsReal());
    // Null counts as defined; only undefined itself does not.
    EXPECT_TRUE(Variable(VAT_NULL).IsDefined());
    EXPECT_FALSE(object.IsFunction());
    EXPECT_TRUE(Variable(CFunction(host)).IsFunction());
}

TEST_F(ZelTest, ObjectValuesCountTheirReferences)
{
    int deleted = 0;
    // A new object starts with one reference, that of its creator.
    ASObject* object = new Counted(&deleted);
    {
        Variable a(object);   // adopts the creator's reference
        EXPECT_EQ(object->GetRef(), 1);
        {
            Variable b(a);
            EXPECT_EQ(object->GetRef(), 2);
            Variable c;
            // Assigning shares the object and adds a reference; overwriting c with a number then
            // gives that reference up.
            c = b;
            EXPECT_EQ(object->GetRef(), 3);
            c = Variable(5);
            EXPECT_EQ(object->GetRef(), 2);
        }
        EXPECT_EQ(object->GetRef(), 1);
        EXPECT_EQ(deleted, 0);
    }
    // Exactly one deletion: the last value to leave its scope frees the object, and none of the
    // earlier releases did.
    EXPECT_EQ(deleted, 1);
}

TEST_F(ZelTest, AssigningAValueHeldInsideTheReleasedObjectIsSafe)
{
    // a = a[0]: the element lives inside the array the old value releases.
    ASArray* array = new ASArray(1);
    Variable a(static_cast<ASObject*>(array));
    array->SetMember("0", Variable("inner"), nullptr);
    Variable element = a.GetObject()->GetMember("0", nullptr);
    // The assignment drops the last reference to the array, which destroys its elements. The new
    // value must be secured before the old one is released, or the text could be lost with the
    // array.
    a = element;
    EXPECT_EQ(a.ToStringValue(), "inner");
}

TEST_F(ZelTest, StoringResolvesPoolConstants)
{
    Variable::sm_constant = {"first"};
    VariableList list;
    vl_Set(list, "k", Pool(VAT_CONSTANT8, 0));
    // Changing the pool after the store tells the two behaviours apart: the stored entry still
    // says "first", while a value that kept its index follows the pool.
    Variable::sm_constant = {"second"};
    const Variable stored = vl_Get(list, "k");
    EXPECT_EQ(stored.GetType(), VAT_STRING);
    EXPECT_EQ(stored.ToStringValue(), "first");
    // A plain copy keeps the index and reads the pool of the moment.
    Variable copy(Pool(VAT_CONSTANT8, 0));
    EXPECT_EQ(copy.ToStringValue(), "second");
}

TEST_F(ZelTest, VariableListsOrderShorterNamesFirstAndAreCaseSensitive)
{
    VariableList list;
    vl_Set(list, "aa", Variable(1));
    vl_Set(list, "b", Variable(2));
    vl_Set(list, "B", Variable(3));
    // Length decides first, then the characters compared as signed numbers: -32 for this one, 66
    // for B and 98 for b. The two-letter name comes last even though it starts with a.
    vl_Set(list, "\xE0", Variable(4));   // a negative char sorts first among equals
    std::vector<std::string> order;
    for (const auto& e : list) order.push_back(e.first);
    EXPECT_EQ(order, (std::vector<std::string>{"\xE0", "B", "b", "aa"}));
    EXPECT_EQ(vl_Get(list, "b").ToIntegerValue(), 2);
    EXPECT_EQ(vl_Get(list, "B").ToIntegerValue(), 3);
    EXPECT_TRUE(vl_Get(list, "c").IsUndefined());

    vl_Set(list, "u", Variable());
    EXPECT_TRUE(vl_Is(list, "u"));   // an entry holding undefined counts
    vl_Remove(list, "u");
    // Removing a name that is not in the list does nothing.
    vl_Remove(list, "never");
    EXPECT_FALSE(vl_Is(list, "u"));
}

TEST_F(ZelTest, RegisteringAHostFunctionNeedsAnUndefinedName)
{
    // The result depends on the number of arguments, so the call below proves they arrive: two
    // arguments give 20.
    auto f = [](const std::vector<Variable>& args) { return Variable(s32(args.size() * 10)); };
    EXPECT_FALSE(gvl_RegisterFunction(f, "Math"));
    // An entry holding undefined still counts as free, so the function may take its place. Math is
    // already defined and therefore refused.
    vl_Set(g_globalVariableList, "slot", Variable());
    EXPECT_TRUE(gvl_RegisterFunction(f, "slot"));
    EXPECT_EQ(vl_Get(g_globalVariableList, "slot").CallFunction(nullptr, {Variable(1), Variable(2)}).ToIntegerValue(), 20);
    vl_Set(g_globalVariableList, "number", Variable(3));
    EXPECT_FALSE(gvl_RegisterFunction(f, "number"));
    // Only functions are removed this way; a name holding another kind of value keeps it.
    gvl_RemoveFunction("number");
    EXPECT_EQ(vl_Get(g_globalVariableList, "number").ToIntegerValue(), 3);
    gvl_RemoveFunction("slot");
    EXPECT_FALSE(vl_Is(g_globalVariableList, "slot"));
}

TEST_F(ZelTest, CallingANonFunctionGivesUndefined)
{
    EXPECT_TRUE(Variable(3).CallFunction(nullptr, {}).IsUndefined());
    EXPECT_TRUE(Variable("f").CallFunction(nullptr, {}).IsUndefined());
    // The temporary Variable owns the new array and frees it at the end of the statement, so
    // nothing is left to clean up.
    EXPECT_TRUE(Variable(static_cast<ASObject*>(new ASArray(0))).CallFunction(nullptr, {}).IsUndefined());
}
