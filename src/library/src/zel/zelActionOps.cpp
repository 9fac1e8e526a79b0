// What every action code does: stack, arithmetic and comparison, logic and
// bits, strings, variables, properties and members, functions and calls,
// the timeline, and the stubs that leave everything untouched. The handler
// table is expanded from the action list in zelAction.h.
// Sections: [equality] [stack] [arithmetic] [logic] [strings] [variables] [calls] [timeline] [other] [table]
#include "zelAction_local.h"

#include "zelMovieClip.h"
#include "zelScriptObject.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace zel {

namespace {

// Each handler takes its operands from the value stack through Pop and puts any result back
// through Push, so values come off in the reverse of the order the action list pushed them.
// Operands stored in the record itself are read from ctx.opTag, and the clip, the locals and the
// registers are reached through the same ctx. Popping an empty stack gives undefined, which is why
// handlers convert what they get without checking the stack size first. Counts taken from a list
// are cut to what the stack or the record can hold, and bulk work is charged against the step
// limit. The tables at the end turn a code into its handler, a code into its mnemonic and a
// property index into a member name.
Variable Pop() { return action_PopValue(); }
void     Push(Variable&& v) { action_PushValue(std::move(v)); }
Variable Bool(bool b) { return Variable(VAT_BOOLEAN, b ? 1 : 0); }

bool IsNumberClass(const Variable& v) { return v.GetTypeECMA() == VAT_NUMBER; }
bool IsNullish(const Variable& v) { return v.IsNull() || v.IsUndefined(); }
bool IsPrimitive(const Variable& v) { return IsNumberClass(v) || v.IsBoolean() || v.IsString(); }

bool RealClose(const Variable& x, const Variable& y)
{
    // The tolerance is absolute, about 1.19e-7: 0 and 0.00000001 count as equal, while floats of 2
    // and above must match exactly, since neighbours there lie further apart than that.
    return std::fabs(x.ToRealValue() - y.ToRealValue()) <= FLT_EPSILON;   // NaN is never close
}

// Compares identity, not contents: two separate objects with the same members differ. The types
// are matched first so that both sides are read through the same getter.
bool SamePayload(const Variable& x, const Variable& y)
{
    if (x.GetType() != y.GetType()) return false;
    if (x.IsCFunction()) return x.GetCFunction() == y.GetCFunction();
    return x.GetObject() == y.GetObject();
}

// Keeps the low 32 bits, so integer results wrap instead of overflowing: 2147483647 + 1 is
// computed in 64 bits as 2147483648 and comes back as -2147483648.
s32 Wrap(s64 v) { return s32(u32(u64(v))); }

// Joined texts are cut at kActionStringLimit bytes: a text doubled in a loop
// would otherwise take all memory long before the frame's steps run out.
Variable Joined(const std::string& a, const std::string& b)
{
    std::string text = a;
    // Appends only the part of b that still fits: with 65530 bytes in a and 10 in b, 6 are taken.
    // The size test keeps the unsigned subtraction from wrapping to a huge count when a is already
    // over the limit.
    text.append(b, 0, a.size() < kActionStringLimit ? kActionStringLimit - a.size() : 0);
    // Still needed after the capped append, for the case where a alone is longer than the limit.
    if (text.size() > kActionStringLimit) text.resize(kActionStringLimit);
    // One unit per 64 bytes, so a text at the full limit of 65536 bytes costs 1024 steps.
    action_Charge(text.size() / 64);
    return Variable(text);
}

// Arguments popped into 0..n-1; a count beyond the stack takes what is there.
std::vector<Variable> PopArguments(s32 count, size_t extra)
{
    // Clamping before the vector is sized keeps a huge count in a list from allocating memory: a
    // count of 1000000 with 3 values on the stack gives n = 3, and a negative count gives 0.
    // args[0] is the value pushed last; the extra slots at the end stay default-constructed.
    const size_t n = count > 0 ? std::min(size_t(count), action_StackSize()) : 0;
    action_Charge(n);
    std::vector<Variable> args(n + extra);
    for (size_t i = 0; i < n; ++i) args[i] = Pop();
    return args;
}

// New local names go into the function's own list during a script function's run, otherwise into
// the clip's list. The result is null when there is neither, so callers test it.
VariableList* DefineScope(ActionContext& ctx)
{
    if (ctx.local) return ctx.local;
    return ctx.state ? &ctx.state->GetLocalVariables() : nullptr;
}

// Gives null for an index outside 0..21, which the property handlers treat as an unknown property.
const char* PropertyName(s32 index)
{
    return index >= 0 && index < kPropertyCount ? c_PropertyKeyName[index] : nullptr;
}

}  // namespace

