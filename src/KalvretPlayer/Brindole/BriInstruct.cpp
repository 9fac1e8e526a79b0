// Instruction handlers. Binary operators pop rhs (the top) first, then lhs.
// A float on either side makes arithmetic and comparisons single precision;
// integer arithmetic wraps at 32 bits.
#include "BriInstruct.h"

#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "KalvretAssert.h"

const char* const InstStringTable[BRI_INST_MAX] = {
    "---Dummy---",
#define BRI_OP_NAME(code, name, handler) name,
    BRI_INSTRUCTIONS(BRI_OP_NAME)
#undef BRI_OP_NAME
};

const BriInstFunc HexToInstArray[BRI_INST_MAX] = {
    nullptr,
#define BRI_OP_FUNC(code, name, handler) &BriInstruct::handler,
    BRI_INSTRUCTIONS(BRI_OP_FUNC)
#undef BRI_OP_FUNC
};

#define BRI_OP_CHECK(code, name, handler) static_assert(BRI_OP_##handler == code);
BRI_INSTRUCTIONS(BRI_OP_CHECK)
#undef BRI_OP_CHECK
static_assert(BRI_INST_MAX == 21);

BriInstFunc GetBriInstruct_FromBinHex(PxUint32 Hex)
{
    KALVRET_ASSERT0(Hex < BRI_INST_MAX);
    KALVRET_ASSERT(HexToInstArray[Hex] != NULL, "Invalid instruction index : Hex = %u", Hex);
    return HexToInstArray[Hex];
}

