// Load-time decode of compiled scripts into run-loop entries: each
// instruction alone, then the longest fused idiom starting at each index.
#include "BriProgram.h"

#include "BriInstruct.h"

#include <array>

namespace {

// Turns a code section into one entry per instruction plus an end entry, in two passes.
// BriDecodeOne first gives each index the entry for its own instruction; then a Window is laid at
// each index, and Match may replace that entry's kind with a fused one. Both passes look binary
// operators up in kForms, built at compile time from the header's operator lists. Match reads the
// raw code and not the entries, so fusing at one index has no effect on its neighbours.
constexpr PxUint8 kNone = BRI_KIND_COUNT;

// The kinds of one binary operator, by opcode; kNone where a form does not exist.
struct BinaryForms {
    PxUint8 plain = kNone;
    PxUint8 k = kNone;
    PxUint8 localK = kNone;
    PxUint8 localKSet = kNone;
    PxUint8 set = kNone;
    PxUint8 jz = kNone;
    PxUint8 kJz = kNone;
    PxUint8 localKJz = kNone;
};

// An opcode outside the three operator lists keeps a record of kNone throughout, which Binary and
// BriDecodeOne take to mean "not a binary operator". Or and And get a plain kind only, so they
// never fuse.
constexpr std::array<BinaryForms, BRI_INST_MAX> MakeForms()
{
    std::array<BinaryForms, BRI_INST_MAX> f{};
// The braces fill BinaryForms by position, so their order must follow its members. Arithmetic has
// no Jz forms, and compares have no Set forms.
#define BRI_FORMS_ARITH(X, Op, code)                                                                      \
    f[code] = {BRI_KIND_##Op, BRI_KIND_##Op##K, BRI_KIND_Local##Op##K, BRI_KIND_Local##Op##KSet, BRI_KIND_##Op##Set, \
               kNone, kNone, kNone};
#define BRI_FORMS_LOGIC(X, Op, code) f[code].plain = BRI_KIND_##Op;
#define BRI_FORMS_COMPARE(X, Op, code)                                                                 \
    f[code] = {BRI_KIND_##Op, BRI_KIND_##Op##K, BRI_KIND_Local##Op##K, kNone, kNone, BRI_KIND_##Op##Jz, \
               BRI_KIND_##Op##KJz, BRI_KIND_Local##Op##KJz};
    BRI_ARITH_OPS(BRI_FORMS_ARITH, _)
    BRI_LOGIC_OPS(BRI_FORMS_LOGIC, _)
    BRI_COMPARE_OPS(BRI_FORMS_COMPARE, _)
#undef BRI_FORMS_ARITH
#undef BRI_FORMS_LOGIC
#undef BRI_FORMS_COMPARE
    return f;
}
constexpr std::array<BinaryForms, BRI_INST_MAX> kForms = MakeForms();

// The operator lists spell opcodes as bare numbers; this ties the ends of the arithmetic and
// compare runs, and both logic opcodes, to the instruction enum. Renumbering one of these stops
// the build instead of decoding wrongly.
static_assert(BRI_OP_BRK_add == 5 && BRI_OP_BRK_mod == 9 && BRI_OP_BRK_or == 10 && BRI_OP_BRK_and == 11 &&
              BRI_OP_BRK_equal == 12 && BRI_OP_BRK_greater_equal == 17);

// The instructions from one index on, as the patterns see them.
class Window {
public:
    // at must not exceed count, or the unsigned m_left wraps. m_count is kept as well because jump
    // targets are absolute, while Has works relative to at.
    Window(const InstructBin* code, PxUint32 count, PxUint32 at) : m_code(code), m_left(count - at), m_at(at), m_count(count) {}

    bool Has(PxUint32 j) const { return j < m_left; }
    const InstructBin& operator[](PxUint32 j) const { return m_code[m_at + j]; }
    bool Push(PxUint32 j, PxUint8 attr) const
    {
        return Has(j) && (*this)[j].Inst_ == BRI_OP_BRK_push && (*this)[j].ParamAttr_ == attr;
    }
    bool PushInt(PxUint32 j) const { return Push(j, BRI_ATTR_INT); }
    bool PushLocal(PxUint32 j) const { return Push(j, BRI_ATTR_LOCAL); }
    bool MovLocal(PxUint32 j) const
    {
        return Has(j) && (*this)[j].Inst_ == BRI_OP_BRK_mov && (*this)[j].ParamAttr_ == BRI_ATTR_LOCAL;
    }
    // A jze whose target has an entry: inside the code or its end.
    bool JzeIn(PxUint32 j) const
    {
        // The cast makes a negative target huge. With 10 instructions, target 10 passes while 11
        // and -1 fail, so such a jze stays unfused and keeps its own JzeOut entry.
        return Has(j) && (*this)[j].Inst_ == BRI_OP_BRK_jze && PxUint32((*this)[j].Param_) <= m_count;
    }
    // The forms of the binary operator at j, or null.
    const BinaryForms* Binary(PxUint32 j) const
    {
        if (!Has(j) || (*this)[j].Inst_ >= BRI_INST_MAX) return nullptr;
        const BinaryForms& f = kForms[(*this)[j].Inst_];
        return f.plain == kNone ? nullptr : &f;
    }

private:
    const InstructBin* m_code;
    PxUint32 m_left;
    PxUint32 m_at;
    PxUint32 m_count;
};

// A fused kind for the entry, or false when none applies.
struct Fused {
    PxUint8 kind;
    PxUint8 width;
    PxSint32 b = 0;
    PxUint32 target = 0;   // the ...Jz kinds
    PxUint8 attr = 0;
};

// The first match wins, so a pattern must come before any shorter one that is its prefix:
// Local<Op>K would otherwise hide the Set and Jz forms built on it. *out is written only when the
// result is true.
bool Match(const Window& w, Fused* out)
{
    // Longest idioms first.
    if (w.PushInt(0) && w.PushInt(1) && w[1].Param_ == w[0].Param_ && w.PushLocal(2) && w.PushInt(3) &&
        w.Binary(4) && w.Binary(4)->localKSet != kNone && w.MovLocal(5)) {
        *out = {w.Binary(4)->localKSet, BRI_WIDTH_LocalKSet, w[3].Param_};
        return true;
    }
    // Push 3, push local, push 10, less, jze 20 gives LocalLessKJz with width 5, b = 10 and target
    // = 20. The local's index 3 is not copied here: it is already in the entry's a.
    if (w.PushInt(0) && w.PushLocal(1) && w.PushInt(2) && w.Binary(3) && w.Binary(3)->localKJz != kNone &&
        w.JzeIn(4)) {
        *out = {w.Binary(3)->localKJz, BRI_WIDTH_LocalKJz, w[2].Param_, PxUint32(w[4].Param_)};
        return true;
    }
    if (w.PushInt(0) && w.PushLocal(1) && w.PushInt(2) && w.Binary(3) && w.Binary(3)->localK != kNone) {
        *out = {w.Binary(3)->localK, BRI_WIDTH_LocalK, w[2].Param_};
        return true;
    }
    if (w.PushInt(0) && w.Binary(1) && w.Binary(1)->kJz != kNone && w.JzeIn(2)) {
        *out = {w.Binary(1)->kJz, BRI_WIDTH_KJz, w[0].Param_, PxUint32(w[2].Param_)};
        return true;
    }
    // The one idiom that also takes a float constant. b carries the raw Param_, so attr has to say
    // which type it is.
    if (w.PushInt(0) && (w.Push(1, BRI_ATTR_INT) || w.Push(1, BRI_ATTR_FLOAT)) && w.MovLocal(2)) {
        *out = {BRI_KIND_SetLocal, BRI_WIDTH_SetLocal, w[1].Param_, 0, w[1].ParamAttr_};
        return true;
    }
    if (w.Binary(0) && w.Binary(0)->jz != kNone && w.JzeIn(1)) {
        *out = {w.Binary(0)->jz, BRI_WIDTH_Jz, 0, PxUint32(w[1].Param_)};
        return true;
    }
    if (w.Binary(0) && w.Binary(0)->set != kNone && w.MovLocal(1)) {
        *out = {w.Binary(0)->set, BRI_WIDTH_Set};
        return true;
    }
    if (w.PushInt(0) && w.Binary(1) && w.Binary(1)->k != kNone) {
        *out = {w.Binary(1)->k, BRI_WIDTH_K, w[0].Param_};
        return true;
    }
    // Tried last, because push i, push local also begins the longer Local forms.
    if (w.PushInt(0) && w.PushLocal(1)) {
        *out = {BRI_KIND_LoadLocal, BRI_WIDTH_LoadLocal};
        return true;
    }
    return false;
}

}  // namespace

BriOp BriDecodeOne(PxUint8 opcode, const InstructBin& inst, PxUint32 count)
{
    BriOp op{};
    op.a = inst.Param_;
    // Filled for every instruction but meaningful for jumps only. Being unsigned, a negative
    // target falls under the past-the-end test below.
    op.to = PxUint32(inst.Param_);
    op.width = 1;
    op.attr = inst.ParamAttr_;
    PxUint8 kind = BRI_KIND_Invalid;
    switch (opcode) {
    case BRI_OP_BRK_push:
        switch (inst.ParamAttr_) {
        case BRI_ATTR_INT: kind = BRI_KIND_PushInt; break;
        case BRI_ATTR_FLOAT: kind = BRI_KIND_PushFloat; break;
        case BRI_ATTR_LOCAL: kind = BRI_KIND_PushLocal; break;
        case BRI_ATTR_OBJECT: kind = BRI_KIND_PushObject; break;
        case BRI_ATTR_GLOBAL: kind = BRI_KIND_PushGlobal; break;
        default: kind = BRI_KIND_PushBad; break;
        }
        break;
    case BRI_OP_BRK_pop: kind = BRI_KIND_Pop; break;
    case BRI_OP_BRK_mov:
        switch (inst.ParamAttr_) {
        case BRI_ATTR_LOCAL: kind = BRI_KIND_MovLocal; break;
        case BRI_ATTR_OBJECT: kind = BRI_KIND_MovObject; break;
        case BRI_ATTR_GLOBAL: kind = BRI_KIND_MovGlobal; break;
        default: kind = BRI_KIND_MovBad; break;
        }
        break;
    case BRI_OP_BRK_call: kind = BRI_KIND_Call; break;
    case BRI_OP_BRK_jmp: kind = op.to <= count ? BRI_KIND_Jmp : BRI_KIND_JmpOut; break;
    case BRI_OP_BRK_jze: kind = op.to <= count ? BRI_KIND_Jze : BRI_KIND_JzeOut; break;
    case BRI_OP_BRK_not: kind = BRI_KIND_Not; break;
    default:
        // The opcode is a full byte, so it is bounded before it indexes kForms. Anything
        // unrecognised stays BRI_KIND_Invalid.
        if (opcode < BRI_INST_MAX && kForms[opcode].plain != kNone) kind = kForms[opcode].plain;
        break;
    }
    op.kind = op.plain = kind;
    return op;
}

std::shared_ptr<const BriProgram> BriDecode(const InstructBin* code, PxUint32 count)
{
    auto program = std::make_shared<BriProgram>();
    program->count = count;
    // Widened before adding 1, so the largest 32-bit count cannot wrap to 0. An empty section
    // yields just the end entry.
    program->ops.resize(size_t(count) + 1);
    BriOp* ops = program->ops.data();
    for (PxUint32 p = 0; p < count; ++p) ops[p] = BriDecodeOne(code[p].Inst_, code[p], count);
    ops[count] = BriOp{BRI_KIND_End, BRI_KIND_End, 0, 0, 0, 0, count};

    for (PxUint32 p = 0; p < count; ++p) {
        Fused f;
        if (!Match(Window(code, count, p), &f)) continue;
        BriOp& op = ops[p];
        // a and plain keep their first-pass values: fused forms that start with a pushed index
        // find it in a, and plain still names the lone instruction.
        op.kind = f.kind;
        op.width = f.width;
        op.b = f.b;
        op.attr = f.attr;
        op.to = f.target;
    }
    return program;
}