// ---- [equality] -----------------------------------------------------------------------------

bool actionHelp_Equals(MovieClip*, const Variable& x, const Variable& y)
{
    if (x.IsTypeEqualECMA(y)) {
        if (IsNullish(x)) return true;
        if (IsNumberClass(x) || x.IsBoolean()) {
            if (x.IsReal()) return RealClose(x, y);
            return x.ToIntegerValue() == y.ToIntegerValue();
        }
        if (x.IsString()) return x.ToStringValue() == y.ToStringValue();
        return false;
    }
    // Null matches a number whose integer value is 0. This and the next line are the same rule for
    // both operand orders.
    if (x.IsNull() && IsNumberClass(y)) return y.ToIntegerValue() == 0;
    if (y.IsNull() && IsNumberClass(x)) return x.ToIntegerValue() == 0;
    // Mixed null and undefined is settled here, because neither is a primitive for the conversion
    // below.
    if (IsNullish(x) && IsNullish(y)) return false;
    // Primitives of different classes are compared as numbers, with the tolerance if either side
    // is real and as integers otherwise.
    if (IsPrimitive(x) && IsPrimitive(y)) {
        if (x.IsReal() || y.IsReal()) return RealClose(x, y);
        return x.ToIntegerValue() == y.ToIntegerValue();
    }
    return false;
}

bool actionHelp_StrictEquals(MovieClip*, const Variable& x, const Variable& y)
{
    if (!x.IsTypeEqualECMA(y)) return false;
    if (IsNullish(x)) return true;
    if (IsNumberClass(x)) {
        if (std::isnan(x.ToRealValue()) || std::isnan(y.ToRealValue())) return false;
        return RealClose(x, y);
    }
    if (x.IsString()) return x.ToStringValue() == y.ToStringValue();
    if (x.IsBoolean()) return x.ToIntegerValue() == y.ToIntegerValue();
    // Objects are strictly equal only when both values refer to the same one.
    if (x.GetTypeECMA() == VAT_OBJECT) return SamePayload(x, y);
    return false;
}

// ---- [stack] --------------------------------------------------------------------------------

void actionEnd(ActionContext&) { action_PushUndefined(); }
void actionPop(ActionContext&) { Pop(); }

void actionPushDuplicate(ActionContext&)
{
    Variable a = Pop();
    // The copy has to be pushed before the move, since a may be emptied by it.
    action_PushValue(a);
    Push(std::move(a));
}

void actionStackSwap(ActionContext&)
{
    Variable a = Pop();
    Variable b = Pop();
    // a was on top; pushing it first leaves it below b, so the order b, a from the bottom becomes
    // a, b.
    Push(std::move(a));
    Push(std::move(b));
}

void actionStoreRegister(ActionContext& ctx)
{
    const u8 n = action_GetU8(ctx.opTag);
    Variable a = Pop();
    // An index above 3 stores nothing, but the value still goes back, so the stack keeps its
    // height either way.
    if (n < 4) ctx.registers[n] = a;
    Push(std::move(a));
}

