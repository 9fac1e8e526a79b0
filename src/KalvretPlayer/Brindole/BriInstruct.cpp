// Instruction handlers and the run loop. Binary operators pop rhs (the top)
// first, then lhs. A float on either side makes arithmetic and comparisons
// single precision; integer arithmetic wraps at 32 bits. The loop runs the
// task's decoded program (BriProgram.h): one entry per instruction index,
// fused entries for the compiler's idioms; the table's handlers run the same
// code one instruction at a time.
// Sections: [tables] [operators] [registers] [one instruction] [fused entries] [run loop]
#include "BriInstruct.h"

#include "BriCallFunc.h"
#include "BriProgram.h"
#include "BriVMTask.h"
#include "KalvretAssert.h"

#include <functional>

// ---- [tables] ------------------------------------------------------------------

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

// ---- [operators] ---------------------------------------------------------------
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

// The binary operators. Int gives the result of two integers, false where
// the processor would fault; Float the result when either side is a float.
// kIntOnly operators take both sides as integers whatever they hold.
struct OpAdd {
    static constexpr bool kIntOnly = false;
    static bool Int(PxSint32 a, PxSint32 b, PxSint32& v) { return v = WrapAdd(a, b), true; }
    static BriVMStackValue Float(PxFloat32 a, PxFloat32 b) { return BriVMStackValue(a + b); }
};
struct OpSub {
    static constexpr bool kIntOnly = false;
    static bool Int(PxSint32 a, PxSint32 b, PxSint32& v) { return v = WrapSub(a, b), true; }
    static BriVMStackValue Float(PxFloat32 a, PxFloat32 b) { return BriVMStackValue(a - b); }
};
struct OpMul {
    static constexpr bool kIntOnly = false;
    static bool Int(PxSint32 a, PxSint32 b, PxSint32& v) { return v = WrapMul(a, b), true; }
    static BriVMStackValue Float(PxFloat32 a, PxFloat32 b) { return BriVMStackValue(a * b); }
};
struct OpDiv {
    static constexpr bool kIntOnly = false;
    static bool Int(PxSint32 a, PxSint32 b, PxSint32& v) { return !DivideFaults(a, b) && (v = a / b, true); }
    static BriVMStackValue Float(PxFloat32 a, PxFloat32 b) { return BriVMStackValue(a / b); }
};
struct OpMod {
    static constexpr bool kIntOnly = true;
    static bool Int(PxSint32 a, PxSint32 b, PxSint32& v) { return !DivideFaults(a, b) && (v = a % b, true); }
};
struct OpOr {
    static constexpr bool kIntOnly = true;
    static bool Int(PxSint32 a, PxSint32 b, PxSint32& v) { return v = (a != 0 || b != 0) ? 1 : 0, true; }
};
struct OpAnd {
    static constexpr bool kIntOnly = true;
    static bool Int(PxSint32 a, PxSint32 b, PxSint32& v) { return v = (a != 0 && b != 0) ? 1 : 0, true; }
};
template <typename Test>
struct OpCompare {
    static constexpr bool kIntOnly = false;
    static bool Int(PxSint32 a, PxSint32 b, PxSint32& v) { return v = Test{}(a, b) ? 1 : 0, true; }
    static BriVMStackValue Float(PxFloat32 a, PxFloat32 b) { return BriVMStackValue(Test{}(a, b) ? 1 : 0); }
};
using OpEqual = OpCompare<std::equal_to<>>;
using OpNotEqual = OpCompare<std::not_equal_to<>>;
using OpLess = OpCompare<std::less<>>;
using OpLessEqual = OpCompare<std::less_equal<>>;
using OpGreater = OpCompare<std::greater<>>;
using OpGreaterEqual = OpCompare<std::greater_equal<>>;

// ---- [registers] ---------------------------------------------------------------
// The registers of the run loop. While instructions run, the program, the
// counter, the stack bounds and the locals live in this local, which the
// compiler keeps in machine registers; they go back to the task before a
// native runs or anything may stop, and are read again after a native.
struct Regs {
    explicit Regs(BriVMTask& vm) : VM(vm) { Load(); }

