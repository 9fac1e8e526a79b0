// Instruction handlers and the run loop. Binary operators pop rhs (the top)
// first, then lhs. A float on either side makes arithmetic and comparisons
// single precision; integer arithmetic wraps at 32 bits. The loop dispatches
// with one switch over the opcode list; the table's handlers run the same
// code one instruction at a time.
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

PxSint32 WrapAdd(PxSint32 a, PxSint32 b) { return PxSint32(PxUint32(a) + PxUint32(b)); }
PxSint32 WrapSub(PxSint32 a, PxSint32 b) { return PxSint32(PxUint32(a) - PxUint32(b)); }
PxSint32 WrapMul(PxSint32 a, PxSint32 b) { return PxSint32(PxUint32(a) * PxUint32(b)); }

// Integer division faults on the processor for a zero divisor and for the
// most negative value by -1: both stop in order instead.
bool DivideFaults(PxSint32 lhs, PxSint32 rhs) { return rhs == 0 || (lhs == INT32_MIN && rhs == -1); }

[[noreturn]] void DivideStop(PxSint32 lhs, PxSint32 rhs)
{
    KALVRET_ASSERT_EXP(rhs != 0, "Rhs.GetIntVal() != 0", "%s", "Brindole VM divide by zero");
    KALVRET_ASSERT_EXP(!(lhs == INT32_MIN && rhs == -1), "!( Lhs.GetIntVal() == INT_MIN && Rhs.GetIntVal() == -1 )",
                       "%s", "Brindole VM divide overflow");
    __builtin_unreachable();
}

[[noreturn]] void UnknownAttrStop()
{
    KalvretAssertStop(__FILE__, __LINE__, "0", "%s", "Error : Unknown Param Attr");
}

// The registers of the run loop. While instructions run, the code, the
// program counter and the stack bounds live in this local, which the
// compiler keeps in machine registers; they go back to the task before a
// native runs or anything may stop, and are read again after a native.
struct Regs {
    explicit Regs(BriVMTask& vm) : VM(vm) { Load(); }

    void Load()
    {
        code = VM.SrcFile_.CodeSection_;
        pc = VM.InstCounter_;
        base = VM.Stack_.Base();
        top = VM.Stack_.Top();
        end = VM.Stack_.End();
    }
    void Store()
    {
        VM.InstCounter_ = pc;
        VM.Stack_.SetTop(top);
    }

    void Push(const BriVMStackValue& value)
    {
        if (__builtin_expect(top == end, 0)) {
            Store();
            VM.Stack_.Grow();
            Load();
        }
        *top++ = value;
    }
    BriVMStackValue Pop()
    {
        if (__builtin_expect(top == base, 0)) {
            Store();
            BriVMStack::EmptyStop();
        }
        return *--top;
    }
    // The top value, replaced in place by unary and binary operators: the
    // same stops and the same stack as a pop and a push.
    BriVMStackValue& Peek()
    {
        if (__builtin_expect(top == base, 0)) {
            Store();
            BriVMStack::EmptyStop();
        }
        return top[-1];
    }

    // The variable scope an attribute names; anything else is not a scope.
    BriVMStackValue GetVar(PxUint8 attr, PxUint32 no)
    {
        switch (attr) {
        case BRI_ATTR_LOCAL:
            if (__builtin_expect(no >= VM.LocalVarMgr_.GetSize(), 0)) Store();
            return VM.LocalVarMgr_.GetVar(no);
        case BRI_ATTR_OBJECT: Store(); return VM.GetObjectVar(no);
        case BRI_ATTR_GLOBAL: Store(); return VM.GetGlobalVar(no);
        }
        Store();
        UnknownAttrStop();
    }
    void SetVar(PxUint8 attr, PxUint32 no, const BriVMStackValue& value)
    {
        switch (attr) {
        case BRI_ATTR_LOCAL:
            if (__builtin_expect(no >= VM.LocalVarMgr_.GetSize(), 0)) Store();
            VM.LocalVarMgr_.SetVar(no, value);
            return;
        case BRI_ATTR_OBJECT: Store(); VM.SetObjectVar(no, value); return;
        case BRI_ATTR_GLOBAL: Store(); VM.SetGlobalVar(no, value); return;
        }
        Store();
        UnknownAttrStop();
    }

    // Whether the next instruction is "push local" and may run as part of
    // this "push n" (the pair every local read compiles to): only in the run
    // loop, inside the code, and with a step left when steps count.
    bool LocalReadFollows()
    {
        if (!fuse || pc + 1 >= count) return false;
        const InstructBin& next = code[pc + 1];
        if (next.Inst_ != BRI_OP_BRK_push || next.ParamAttr_ != BRI_ATTR_LOCAL) return false;
        if (bounded) {
            if (steps == 0) return false;
            --steps;
        }
        return true;
    }