void actionConstantpool(ActionContext& ctx)
{
    ActionTAG* tag = ctx.opTag;
    // Every entry takes at least its terminating byte; entries the data cannot
    // hold would read as empty texts, as indices past the pool do.
    u32 count = action_GetU16(tag);
    // What is left of the record after the count: a record of 12 bytes that claims 1000 entries
    // has room for 10, so 10 are read.
    const u32 room = tag->len - tag->pos;
    if (count > room) count = room;
    action_Charge(count);
    std::vector<std::string>& pool = Variable::GetStringConstant();
    // The pool is reached by reference and outlives this run, so it is replaced for everything
    // that reads it afterwards. Resizing also drops the entries of an earlier, longer pool.
    pool.resize(count);
    for (u32 i = 0; i < count; ++i) pool[i] = action_GetString(tag);
}

void actionToInteger(ActionContext&) { Push(Variable(Pop().ToIntegerValue())); }

// ---- [arithmetic] ---------------------------------------------------------------------------

void actionAdd(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    Push(Variable(a.ToRealValue() + b.ToRealValue()));
}

void actionSubtract(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    // a was pushed last and is the right-hand operand: pushing 7 and then 2 gives 7 - 2 = 5. The
    // two pops must stay in this order here and in the divide, modulo and ordering handlers.
    Push(Variable(b.ToRealValue() - a.ToRealValue()));
}

void actionMultiply(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    Push(Variable(a.ToRealValue() * b.ToRealValue()));
}

void actionDivide(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    Push(Variable(b.ToRealValue() / a.ToRealValue()));
}

void actionModulo(ActionContext&)
{
    const s32 a = Pop().ToIntegerValue();
    const s32 b = Pop().ToIntegerValue();
    // A zero divisor would be undefined in C++, so it yields null instead. Other results take the
    // sign of the dividend: -7 modulo 3 is -1.
    if (a == 0) Push(Variable(VAT_NULL));
    else if (a == -1) Push(Variable(0));   // also for -2147483648, whose quotient overflows
    else Push(Variable(b % a));
}

void actionAdd2(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    // The operand pushed first, b, decides the form of the result: text joins, a real adds as
    // reals, and everything else adds as integers that wrap at 32 bits.
    if (b.IsString()) Push(Joined(b.ToStringValue(), a.ToStringValue()));
    else if (b.IsReal()) Push(Variable(b.ToRealValue() + a.ToRealValue()));
    else Push(Variable(Wrap(s64(b.ToIntegerValue()) + a.ToIntegerValue())));
}

// Works on the integer value and adds in 64 bits, so the largest integer wraps to the smallest
// rather than overflowing.
void actionIncrement(ActionContext&) { Push(Variable(Wrap(s64(Pop().ToIntegerValue()) + 1))); }
void actionDecrement(ActionContext&) { Push(Variable(Wrap(s64(Pop().ToIntegerValue()) - 1))); }

void actionEquals(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    // An exact comparison of reals, without the tolerance that actionHelp_Equals applies.
    Push(Bool(a.ToRealValue() == b.ToRealValue()));
}

void actionLess(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    Push(Bool(b.ToRealValue() < a.ToRealValue()));
}

void actionLess2(ActionContext& ctx) { actionLess(ctx); }

void actionGreater(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    Push(Bool(b.ToRealValue() > a.ToRealValue()));
}

void actionEquals2(ActionContext& ctx)
{
    const Variable a = Pop(), b = Pop();
    Push(Bool(actionHelp_Equals(ctx.state, a, b)));
}

void actionStrictEquals(ActionContext& ctx)
{
    const Variable a = Pop(), b = Pop();
    Push(Bool(actionHelp_StrictEquals(ctx.state, a, b)));
}

// ---- [logic] --------------------------------------------------------------------------------

namespace {

// f receives the value popped first as a and the one below it as b. For the shifts this makes a
// the shift count and b the value shifted.
template <class F> void IntegerOp(F f)
{
    const s32 a = Pop().ToIntegerValue();
    const s32 b = Pop().ToIntegerValue();
    Push(Variable(f(a, b)));
}

}  // namespace

