// Action lists (reading, copying, freeing), the dispatch loop with its value
// stack and limits, Push, the branches, and clip event action sets.
// Sections: [lists] [operands] [stack and limits] [run] [push and branches] [clip actions]
#include "zelAction_local.h"

#include "PxError.h"
#include "zelAllocator.h"
#include "zelDisplayObject.h"
#include "zelScriptObject.h"
#include "zelTag.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace zel {

namespace {

// ---- module state: the shared value stack and the per-call limits ----
std::vector<Variable> g_actionVarStack;
// The step budget spans every run, nested or not, until action_ResetSteps refills it.
u32  s_stepLimit = kActionStepsPerFrame;
u32  s_stepsLeft = kActionStepsPerFrame;
int  s_runDepth;
// Each flag lets its error print once; action_ResetSteps arms them again.
bool s_stepsReported;
bool s_depthReported;
bool s_stackReported;

// Callers rely on untouched fields reading as zero: a null next ends a list, a null data means no
// body, and op 0 makes a terminator.
ActionTAG* NewRecord() { return static_cast<ActionTAG*>(Allocator::instance().allocate(sizeof(ActionTAG), 0)); }

void FreeRecord(ActionTAG* a)
{
    Allocator::instance().deallocate(a->data);
    Allocator::instance().deallocate(a);
}

// A null prev marks an empty list, so both pointers must start null. The next field of the new
// record is left alone.
void Link(ActionTAG*& first, ActionTAG*& prev, ActionTAG* a)
{
    a->prev = prev;
    if (prev) prev->next = a;
    else first = a;
    prev = a;
}

// The sum is formed in 32 bits so that it cannot wrap before the clamp. With pos 3, n 4 and len 5
// the sum is 7 and pos becomes 5, which keeps pos within len.
void AdvanceOperand(ActionTAG* tag, u32 n)
{
    const u32 to = u32(tag->pos) + n;
    tag->pos = u16(to < tag->len ? to : tag->len);
}

}  // namespace

// ---- [lists] ------------------------------------------------------------------------

ActionTAG* zel_ActionGet(TAG* tag)
{
    ActionTAG* first = nullptr;
    ActionTAG* prev = nullptr;
    for (;;) {
        ActionTAG* a = NewRecord();
        Link(first, prev, a);
        // Link has already set first, so the head record is its own parent.
        a->parent = first;
        a->op = tag_GetU8(tag);
        // Only op codes from 0x80 up carry a 16-bit length and a body.
        a->len = a->op >= 0x80 ? tag_GetU16(tag) : 0;
        if (a->len != 0) {
            // The extra byte is the terminating zero that action_GetString depends on.
            a->data = static_cast<u8*>(Allocator::instance().allocate(size_t(a->len) + 1, 0));
            tag_GetBlock(tag, a->data, a->len);   // a body cut short by the tag stays zero
        }
        // The zero record is linked before this test, so a list always holds at least its
        // terminator.
        if (a->op == 0) return first;
    }
}

// A record is copied whenever bytes is still positive, so one that is only partly covered comes
// along whole. With encoded sizes 1 and 5, bytes 4 falls to 3 and then to -2, and both are copied.
// Bodies are duplicated, so the copy is freed on its own.
ActionTAG* zel_actionCopy(const ActionTAG* actionSrc, int bytes)
{
    ActionTAG* first = nullptr;
    ActionTAG* prev = nullptr;
    // Whole records only, and never past the source list's end.
    while (bytes > 0 && actionSrc) {
        ActionTAG* a = NewRecord();
        a->op = actionSrc->op;
        a->len = actionSrc->len;
        // The parent still points into the source's list, not to the head of the copy.
        a->parent = actionSrc->parent;
        if (a->len != 0) {
            a->data = static_cast<u8*>(Allocator::instance().allocate(size_t(a->len) + 1, 0));
            memcpy(a->data, actionSrc->data, a->len);
        }
        Link(first, prev, a);
        bytes -= action_EncodedSize(actionSrc);
        actionSrc = actionSrc->next;
    }
    // The added terminator gives even an empty copy one record, and a branch to the end of the
    // copied range a place to land.
    Link(first, prev, NewRecord());
    first->prev = nullptr;
    return first;
}

// Frees from the given record onward, so pass the head. Null does nothing.
void zel_ActionFree(ActionTAG* action)
{
    while (action) {
        ActionTAG* next = action->next;
        FreeRecord(action);
        action = next;
    }
}

// The vector keeps its pointers, which are dangling afterwards.
void actionlist_FreeAll(const std::vector<ActionTAG*>& actionList)
{
    for (ActionTAG* list : actionList) zel_ActionFree(list);
}

// ---- [operands] -----------------------------------------------------------------------

void action_ResetPos(ActionTAG* action) { action->pos = 0; }