    BriVMTask& VM;
    const InstructBin* code;
    PxUint32 pc;
    BriVMStackValue* base;
    BriVMStackValue* top;
    BriVMStackValue* end;
    // Set by the run loop; a handler called from the table runs alone.
    bool fuse = false;
    bool bounded = false;
    PxUint32 count = 0;
    PxUint64 steps = 0;   // left after the current instruction, when bounded
};


enum class Arith { Add, Sub, Mul, Div };
enum class Compare { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

inline void Arithmetic(Regs& r, Arith op)
{
    const BriVMStackValue rhs = r.Pop();
    BriVMStackValue& lhs = r.Peek();
    if (lhs.IsFloat() || rhs.IsFloat()) {
        const PxFloat32 a = lhs.GetFloatVal();
        const PxFloat32 b = rhs.GetFloatVal();
        switch (op) {
        case Arith::Add: lhs.SetFloatVal(a + b); break;
        case Arith::Sub: lhs.SetFloatVal(a - b); break;
        case Arith::Mul: lhs.SetFloatVal(a * b); break;
        case Arith::Div: lhs.SetFloatVal(a / b); break;
        }
    } else {
        const PxSint32 a = lhs.GetVal();
        const PxSint32 b = rhs.GetVal();
        switch (op) {
        case Arith::Add: lhs.SetIntVal(WrapAdd(a, b)); break;
        case Arith::Sub: lhs.SetIntVal(WrapSub(a, b)); break;
        case Arith::Mul: lhs.SetIntVal(WrapMul(a, b)); break;
        case Arith::Div:
            if (__builtin_expect(DivideFaults(a, b), 0)) {
                r.top -= 1;   // both operands were taken when the fault shows
                r.Store();
                DivideStop(a, b);
            }
            lhs.SetIntVal(a / b);
            break;
        }
    }
    ++r.pc;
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

inline void Comparison(Regs& r, Compare op)
{
    const BriVMStackValue rhs = r.Pop();
    BriVMStackValue& lhs = r.Peek();
    const bool result = (lhs.IsFloat() || rhs.IsFloat()) ? Compared(op, lhs.GetFloatVal(), rhs.GetFloatVal())
                                                         : Compared(op, lhs.GetVal(), rhs.GetVal());
    lhs.SetIntVal(result ? 1 : 0);
    ++r.pc;
}

// One function per instruction, on the run loop's registers. Each returns
// false when the loop must look at the task again before going on (a
// native ran: it may have put the task to sleep). All of them are inlined
// into the run loop, or its registers would live in memory.
struct Exec {
    [[gnu::always_inline]] static bool BRK_push(Regs& r, const InstructBin& inst)
    {
        BriVMStackValue value;
        switch (inst.ParamAttr_) {
        case BRI_ATTR_INT:
            if (r.LocalReadFollows()) {
                // Both at once: the index goes straight to the read.
                ++r.pc;
                value = r.GetVar(BRI_ATTR_LOCAL, PxUint32(inst.Param_));
                break;
            }
            value.SetIntVal(inst.Param_);
            break;
        case BRI_ATTR_FLOAT: value.SetVal(BriVMStackValue::ATTR_FLOAT, inst.Param_); break;
        case BRI_ATTR_LOCAL:
        case BRI_ATTR_OBJECT:
        case BRI_ATTR_GLOBAL: value = r.GetVar(inst.ParamAttr_, PxUint32(r.Pop().GetIntVal())); break;
        default: r.Store(); UnknownAttrStop();
        }
        r.Push(value);
        ++r.pc;
        return true;
    }

    static bool BRK_pop(Regs& r, const InstructBin&)
    {
        r.Pop();
        ++r.pc;
        return true;
    }

    [[gnu::always_inline]] static bool BRK_mov(Regs& r, const InstructBin& inst)
    {
        const BriVMStackValue value = r.Pop();
        const BriVMStackValue index = r.Pop();
        r.SetVar(inst.ParamAttr_, PxUint32(index.GetIntVal()), value);
        ++r.pc;
        return true;
    }

    static bool BRK_call(Regs& r, const InstructBin& inst)
    {
        // The table lookup inline; anything it lacks goes to the checked lookup, which stops.
        const PxUint32 row = PxUint32(inst.Param_);
        const BriCallFunc native = row < BRI_FUNC_MAX ? HexToFuncArray[row] : nullptr;
        r.Store();
        (native ? native : GetBriCallFunc_FromBinHex(row))(r.VM);
        r.Load();
        ++r.pc;
        return false;
    }

    static bool BRK_add(Regs& r, const InstructBin&) { Arithmetic(r, Arith::Add); return true; }
    static bool BRK_sub(Regs& r, const InstructBin&) { Arithmetic(r, Arith::Sub); return true; }
    static bool BRK_mul(Regs& r, const InstructBin&) { Arithmetic(r, Arith::Mul); return true; }
    static bool BRK_div(Regs& r, const InstructBin&) { Arithmetic(r, Arith::Div); return true; }

    static bool BRK_mod(Regs& r, const InstructBin&)
    {
        const PxSint32 rhs = r.Pop().GetIntVal();
        BriVMStackValue& top = r.Peek();
        const PxSint32 lhs = top.GetIntVal();
        if (__builtin_expect(DivideFaults(lhs, rhs), 0)) {
            r.top -= 1;
            r.Store();
            DivideStop(lhs, rhs);
        }
        top.SetIntVal(lhs % rhs);
        ++r.pc;
        return true;
    }

    static bool BRK_or(Regs& r, const InstructBin&)
    {
        const PxSint32 rhs = r.Pop().GetIntVal();
        BriVMStackValue& top = r.Peek();
        top.SetIntVal((top.GetIntVal() != 0 || rhs != 0) ? 1 : 0);
        ++r.pc;
        return true;
    }

    static bool BRK_and(Regs& r, const InstructBin&)
    {
        const PxSint32 rhs = r.Pop().GetIntVal();
        BriVMStackValue& top = r.Peek();
        top.SetIntVal((top.GetIntVal() != 0 && rhs != 0) ? 1 : 0);
        ++r.pc;
        return true;
    }

    static bool BRK_equal(Regs& r, const InstructBin&) { Comparison(r, Compare::Equal); return true; }
    static bool BRK_not_equal(Regs& r, const InstructBin&) { Comparison(r, Compare::NotEqual); return true; }
    static bool BRK_less(Regs& r, const InstructBin&) { Comparison(r, Compare::Less); return true; }
    static bool BRK_less_equal(Regs& r, const InstructBin&) { Comparison(r, Compare::LessEqual); return true; }
    static bool BRK_greater(Regs& r, const InstructBin&) { Comparison(r, Compare::Greater); return true; }
    static bool BRK_greater_equal(Regs& r, const InstructBin&) { Comparison(r, Compare::GreaterEqual); return true; }

    static bool BRK_jmp(Regs& r, const InstructBin& inst)
    {
        r.pc = PxUint32(inst.Param_);
        return true;
    }

    static bool BRK_jze(Regs& r, const InstructBin& inst)
    {
        if (r.Pop().GetVal() == 0) {
            r.pc = PxUint32(inst.Param_);
        } else {
            ++r.pc;
        }
        return true;
    }

    static bool BRK_not(Regs& r, const InstructBin&)
    {
        BriVMStackValue& top = r.Peek();
        top.SetIntVal(top.GetVal() == 0 ? 1 : 0);
        ++r.pc;
        return true;
    }
};

}  // namespace

// The table's handlers run one instruction each on registers of their own.
#define BRI_OP_HANDLER(code, name, handler) \
    void BriInstruct::handler(BriVMTask& VM)  \
    {                                         \
        Regs r(VM);                           \
        Exec::handler(r, VM.GetInst());       \
        r.Store();                            \
    }
BRI_INSTRUCTIONS(BRI_OP_HANDLER)
#undef BRI_OP_HANDLER

namespace {

// The run loop; the unbounded form, the one the game runs, leaves out the
// step count altogether.
template <bool Bounded>
BriRunEnd RunLoop(BriVMTask& VM, PxUint64 steps)
{
    Regs r(VM);
    r.fuse = true;
    r.bounded = Bounded;
    r.steps = steps;
    for (;;) {
        // Looked at on entry and after each native: the end of the code,
        // then a sleep the native asked for.
        const PxUint32 count = VM.GetInstCount();
        r.count = count;
        if (r.pc >= count) return BriRunEnd::Ended;
        if (VM.SleepCounter_ != 0) {
            --VM.SleepCounter_;
            return BriRunEnd::Slept;
        }
        bool more = true;
        while (more && r.pc < count) {
            if constexpr (Bounded) {
                if (__builtin_expect(r.steps == 0, 0)) {
                    r.Store();
                    return BriRunEnd::OutOfSteps;
                }
                --r.steps;
            }
            const InstructBin& inst = r.code[r.pc];
            switch (inst.Inst_) {
#define BRI_OP_CASE(code, name, handler) \
    case code: more = Exec::handler(r, inst); break;
                BRI_INSTRUCTIONS(BRI_OP_CASE)
#undef BRI_OP_CASE
            default:
                r.Store();
                GetBriInstruct_FromBinHex(inst.Inst_)(VM);
                r.Load();
                more = false;
                break;
            }
        }
        r.Store();
    }
}

}  // namespace

BriRunEnd BriInstruct::Run(BriVMTask& VM, PxUint64 stepLimit)
{
    return stepLimit ? RunLoop<true>(VM, stepLimit) : RunLoop<false>(VM, 0);
}