void actionAnd(ActionContext&) { IntegerOp([](s32 a, s32 b) { return a & b; }); }
void actionOr(ActionContext&) { IntegerOp([](s32 a, s32 b) { return a | b; }); }
void actionNot(ActionContext&) { Push(Bool(Pop().ToIntegerValue() == 0)); }
void actionBitAnd(ActionContext&) { IntegerOp([](s32 a, s32 b) { return b & a; }); }
void actionBitOr(ActionContext&) { IntegerOp([](s32 a, s32 b) { return b | a; }); }
void actionBitXor(ActionContext&) { IntegerOp([](s32 a, s32 b) { return b ^ a; }); }
// The mask keeps the count in 0..31, because shifting a 32-bit value by 32 or more is undefined: a
// count of 33 shifts by 1. Shifting as unsigned keeps bits moved into or past the sign well
// defined.
void actionBitLShift(ActionContext&) { IntegerOp([](s32 a, s32 b) { return s32(u32(b) << (a & 31)); }); }
// Keeps the sign: -8 shifted by 1 is -4. The unsigned form below fills with zeros and gives
// 2147483644 for the same operands.
void actionBitRShift(ActionContext&) { IntegerOp([](s32 a, s32 b) { return b >> (a & 31); }); }
void actionBitURShift(ActionContext&) { IntegerOp([](s32 a, s32 b) { return s32(u32(b) >> (a & 31)); }); }

// ---- [strings] ------------------------------------------------------------------------------

void actionStringAdd(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    Push(Joined(b.ToStringValue(), a.ToStringValue()));
}

void actionStringEquals(ActionContext&)
{
    const Variable a = Pop(), b = Pop();
    Push(Bool(a.ToStringValue() == b.ToStringValue()));
}

// The length is in bytes, so a character stored in three bytes counts as 3.
void actionStringLength(ActionContext&) { Push(Variable(s32(Pop().ToStringValue().size()))); }
void actionMBStringLength(ActionContext& ctx) { actionStringLength(ctx); }

// Bytes [index, index + count) of the text, index from 0; empty unless the
// whole range lies inside the text.
void actionStringExtract(ActionContext&)
{
    const u32 count = u32(Pop().ToIntegerValue());
    const u32 index = u32(Pop().ToIntegerValue());
    const std::string text = Pop().ToStringValue();
    // The sum is taken in 64 bits so that it cannot wrap; a negative index or count has become at
    // least 2147483648 as unsigned and fails the test for ordinary texts. For "hello", index 1 and
    // count 3 give "ell", while index 3 and count 3 reach 6, past the 5 bytes, and give an empty
    // text.
    if (u64(index) + count <= text.size()) Push(Variable(text.substr(index, count)));
    else Push(Variable(""));
}

void actionMBStringExtract(ActionContext& ctx) { actionStringExtract(ctx); }

// ---- [variables] ----------------------------------------------------------------------------

void actionGetVariable(ActionContext& ctx)
{
    const std::string name = Pop().ToStringValue();
    Variable v;
    // Searches the function's locals, then the clip, then the global list, going on whenever the
    // value found is undefined. A local that holds undefined therefore does not hide a clip or
    // global variable of the same name.
    if (ctx.local) v = vl_Get(*ctx.local, name);
    if (v.IsUndefined() && ctx.state) v = ctx.state->GetVariable(name);
    if (v.IsUndefined()) v = vl_Get(g_globalVariableList, name);
    Push(std::move(v));
}

void actionSetVariable(ActionContext& ctx)
{
    const Variable a = Pop();
    const std::string name = Pop().ToStringValue();
    // Assigns in the first scope that already has the name, and creates it in the global list when
    // none does. The test is on existence, not on the value as in actionGetVariable.
    if (ctx.local && vl_Is(*ctx.local, name)) vl_Set(*ctx.local, name, a);
    else if (ctx.state && ctx.state->IsVariable(name)) ctx.state->SetVariable(name, a);
    else vl_Set(g_globalVariableList, name, a);
}