    void Load()
    {
        const BriProgram* program = VM.SrcFile_.Program_.get();
        ops = program ? program->ops.data() : nullptr;
        count = program ? program->count : 0;
        pc = VM.InstCounter_;
        base = VM.Stack_.Base();
        top = VM.Stack_.Top();
        end = VM.Stack_.End();
        locals = VM.LocalVarMgr_.Data();
        localCount = VM.LocalVarMgr_.GetSize();
    }
    void Store()
    {
        VM.InstCounter_ = pc;
        VM.Stack_.SetTop(top);
    }

    size_t Depth() const { return size_t(top - base); }
    size_t Room() const { return size_t(end - top); }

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

    BriVMTask& VM;
    const BriOp* ops;
    PxUint32 count;
    PxUint32 pc;
    BriVMStackValue* base;
    BriVMStackValue* top;
    BriVMStackValue* end;
    BriVMStackValue* locals;
    PxUint32 localCount;
};

// ---- [one instruction] -----------------------------------------------------------
// Each runs the instruction of its entry alone and moves the counter on. All
// are inlined into the run loop, or its registers would live in memory.
#define BRI_ALWAYS_INLINE [[gnu::always_inline]] inline

BRI_ALWAYS_INLINE void PushValue(Regs& r, PxUint8 attr, PxSint32 val)
{
    BriVMStackValue value;
    value.SetVal(attr, val);
    r.Push(value);
    ++r.pc;
}

// push with a scope: pop an index, push that variable.
BRI_ALWAYS_INLINE void PushVar(Regs& r, PxUint8 attr)
{
    const PxUint32 no = PxUint32(r.Pop().GetIntVal());
    r.Push(r.GetVar(attr, no));
    ++r.pc;
}

BRI_ALWAYS_INLINE void Mov(Regs& r, PxUint8 attr)
{
    const BriVMStackValue value = r.Pop();
    const BriVMStackValue index = r.Pop();
    r.SetVar(attr, PxUint32(index.GetIntVal()), value);
    ++r.pc;
}

// The native may have put the task to sleep or changed anything it holds.
BRI_ALWAYS_INLINE void Call(Regs& r, const BriOp& op)
{
    // The table lookup inline; anything it lacks goes to the checked lookup, which stops.
    const PxUint32 row = PxUint32(op.a);
    const BriCallFunc native = row < BRI_FUNC_MAX ? HexToFuncArray[row] : nullptr;
    r.Store();
    (native ? native : GetBriCallFunc_FromBinHex(row))(r.VM);
    r.Load();
    ++r.pc;
}

BRI_ALWAYS_INLINE void Jze(Regs& r, const BriOp& op)
{
    if (r.Pop().GetVal() == 0) r.pc = op.to;
    else ++r.pc;
}

BRI_ALWAYS_INLINE void Not(Regs& r)
{
    BriVMStackValue& top = r.Peek();
    top.SetIntVal(top.GetVal() == 0 ? 1 : 0);
    ++r.pc;
}

template <typename O>
BRI_ALWAYS_INLINE void Binary(Regs& r)
{
    const BriVMStackValue rhs = r.Pop();
    BriVMStackValue& lhs = r.Peek();
    PxSint32 a, b, v;
    if constexpr (O::kIntOnly) {
        a = lhs.GetIntVal();
        b = rhs.GetIntVal();
    } else {
        if (lhs.IsFloat() || rhs.IsFloat()) {
            lhs = O::Float(lhs.GetFloatVal(), rhs.GetFloatVal());
            ++r.pc;
            return;
        }
        a = lhs.GetVal();
        b = rhs.GetVal();
    }
    if (__builtin_expect(!O::Int(a, b, v), 0)) {
        r.top -= 1;   // both operands were taken when the fault shows
        r.Store();
        DivideStop(a, b);
    }
    lhs.SetIntVal(v);
    ++r.pc;
}

// ---- [fused entries] -------------------------------------------------------------
// Each runs its whole idiom when the values are integers and nothing can stop
// or grow the stack on the way, and returns false otherwise without touching
// anything: the entry's first instruction then runs alone, so every stop,
// message and partial effect is the one the instructions give one by one.
// Room() counts the values the idiom pushes at its highest.

// A fused compare's jze: a real branch, which the processor predicts, not a
// conditional move that would make the next entry wait for the compare.
BRI_ALWAYS_INLINE void Branch(Regs& r, PxSint32 v, PxUint32 target, PxUint32 width)
{
    if (__builtin_expect(v != 0, 1)) r.pc += width;
    else r.pc = target;
}