namespace {

// The variable scope an attribute names; anything else is not a scope.
BriVMStackValue GetScopeVar(BriVMTask& VM, PxUint8 attr, PxUint32 no)
{
    switch (attr) {
    case BRI_ATTR_LOCAL: return VM.GetLocalVar(no);
    case BRI_ATTR_OBJECT: return VM.GetObjectVar(no);
    case BRI_ATTR_GLOBAL: return VM.GetGlobalVar(no);
    }
    KalvretAssertStop(__FILE__, __LINE__, "0", "%s", "Error : Unknown Param Attr");
}

void SetScopeVar(BriVMTask& VM, PxUint8 attr, PxUint32 no, const BriVMStackValue& value)
{
    switch (attr) {
    case BRI_ATTR_LOCAL: VM.SetLocalVar(no, value); return;
    case BRI_ATTR_OBJECT: VM.SetObjectVar(no, value); return;
    case BRI_ATTR_GLOBAL: VM.SetGlobalVar(no, value); return;
    }
    KalvretAssertStop(__FILE__, __LINE__, "0", "%s", "Error : Unknown Param Attr");
}

PxSint32 WrapAdd(PxSint32 a, PxSint32 b) { return PxSint32(PxUint32(a) + PxUint32(b)); }
PxSint32 WrapSub(PxSint32 a, PxSint32 b) { return PxSint32(PxUint32(a) - PxUint32(b)); }
PxSint32 WrapMul(PxSint32 a, PxSint32 b) { return PxSint32(PxUint32(a) * PxUint32(b)); }

// Integer division faults on the processor for a zero divisor and for the
// most negative value by -1: both stop in order instead.
void CheckDivide(PxSint32 lhs, PxSint32 rhs)
{
    KALVRET_ASSERT_EXP(rhs != 0, "Rhs.GetIntVal() != 0", "%s", "Brindole VM divide by zero");
    KALVRET_ASSERT_EXP(!(lhs == INT32_MIN && rhs == -1), "!( Lhs.GetIntVal() == INT_MIN && Rhs.GetIntVal() == -1 )",
                       "%s", "Brindole VM divide overflow");
}

enum class Arith { Add, Sub, Mul, Div };
enum class Compare { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

inline void Arithmetic(BriVMTask& VM, Arith op)
{
    const BriVMStackValue rhs = VM.Stack_.Pop();
    const BriVMStackValue lhs = VM.Stack_.Pop();
    BriVMStackValue result;
    if (lhs.IsFloat() || rhs.IsFloat()) {
        const PxFloat32 a = lhs.GetFloatVal();
        const PxFloat32 b = rhs.GetFloatVal();
        switch (op) {
        case Arith::Add: result.SetFloatVal(a + b); break;
        case Arith::Sub: result.SetFloatVal(a - b); break;
        case Arith::Mul: result.SetFloatVal(a * b); break;
        case Arith::Div: result.SetFloatVal(a / b); break;
        }
    } else {
        const PxSint32 a = lhs.GetIntVal();
        const PxSint32 b = rhs.GetIntVal();
        switch (op) {
        case Arith::Add: result.SetIntVal(WrapAdd(a, b)); break;
        case Arith::Sub: result.SetIntVal(WrapSub(a, b)); break;
        case Arith::Mul: result.SetIntVal(WrapMul(a, b)); break;
        case Arith::Div: CheckDivide(a, b); result.SetIntVal(a / b); break;
        }
    }
    VM.Stack_.Push(result);
    ++VM.InstCounter_;
}

template <typename T>
bool Compared(Compare op, T a, T b)
{
    switch (op) {
    case Compare::Equal: return a == b;
    case Compare::NotEqual: return a != b;
    case Compare::Less: return a < b;
    case Compare::LessEqual: return a <= b;
    case Compare::Greater: return a > b;
    case Compare::GreaterEqual: return a >= b;
    }
    return false;
}

inline void Comparison(BriVMTask& VM, Compare op)
{
    const BriVMStackValue rhs = VM.Stack_.Pop();
    const BriVMStackValue lhs = VM.Stack_.Pop();
    const bool result = (lhs.IsFloat() || rhs.IsFloat()) ? Compared(op, lhs.GetFloatVal(), rhs.GetFloatVal())
                                                         : Compared(op, lhs.GetIntVal(), rhs.GetIntVal());
    VM.Stack_.Push(BriVMStackValue(int(result ? 1 : 0)));
    ++VM.InstCounter_;
}

}  // namespace

void BriInstruct::BRK_push(BriVMTask& VM)
{
    const InstructBin& inst = VM.GetInst();
    BriVMStackValue value;
    switch (inst.ParamAttr_) {
    case BRI_ATTR_INT: value.SetIntVal(inst.Param_); break;
    case BRI_ATTR_FLOAT: value.SetVal(BriVMStackValue::ATTR_FLOAT, inst.Param_); break;
    case BRI_ATTR_LOCAL:
    case BRI_ATTR_OBJECT:
    case BRI_ATTR_GLOBAL: {
        const BriVMStackValue index = VM.Stack_.Pop();
        value = GetScopeVar(VM, inst.ParamAttr_, PxUint32(index.GetIntVal()));
        break;
    }
    default: KalvretAssertStop(__FILE__, __LINE__, "0", "%s", "Error : Unknown Param Attr");
    }
    VM.Stack_.Push(value);
    ++VM.InstCounter_;
}

void BriInstruct::BRK_pop(BriVMTask& VM)
{
    VM.Stack_.Pop();
    ++VM.InstCounter_;
}

void BriInstruct::BRK_mov(BriVMTask& VM)
{
    const PxUint8 attr = VM.GetInst().ParamAttr_;
    const BriVMStackValue value = VM.Stack_.Pop();
    const BriVMStackValue index = VM.Stack_.Pop();
    SetScopeVar(VM, attr, PxUint32(index.GetIntVal()), value);
    ++VM.InstCounter_;
}

void BriInstruct::BRK_call(BriVMTask& VM)
{
    GetBriCallFunc_FromBinHex(PxUint32(VM.GetInst().Param_))(VM);
    ++VM.InstCounter_;
}

void BriInstruct::BRK_add(BriVMTask& VM) { Arithmetic(VM, Arith::Add); }
void BriInstruct::BRK_sub(BriVMTask& VM) { Arithmetic(VM, Arith::Sub); }
void BriInstruct::BRK_mul(BriVMTask& VM) { Arithmetic(VM, Arith::Mul); }
void BriInstruct::BRK_div(BriVMTask& VM) { Arithmetic(VM, Arith::Div); }

void BriInstruct::BRK_mod(BriVMTask& VM)
{
    const PxSint32 rhs = VM.Stack_.Pop().GetIntVal();
    const PxSint32 lhs = VM.Stack_.Pop().GetIntVal();
    CheckDivide(lhs, rhs);
    VM.Stack_.Push(BriVMStackValue(int(lhs % rhs)));
    ++VM.InstCounter_;
}

void BriInstruct::BRK_or(BriVMTask& VM)
{
    const PxSint32 rhs = VM.Stack_.Pop().GetIntVal();
    const PxSint32 lhs = VM.Stack_.Pop().GetIntVal();
    VM.Stack_.Push(BriVMStackValue(int((lhs != 0 || rhs != 0) ? 1 : 0)));
    ++VM.InstCounter_;
}

void BriInstruct::BRK_and(BriVMTask& VM)
{
    const PxSint32 rhs = VM.Stack_.Pop().GetIntVal();
    const PxSint32 lhs = VM.Stack_.Pop().GetIntVal();
    VM.Stack_.Push(BriVMStackValue(int((lhs != 0 && rhs != 0) ? 1 : 0)));
    ++VM.InstCounter_;
}

void BriInstruct::BRK_equal(BriVMTask& VM) { Comparison(VM, Compare::Equal); }
void BriInstruct::BRK_not_equal(BriVMTask& VM) { Comparison(VM, Compare::NotEqual); }
void BriInstruct::BRK_less(BriVMTask& VM) { Comparison(VM, Compare::Less); }
void BriInstruct::BRK_less_equal(BriVMTask& VM) { Comparison(VM, Compare::LessEqual); }
void BriInstruct::BRK_greater(BriVMTask& VM) { Comparison(VM, Compare::Greater); }
void BriInstruct::BRK_greater_equal(BriVMTask& VM) { Comparison(VM, Compare::GreaterEqual); }

void BriInstruct::BRK_jmp(BriVMTask& VM) { VM.InstCounter_ = PxUint32(VM.GetInst().Param_); }

void BriInstruct::BRK_jze(BriVMTask& VM)
{
    const PxSint32 target = VM.GetInst().Param_;
    if (VM.Stack_.Pop().GetVal() == 0) {
        VM.InstCounter_ = PxUint32(target);
    } else {
        ++VM.InstCounter_;
    }
}

void BriInstruct::BRK_not(BriVMTask& VM)
{
    VM.Stack_.Push(BriVMStackValue(int(VM.Stack_.Pop().GetVal() == 0 ? 1 : 0)));
    ++VM.InstCounter_;
}