void actionDefineLocal(ActionContext& ctx)
{
    const Variable a = Pop();
    const std::string name = Pop().ToStringValue();
    if (VariableList* scope = DefineScope(ctx)) vl_Set(*scope, name, a);
}

void actionDefineLocal2(ActionContext& ctx)
{
    const std::string name = Pop().ToStringValue();
    VariableList* scope = DefineScope(ctx);
    // Declares without a value: a name already in the scope keeps what it holds, so running the
    // declaration again does not reset it to null. actionDefineLocal overwrites instead.
    if (scope && !vl_Is(*scope, name)) vl_Set(*scope, name, VARVAL_NULL);
}

void actionGetProperty(ActionContext& ctx)
{
    const s32 index = Pop().ToIntegerValue();
    // The operand below the index is taken off to keep the stack balanced and is not used; the
    // property is read from the clip's "this" object. A missing object or an unknown index still
    // pushes a value, so there is one result on each path.
    Pop();
    ASObject* self = action_ThisObject(ctx.state);
    const char* name = PropertyName(index);
    Push(self && name ? self->GetMember(name, ctx.state) : Variable());
}

void actionSetProperty(ActionContext& ctx)
{
    const Variable a = Pop();
    const s32 index = Pop().ToIntegerValue();
    // As in actionGetProperty, the lowest of the three operands is only removed. Nothing is pushed
    // afterwards.
    Pop();
    ASObject* self = action_ThisObject(ctx.state);
    const char* name = PropertyName(index);
    if (self && name) self->SetMember(name, a, ctx.state);
}

void actionGetMember(ActionContext& ctx)
{
    const Variable a = Pop(), b = Pop();
    Push(b.IsObject() && b.GetObject() ? b.GetObject()->GetMember(a.ToStringValue(), ctx.state) : Variable());
}

void actionSetMember(ActionContext& ctx)
{
    // The value is on top, then the member name, then the object. All three come off even when the
    // target is not an object and the assignment is dropped.
    const Variable a = Pop(), b = Pop(), c = Pop();
    if (c.IsObject() && c.GetObject()) c.GetObject()->SetMember(b.ToStringValue(), a, ctx.state);
}

void actionInitArray(ActionContext& ctx)
{
    const s32 n = Pop().ToIntegerValue();
    // The size is checked after the count itself has been popped, so it covers the elements alone.
    // A count of 5 with 2 values left makes an array of 2.
    const size_t count = n > 0 ? std::min(size_t(n), action_StackSize()) : 0;
    action_Charge(count);
    ASArray* array = new ASArray(int(count));
    Variable value(static_cast<ASObject*>(array));
    // Element 0 is the value pushed last. The array is pushed only after the loop, otherwise it
    // would be popped as one of its own elements.
    for (size_t i = 0; i < count; ++i) array->SetMember(std::to_string(i), Pop(), ctx.state);
    Push(std::move(value));
}

// ---- [calls] ---------------------------------------------------------------------------------

void actionDefineFunction(ActionContext& ctx)
{
    ActionTAG* tag = ctx.opTag;
    const std::string name = action_GetString(tag);
    u32 count = action_GetU16(tag);
    const u32 room = tag->len - tag->pos;
    // Each parameter name takes at least its terminating byte, so the count is limited by the
    // bytes left, as in the constant pool.
    if (count > room) count = room;
    std::vector<std::string> params(count);
    for (u32 i = 0; i < count; ++i) params[i] = action_GetString(tag);
    const u16 bodySize = action_GetU16(tag);
    // Pays for the parameter names and for copying the body: 2 parameters and 80 bytes of body
    // cost 12 units.
    action_Charge(count + bodySize / 8u);

    // The body is the run of records after this one, not part of its data. The function receives
    // its own copy of those records, ended by an End.
    Variable function(static_cast<ASObject*>(new ASFunction(params, zel_actionCopy(tag->next, bodySize))));
    // A function without a name is left on the stack as a value; a named one is stored in the clip
    // and pushes nothing.
    if (name.empty()) Push(std::move(function));
    else if (ctx.state) ctx.state->SetVariable(name, function);
    // Moves on past the body, so that defining a function does not also run it.
    action_Branch(ctx, s16(bodySize));
}