// The local an entry names, or null when the index is out of the scope.
BRI_ALWAYS_INLINE BriVMStackValue* LocalAt(Regs& r, PxSint32 index)
{
    return PxUint32(index) < r.localCount ? &r.locals[index] : nullptr;
}

BRI_ALWAYS_INLINE bool LoadLocal(Regs& r, const BriOp& op)
{
    const BriVMStackValue* local = LocalAt(r, op.a);
    if (!local || r.Room() < 1) return false;
    *r.top++ = *local;
    r.pc += BRI_WIDTH_LoadLocal;
    return true;
}

BRI_ALWAYS_INLINE bool SetLocal(Regs& r, const BriOp& op)
{
    BriVMStackValue* local = LocalAt(r, op.a);
    if (!local || r.Room() < 2) return false;
    local->SetVal(op.attr, op.b);
    r.pc += BRI_WIDTH_SetLocal;
    return true;
}

template <typename O>
BRI_ALWAYS_INLINE bool FusedK(Regs& r, const BriOp& op)
{
    PxSint32 v;
    if (r.Depth() < 1 || r.Room() < 1 || !r.top[-1].IsInt() || !O::Int(r.top[-1].GetVal(), op.b, v)) return false;
    r.top[-1].SetIntVal(v);
    r.pc += BRI_WIDTH_K;
    return true;
}

template <typename O>
BRI_ALWAYS_INLINE bool FusedLocalK(Regs& r, const BriOp& op)
{
    const BriVMStackValue* local = LocalAt(r, op.a);
    PxSint32 v;
    if (!local || r.Room() < 2 || !local->IsInt() || !O::Int(local->GetVal(), op.b, v)) return false;
    (r.top++)->SetIntVal(v);
    r.pc += BRI_WIDTH_LocalK;
    return true;
}

template <typename O>
BRI_ALWAYS_INLINE bool FusedLocalKSet(Regs& r, const BriOp& op)
{
    BriVMStackValue* local = LocalAt(r, op.a);
    PxSint32 v;
    if (!local || r.Room() < 3 || !local->IsInt() || !O::Int(local->GetVal(), op.b, v)) return false;
    local->SetIntVal(v);
    r.pc += BRI_WIDTH_LocalKSet;
    return true;
}

template <typename O>
BRI_ALWAYS_INLINE bool FusedSet(Regs& r, const BriOp&)
{
    if (r.Depth() < 3) return false;
    const BriVMStackValue& lhs = r.top[-2];
    const BriVMStackValue& rhs = r.top[-1];
    const BriVMStackValue& index = r.top[-3];
    BriVMStackValue* local = index.IsInt() ? LocalAt(r, index.GetVal()) : nullptr;
    PxSint32 v;
    if (!local || !lhs.IsInt() || !rhs.IsInt() || !O::Int(lhs.GetVal(), rhs.GetVal(), v)) return false;
    local->SetIntVal(v);
    r.top -= 3;
    r.pc += BRI_WIDTH_Set;
    return true;
}

template <typename O>
BRI_ALWAYS_INLINE bool FusedJz(Regs& r, const BriOp& op)
{
    PxSint32 v;
    if (r.Depth() < 2 || !r.top[-2].IsInt() || !r.top[-1].IsInt() || !O::Int(r.top[-2].GetVal(), r.top[-1].GetVal(), v)) {
        return false;
    }
    r.top -= 2;
    Branch(r, v, op.to, BRI_WIDTH_Jz);
    return true;
}

template <typename O>
BRI_ALWAYS_INLINE bool FusedKJz(Regs& r, const BriOp& op)
{
    PxSint32 v;
    if (r.Depth() < 1 || r.Room() < 1 || !r.top[-1].IsInt() || !O::Int(r.top[-1].GetVal(), op.b, v)) return false;
    r.top -= 1;
    Branch(r, v, op.to, BRI_WIDTH_KJz);
    return true;
}

template <typename O>
BRI_ALWAYS_INLINE bool FusedLocalKJz(Regs& r, const BriOp& op)
{
    const BriVMStackValue* local = LocalAt(r, op.a);
    PxSint32 v;
    if (!local || r.Room() < 2 || !local->IsInt() || !O::Int(local->GetVal(), op.b, v)) return false;
    Branch(r, v, op.to, BRI_WIDTH_LocalKJz);
    return true;
}