// Past the end this yields 0 and pos stays at len, so a truncated operand reads as if padded with
// zeros.
u8 action_GetU8(ActionTAG* tag)
{
    const u8 v = tag->pos < tag->len ? tag->data[tag->pos] : 0;
    AdvanceOperand(tag, 1);
    return v;
}

u16 action_GetU16(ActionTAG* tag)
{
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order. Bytes 34 12 give 0x1234.
    const u16 lo = action_GetU8(tag);
    return u16(lo | (action_GetU8(tag) << 8));
}

u32 action_GetU32(ActionTAG* tag)
{
    const u32 lo = action_GetU16(tag);
    return lo | (u32(action_GetU16(tag)) << 16);
}

float action_GetDouble(ActionTAG* tag)
{
    // The high word comes first, though each word is little-endian: 1.0 is stored as 00 00 F0 3F
    // 00 00 00 00.
    const u64 hi = action_GetU32(tag);
    const u64 lo = action_GetU32(tag);
    const u64 bits = (hi << 32) | lo;
    double d;
    memcpy(&d, &bits, sizeof d);
    return zel_DoubleToFloat(d);
}

const char* action_GetString(ActionTAG* tag)
{
    if (tag->pos >= tag->len) return "";
    // The data is followed by a zero byte, so the text ends inside the allocation.
    const char* s = reinterpret_cast<const char*>(tag->data + tag->pos);
    // The step covers the terminating zero; for text without one inside the record, the clamp
    // stops pos at len.
    AdvanceOperand(tag, u32(strlen(s)) + 1);
    return s;
}

// ---- [stack and limits] -----------------------------------------------------------------

void action_PushValue(const Variable& var) { action_PushValue(Variable(var)); }

// On a full stack the value is dropped and the run goes on.
void action_PushValue(Variable&& var)
{
    if (g_actionVarStack.size() >= kActionStackLimit) {
        if (!s_stackReported) PxErrorPrint("zel: action stack full (%zu values)", kActionStackLimit);
        s_stackReported = true;
        return;
    }
    g_actionVarStack.push_back(std::move(var));
}

Variable action_PopValue()
{
    // Handlers may pop without checking the size; an empty stack gives a default Variable.
    if (g_actionVarStack.empty()) return Variable();
    Variable v = std::move(g_actionVarStack.back());
    g_actionVarStack.pop_back();
    return v;
}

void   action_PushUndefined() { action_PushValue(Variable()); }
size_t action_StackSize() { return g_actionVarStack.size(); }

// Also refills the current budget at once.
void action_SetStepLimit(u32 steps) { s_stepLimit = s_stepsLeft = steps; }
u32  action_GetStepLimit() { return s_stepLimit; }
bool action_StepsExhausted() { return s_stepsLeft == 0; }

// Lets a handler pay for costly work. Comparing first avoids unsigned wrap: with 10 left, charging
// 3 leaves 7 and charging 12 leaves 0, which stops the run before its next record.
void action_Charge(size_t units) { s_stepsLeft = units < s_stepsLeft ? s_stepsLeft - u32(units) : 0; }

void action_ResetSteps()
{
    s_stepsLeft = s_stepLimit;
    s_stepsReported = s_depthReported = s_stackReported = false;
}

// ---- [run] ------------------------------------------------------------------------------

void action_Init() { vl_Set(g_globalVariableList, "Math", Variable(new ASMath)); }

void action_Uninit()
{
    VariableList old;
    // Swapping first means that code run while the values are destroyed finds an empty global
    // list, not a half-cleared one.
    old.swap(g_globalVariableList);
    old.clear();
    asobject_BreakCycles();
}

Variable action_Do(ActionTAG* action, MovieClip* state, VariableList* localScope)
{
    // This return comes before the depth is raised, so it must not lower it.
    if (s_runDepth >= kActionCallDepth) {
        if (!s_depthReported) PxErrorPrint("zel: action calls nested deeper than %d", kActionCallDepth);
        s_depthReported = true;
        return Variable();
    }
    PlayScope scope;
    const bool outermost = s_runDepth == 0;
    const size_t base = g_actionVarStack.size();
    ++s_runDepth;

    ActionContext ctx;
    ctx.state = state;
    ctx.opTag = action;
    ctx.local = localScope;
    while (ctx.opTag) {
        if (s_stepsLeft == 0) {
            if (!s_stepsReported) PxErrorPrint("zel: more than %u actions in one frame; the rest is skipped", s_stepLimit);
            s_stepsReported = true;
            break;
        }
        --s_stepsLeft;
        ActionTAG* tag = ctx.opTag;
        // Records are run again by loops and later calls, so operand reading has to restart each
        // time.
        tag->pos = 0;
        // Set before the handler runs so that a branch can replace it.
        ctx.next = tag->next;
        if (tag->op < kActionTableSize) {
            if (const ActionFunc handler = c_actionFuncTbl[tag->op]) handler(ctx);
        }
        // A handler ends the run by clearing opTag; next is then ignored.
        if (ctx.opTag) ctx.opTag = ctx.next;
    }

    --s_runDepth;
    // The top value is the result and must be taken before the trim. If a run starting at 2 values
    // ends with 5, one is returned and the other two are cut.
    Variable result = action_PopValue();
    // Operands left by stub actions would otherwise pile up frame after frame.
    if (outermost && g_actionVarStack.size() > base) g_actionVarStack.resize(base);
    return result;
}