void actionCallFunction(ActionContext& ctx)
{
    const std::string name = Pop().ToStringValue();
    // The count lies directly under the name, with the arguments below it; the inner Pop runs
    // before PopArguments takes any of them.
    const std::vector<Variable> args = PopArguments(Pop().ToIntegerValue(), 0);
    // The global list comes before the clip here, the reverse of actionGetVariable, and the
    // function's locals are not searched. A name that holds no function is tried as a method of
    // the clip.
    Variable f = vl_Get(g_globalVariableList, name);
    if (f.IsUndefined() && ctx.state) f = ctx.state->GetVariable(name);
    if (f.IsFunction()) Push(f.CallFunction(ctx.state, args));
    else Push(ctx.state ? ctx.state->CallMethod(name, args) : Variable());
}

void actionCallMethod(ActionContext& ctx)
{
    const std::string name = Pop().ToStringValue();
    const Variable object = Pop();
    // Asks for one slot beyond the arguments, so a callee that looks at args.size() sees one more
    // than the number passed.
    const std::vector<Variable> args = PopArguments(Pop().ToIntegerValue(), 1);
    if (object.IsObject() && object.GetObject()) Push(object.GetObject()->CallMethod(name, args, ctx.state));
    else action_PushUndefined();
}

// Ends the run and leaves the stack alone, so the value on top becomes the result that action_Do
// pops. actionEnd pushes undefined for that purpose.
void actionReturn(ActionContext& ctx) { ctx.opTag = nullptr; }

// ---- [timeline] ------------------------------------------------------------------------------

void actionGotoFrame(ActionContext& ctx)
{
    const u16 frame = action_GetU16(ctx.opTag);
    if (ctx.state) ctx.state->GoToFrame(frame, false);
}

void actionGotoFrame2(ActionContext& ctx)
{
    const Variable a = Pop();
    const u8 flags = action_GetU8(ctx.opTag);
    // Returns only after the operand is popped, so the stack stays balanced without a clip.
    if (!ctx.state) return;
    // A text names a label. A number counts frames from 1 while GoToFrame counts from 0, so 5 goes
    // to frame 4.
    if (a.IsString()) ctx.state->GoToLabel(a.ToStringValue());
    else ctx.state->GoToFrame(Wrap(s64(a.ToIntegerValue()) - 1), false);
    // The extra 16-bit operand is read only when this bit is set. It is a move relative to the
    // frame just reached, so it has to follow the jump: 5 with an offset of 10 goes to 4 and then
    // on to 14.
    if (flags & 0x02) ctx.state->GoToFrame(action_GetU16(ctx.opTag), true);
    // Set last, so the flag decides whether the clip plays, whatever the jumps above did.
    ctx.state->SetPlay((flags & 0x01) != 0);
}

void actionGotoLabel(ActionContext& ctx)
{
    const std::string label = action_GetString(ctx.opTag);
    if (ctx.state) ctx.state->GoToLabel(label);
}

void actionNextFrame(ActionContext& ctx)
{
    // With true as second argument the number is an offset from the current frame, not a frame
    // index.
    if (ctx.state) ctx.state->GoToFrame(1, true);
}

void actionPreviousFrame(ActionContext& ctx)
{
    if (ctx.state) ctx.state->GoToFrame(-1, true);
}

void actionPlay(ActionContext& ctx)
{
    if (ctx.state) ctx.state->SetPlay(true);
}

void actionStop(ActionContext& ctx)
{
    if (ctx.state) ctx.state->SetPlay(false);
}

// ---- [other] ---------------------------------------------------------------------------------

void actionTrace(ActionContext& ctx)
{
    const std::string text = Pop().ToStringValue();
    // The text is passed as an argument and not as the format, so percent signs in it print as
    // they are.
    printf("Trace: %s (from %s)\n", text.c_str(), ctx.state ? ctx.state->GetName().c_str() : "");
}