// One entry's instruction alone, for the table's handlers.
void RunOne(Regs& r, const BriOp& op)
{
    switch (op.plain) {
    case BRI_KIND_PushInt: PushValue(r, BriVMStackValue::ATTR_INT, op.a); return;
    case BRI_KIND_PushFloat: PushValue(r, BriVMStackValue::ATTR_FLOAT, op.a); return;
    case BRI_KIND_PushLocal: PushVar(r, BRI_ATTR_LOCAL); return;
    case BRI_KIND_PushObject: PushVar(r, BRI_ATTR_OBJECT); return;
    case BRI_KIND_PushGlobal: PushVar(r, BRI_ATTR_GLOBAL); return;
    case BRI_KIND_PushBad: r.Store(); UnknownAttrStop();
    case BRI_KIND_Pop: r.Pop(); ++r.pc; return;
    case BRI_KIND_MovLocal: Mov(r, BRI_ATTR_LOCAL); return;
    case BRI_KIND_MovObject: Mov(r, BRI_ATTR_OBJECT); return;
    case BRI_KIND_MovGlobal: Mov(r, BRI_ATTR_GLOBAL); return;
    case BRI_KIND_MovBad: Mov(r, op.attr); return;
    case BRI_KIND_Call: Call(r, op); return;
    case BRI_KIND_Jmp:
    case BRI_KIND_JmpOut: r.pc = op.to; return;
    case BRI_KIND_Jze:
    case BRI_KIND_JzeOut: Jze(r, op); return;
    case BRI_KIND_Not: Not(r); return;
#define BRI_ONE_BINARY(X, Name, code) \
    case BRI_KIND_##Name: Binary<Op##Name>(r); return;
        BRI_ARITH_OPS(BRI_ONE_BINARY, _)
        BRI_LOGIC_OPS(BRI_ONE_BINARY, _)
        BRI_COMPARE_OPS(BRI_ONE_BINARY, _)
#undef BRI_ONE_BINARY
    }
}

}  // namespace

// The table's handlers: their own opcode on the current instruction's operands.
#define BRI_OP_HANDLER(code, name, handler)                                      \
    void BriInstruct::handler(BriVMTask& VM)                                       \
    {                                                                              \
        Regs r(VM);                                                                \
        RunOne(r, BriDecodeOne(code, VM.GetInst(), 0xFFFFFFFFu));                  \
        r.Store();                                                                 \
    }
BRI_INSTRUCTIONS(BRI_OP_HANDLER)
#undef BRI_OP_HANDLER