// ---- [push and branches] -------------------------------------------------------------------

void actionPush(ActionContext& ctx)
{
    ActionTAG* tag = ctx.opTag;
    // One record may hold several values, each led by a type byte.
    while (tag->pos < tag->len) {
        switch (action_GetU8(tag)) {
        case 0: action_PushValue(Variable(action_GetString(tag))); break;
        case 1: {
            const u32 bits = action_GetU32(tag);
            float f;
            memcpy(&f, &bits, sizeof f);
            action_PushValue(Variable(f));
            break;
        }
        case 2: action_PushValue(Variable(VAT_NULL)); break;
        case 3: action_PushUndefined(); break;
        case 4: {
            const u8 reg = action_GetU8(tag);
            // A register number above 3 still pushes a value, so the operand count stays right.
            action_PushValue(reg < 4 ? ctx.registers[reg] : Variable());
            break;
        }
        case 5: action_PushValue(Variable(VAT_BOOLEAN, action_GetU8(tag))); break;
        case 6: action_PushValue(Variable(action_GetDouble(tag))); break;
        case 7: action_PushValue(Variable(s32(action_GetU32(tag)))); break;
        // The index itself is pushed; the constant is not looked up here.
        case 8: action_PushValue(Variable(VAT_CONSTANT8, action_GetU8(tag))); break;
        case 9: action_PushValue(Variable(VAT_CONSTANT16, action_GetU16(tag))); break;
        default: return;   // not a value type: the rest of the record is not read
        }
    }
}

// The offset counts encoded bytes from the end of the current record and must land exactly on a
// record boundary. Only ctx.next is changed, and action_Do moves there after the handler returns.
void action_Branch(ActionContext& ctx, int offset)
{
    ActionTAG* target;
    if (offset >= 0) {
        // With following records of 1 and 4 bytes, offset 5 reaches the third, while offset 3 ends
        // at -2 and stops the run.
        target = ctx.opTag->next;
        while (offset > 0) {
            if (!target) break;
            offset -= action_EncodedSize(target);
            target = target->next;
        }
    } else {
        offset = -offset;
        // Going back, the current record's own size counts first: for a 5-byte branch, -5 targets
        // itself and -6 a 1-byte record before it.
        target = ctx.opTag;
        while (target && (offset -= action_EncodedSize(target)) > 0) target = target->prev;
    }
    if (offset != 0) {
        ctx.opTag = nullptr;
        return;
    }
    ctx.next = target;   // null past the list's end: the run ends there
}

void actionJump(ActionContext& ctx) { action_Branch(ctx, s16(action_GetU16(ctx.opTag))); }

void actionIf(ActionContext& ctx)
{
    // The condition is popped whether or not the branch is taken.
    const s16 offset = s16(action_GetU16(ctx.opTag));
    if (action_PopValue().ToIntegerValue() != 0) action_Branch(ctx, offset);
}

// ---- [clip actions] ------------------------------------------------------------------------

CLIPACTIONS* tag_GetClipActions(TAG* tag)
{
    // The caller owns the result and its action lists, and releases both through
    // zel_FreeClipActions.
    CLIPACTIONS* clipActions = new CLIPACTIONS;
    tag_GetU16(tag);
    tag_Align(tag);
    clipActions->allEventFlags = tag_GetBits(tag, 32);
    for (;;) {
        tag_Align(tag);
        CLIPACTIONRECORD record = {};
        record.eventFlags = tag_GetBits(tag, 32);
        // A record with no event flags ends the set.
        if (record.eventFlags == 0) break;
        record.recordSize = tag_GetU32(tag);
        // The key byte is present only with this flag; reading it otherwise would shift the
        // actions that follow.
        if (record.eventFlags & clipEventKeyPress) record.keyCode = tag_GetU8(tag);
        record.action = zel_ActionGet(tag);
        clipActions->records.push_back(record);
    }
    return clipActions;
}

void zel_FreeClipActions(CLIPACTIONS* clipActions)
{
    if (!clipActions) return;
    for (const CLIPACTIONRECORD& record : clipActions->records) zel_ActionFree(record.action);
    delete clipActions;
}

// A plain delete would leak the action lists held by the records.
void deleter<CLIPACTIONS>::operator()(CLIPACTIONS* p) const { zel_FreeClipActions(p); }

}  // namespace zel