// Dividing by 1000 gives milliseconds where CLOCKS_PER_SEC is 1000000, as on POSIX systems. The
// casts keep the low 32 bits, so a long run wraps.
void actionGetTime(ActionContext&) { Push(Variable(s32(u32(u64(clock() / 1000))))); }

void actionRandomNumber(ActionContext&)
{
    const s64 m = Pop().ToIntegerValue();
    const s64 r = rand();
    // Scales r from 0..2^31-1 to 0..m-1 when RAND_MAX is 2147483647: with m = 10, r = 1073741824
    // gives 5 and the largest r gives 9. The product needs 64 bits; m = 0 gives 0.
    Push(Variable(s32(r * m / (s64(1) << 31))));
}

void actionCloneSprite(ActionContext&)
{
    // Unlike the empty handlers below, this one removes its three operands, so they do not stay
    // behind for later actions.
    Pop();
    Pop();
    Pop();
}

// The empty handlers pop nothing, so values pushed for them remain on the stack. Data bytes in
// their records can stay unread, since each record has its own read position.
void actionToggleQuality(ActionContext&) {}
void actionStopSounds(ActionContext&) {}
void actionSetTarget2(ActionContext&) {}
void actionRemoveSprite(ActionContext&) {}
void actionStartDrag(ActionContext&) {}
void actionEndDrag(ActionContext&) {}
void actionStringLess(ActionContext&) {}
void actionCharToAscii(ActionContext&) {}
void actionAsciiToChar(ActionContext&) {}
void actionMBCharToAscii(ActionContext&) {}
void actionMBAsciiToChar(ActionContext&) {}
void actionDelete(ActionContext&) {}
void actionDelete2(ActionContext&) {}
void actionNewObject(ActionContext&) {}
void actionMakehash(ActionContext&) {}
void actionTypeOf(ActionContext&) {}
void actionTargetPath(ActionContext&) {}
void actionEnumerate(ActionContext&) {}
void actionToNumber(ActionContext&) {}
void actionToString(ActionContext&) {}
void actionNewMethod(ActionContext&) {}
void actionInstanceOf(ActionContext&) {}
void actionEnumerate2(ActionContext&) {}
void actionStringGreater(ActionContext&) {}
void actionGetUrl(ActionContext&) {}
void actionWaitForFrame(ActionContext&) {}
void actionSetTarget(ActionContext&) {}
void actionWaitForFrame2(ActionContext&) {}
void actionWith(ActionContext&) {}
void actionGetUrl2(ActionContext&) {}
void actionCall(ActionContext&) {}

// Looks up "this" in the clip's own variables, not in the locals of a running function. Gives null
// without a clip, without that name or when it holds no object, so callers must check. The pointer
// still belongs to the variable it was read from.
ASObject* action_ThisObject(MovieClip* state)
{
    if (!state) return nullptr;
    const Variable* self = vl_Find(state->GetLocalVariables(), "this");
    return self && self->IsObject() ? self->GetObject() : nullptr;
}

// ---- [table] ---------------------------------------------------------------------------------

namespace {

// Fills the entries by code at compile time. Codes that are not in the list keep a null pointer,
// so a caller must test an entry before calling it.
struct ActionTable {
    ActionFunc entry[kActionTableSize] = {};
    constexpr ActionTable()
    {
#define ZEL_ACTION_ENTRY(code, mnemonic, handler) entry[code] = handler;
        ZEL_ACTIONS(ZEL_ACTION_ENTRY)
#undef ZEL_ACTION_ENTRY
    }
};
constexpr ActionTable c_table;

#define ZEL_ACTION_COUNT(code, mnemonic, handler) +1
// Expands to 0 +1 +1 and so on, one for each line of the action list.
constexpr int kHandlerCount = 0 ZEL_ACTIONS(ZEL_ACTION_COUNT);
#undef ZEL_ACTION_COUNT
// Adding or removing a line in the action list stops the build until this number is changed to
// match.
static_assert(kHandlerCount == 94, "every code with a handler, stubs included");

}  // namespace