// ---- [run loop] ------------------------------------------------------------------
namespace {

// Threaded: every handler ends in a jump through the table to the next
// entry's handler. The unbounded form, the one the game runs, leaves out the
// step count altogether; the bounded one takes a fused entry only while its
// instructions all fit in the steps left.
template <bool Bounded>
BriRunEnd RunLoop(BriVMTask& VM, PxUint64 steps)
{
    static const void* const kHandler[BRI_KIND_COUNT] = {
#define BRI_KIND_LABEL(kind) &&L_##kind,
        BRI_OP_KINDS(BRI_KIND_LABEL)
#undef BRI_KIND_LABEL
    };
    Regs r(VM);
    const BriOp* op;

#define BRI_DISPATCH()                                            \
    do {                                                          \
        op = &r.ops[r.pc];                                        \
        if (Bounded && op->width > steps) goto out_of_steps;      \
        goto* kHandler[op->kind];                                 \
    } while (0)
#define BRI_NEXT(n)                        \
    do {                                   \
        if constexpr (Bounded) steps -= n; \
        BRI_DISPATCH();                    \
    } while (0)
#define BRI_FUSED(fn)                      \
    if (fn(r, *op)) BRI_NEXT(op->width);   \
    goto* kHandler[op->plain];

check:
    // On entry, after each native and after a jump out of the code: the end
    // of the code, then a sleep a native asked for.
    r.Store();
    if (r.pc >= r.count) return BriRunEnd::Ended;
    if (VM.SleepCounter_ != 0) {
        --VM.SleepCounter_;
        return BriRunEnd::Slept;
    }
    BRI_DISPATCH();

out_of_steps:
    // A fused entry wider than the steps left runs its first instruction alone.
    if (steps == 0) {
        r.Store();
        return BriRunEnd::OutOfSteps;
    }
    goto* kHandler[op->plain];

L_End:
    goto check;
L_Invalid:
    r.Store();
    GetBriInstruct_FromBinHex(VM.GetInst().Inst_)(VM);
    r.Load();
    goto check;
L_PushInt:
    PushValue(r, BriVMStackValue::ATTR_INT, op->a);
    BRI_NEXT(1);
L_PushFloat:
    PushValue(r, BriVMStackValue::ATTR_FLOAT, op->a);
    BRI_NEXT(1);
L_PushLocal:
    PushVar(r, BRI_ATTR_LOCAL);
    BRI_NEXT(1);
L_PushObject:
    PushVar(r, BRI_ATTR_OBJECT);
    BRI_NEXT(1);
L_PushGlobal:
    PushVar(r, BRI_ATTR_GLOBAL);
    BRI_NEXT(1);
L_PushBad:
    r.Store();
    UnknownAttrStop();
L_Pop:
    r.Pop();
    ++r.pc;
    BRI_NEXT(1);
L_MovLocal:
    Mov(r, BRI_ATTR_LOCAL);
    BRI_NEXT(1);
L_MovObject:
    Mov(r, BRI_ATTR_OBJECT);
    BRI_NEXT(1);
L_MovGlobal:
    Mov(r, BRI_ATTR_GLOBAL);
    BRI_NEXT(1);
L_MovBad:
    Mov(r, op->attr);
    BRI_NEXT(1);
L_Call:
    Call(r, *op);
    if constexpr (Bounded) steps -= 1;
    goto check;
L_Jmp:
    r.pc = op->to;
    BRI_NEXT(1);
L_JmpOut:
    r.pc = op->to;
    if constexpr (Bounded) steps -= 1;
    goto check;
L_Jze:
    Jze(r, *op);
    BRI_NEXT(1);
L_JzeOut:
    Jze(r, *op);
    if constexpr (Bounded) steps -= 1;
    goto check;
L_Not:
    Not(r);
    BRI_NEXT(1);
#define BRI_LABEL_BINARY(X, Name, code) \
    L_##Name:                           \
    Binary<Op##Name>(r);                \
    BRI_NEXT(1);
    BRI_ARITH_OPS(BRI_LABEL_BINARY, _)
    BRI_LOGIC_OPS(BRI_LABEL_BINARY, _)
    BRI_COMPARE_OPS(BRI_LABEL_BINARY, _)
#undef BRI_LABEL_BINARY
L_LoadLocal:
    BRI_FUSED(LoadLocal)
L_SetLocal:
    BRI_FUSED(SetLocal)
#define BRI_LABEL_FUSED_ARITH(X, Name, code)  \
    L_##Name##K:                              \
    BRI_FUSED(FusedK<Op##Name>)               \
    L_Local##Name##K:                         \
    BRI_FUSED(FusedLocalK<Op##Name>)          \
    L_Local##Name##KSet:                      \
    BRI_FUSED(FusedLocalKSet<Op##Name>)       \
    L_##Name##Set:                            \
    BRI_FUSED(FusedSet<Op##Name>)
#define BRI_LABEL_FUSED_COMPARE(X, Name, code) \
    L_##Name##K:                               \
    BRI_FUSED(FusedK<Op##Name>)                \
    L_Local##Name##K:                          \
    BRI_FUSED(FusedLocalK<Op##Name>)           \
    L_##Name##Jz:                              \
    BRI_FUSED(FusedJz<Op##Name>)               \
    L_##Name##KJz:                             \
    BRI_FUSED(FusedKJz<Op##Name>)              \
    L_Local##Name##KJz:                        \
    BRI_FUSED(FusedLocalKJz<Op##Name>)
    BRI_ARITH_OPS(BRI_LABEL_FUSED_ARITH, _)
    BRI_COMPARE_OPS(BRI_LABEL_FUSED_COMPARE, _)
#undef BRI_LABEL_FUSED_ARITH
#undef BRI_LABEL_FUSED_COMPARE
#undef BRI_FUSED
#undef BRI_NEXT
#undef BRI_DISPATCH
}

}  // namespace

BriRunEnd BriInstruct::Run(BriVMTask& VM, PxUint64 stepLimit)
{
    return stepLimit ? RunLoop<true>(VM, stepLimit) : RunLoop<false>(VM, 0);
}