// An array cannot be initialised from another array, so the slots are written out one by one: 15
// groups of 16 cover 0..239 and 15 single slots cover 240..254. A change of kActionTableSize has
// to be matched here.
const ActionFunc c_actionFuncTbl[kActionTableSize] = {
#define ZEL_ACTION_SLOT(i) c_table.entry[i],
#define ZEL_ACTION_SLOT16(i)                                                                              \
    ZEL_ACTION_SLOT(i) ZEL_ACTION_SLOT(i + 1) ZEL_ACTION_SLOT(i + 2) ZEL_ACTION_SLOT(i + 3)               \
    ZEL_ACTION_SLOT(i + 4) ZEL_ACTION_SLOT(i + 5) ZEL_ACTION_SLOT(i + 6) ZEL_ACTION_SLOT(i + 7)           \
    ZEL_ACTION_SLOT(i + 8) ZEL_ACTION_SLOT(i + 9) ZEL_ACTION_SLOT(i + 10) ZEL_ACTION_SLOT(i + 11)         \
    ZEL_ACTION_SLOT(i + 12) ZEL_ACTION_SLOT(i + 13) ZEL_ACTION_SLOT(i + 14) ZEL_ACTION_SLOT(i + 15)
    ZEL_ACTION_SLOT16(0) ZEL_ACTION_SLOT16(16) ZEL_ACTION_SLOT16(32) ZEL_ACTION_SLOT16(48)
    ZEL_ACTION_SLOT16(64) ZEL_ACTION_SLOT16(80) ZEL_ACTION_SLOT16(96) ZEL_ACTION_SLOT16(112)
    ZEL_ACTION_SLOT16(128) ZEL_ACTION_SLOT16(144) ZEL_ACTION_SLOT16(160) ZEL_ACTION_SLOT16(176)
    ZEL_ACTION_SLOT16(192) ZEL_ACTION_SLOT16(208) ZEL_ACTION_SLOT16(224)
    ZEL_ACTION_SLOT(240) ZEL_ACTION_SLOT(241) ZEL_ACTION_SLOT(242) ZEL_ACTION_SLOT(243)
    ZEL_ACTION_SLOT(244) ZEL_ACTION_SLOT(245) ZEL_ACTION_SLOT(246) ZEL_ACTION_SLOT(247)
    ZEL_ACTION_SLOT(248) ZEL_ACTION_SLOT(249) ZEL_ACTION_SLOT(250) ZEL_ACTION_SLOT(251)
    ZEL_ACTION_SLOT(252) ZEL_ACTION_SLOT(253) ZEL_ACTION_SLOT(254)
#undef ZEL_ACTION_SLOT16
#undef ZEL_ACTION_SLOT
};

// Follows the order of the action list and has no entries for the gaps between codes, so it must
// be searched by code and not indexed with it.
const ActionName c_actionNames[] = {
#define ZEL_ACTION_NAME(code, mnemonic, handler) {code, mnemonic},
    ZEL_ACTIONS(ZEL_ACTION_NAME)
#undef ZEL_ACTION_NAME
};
// Computed here because the header declares the array without a size, so sizeof cannot be used on
// it elsewhere.
const int c_actionNameCount = int(sizeof c_actionNames / sizeof c_actionNames[0]);

// The position is the property index that lists use: 0 is "_x" and 21 is "_ymouse". Reordering the
// names would make existing lists read and write other properties.
const char* const c_PropertyKeyName[kPropertyCount] = {
    "_x",       "_y",         "_xscale",    "_yscale",   "_currentframe", "_totalframes", "_alpha",    "_visible",
    "_width",   "_height",    "_rotation",  "_target",   "_framesloaded", "_name",        "_droptarget", "_url",
    "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse",
};

}  // namespace zel
