// Decoded scripts. At load every compiled script's code section is turned,
// once, into an array of handler entries for the run loop: one entry per
// instruction index plus an end entry, with each jump target checked against
// the code once, so the loop needs no bound or opcode check per instruction.
// An entry either runs its instruction alone or fuses one of the compiler's
// fixed idioms that start there (a local read, a pushed constant with its
// operator, a compare with its branch, the increment of a local, a store to a
// local). Every index keeps an entry of its own, so a jump into the middle of
// an idiom finds the instructions from there on.
#pragma once
#include "BriFile.h"

#include <memory>
#include <vector>

// The binary operators: M(X, Name, opcode) for each.
#define BRI_ARITH_OPS(M, X) M(X, Add, 5) M(X, Sub, 6) M(X, Mul, 7) M(X, Div, 8) M(X, Mod, 9)
#define BRI_LOGIC_OPS(M, X) M(X, Or, 10) M(X, And, 11)
#define BRI_COMPARE_OPS(M, X)                                                              \
    M(X, Equal, 12) M(X, NotEqual, 13) M(X, Less, 14) M(X, LessEqual, 15) M(X, Greater, 16) \
    M(X, GreaterEqual, 17)

// Entries that run one instruction. End is the entry past the code; the
// ...Out kinds are jumps past it (a jump to the end itself lands on End).
#define BRI_PLAIN_KINDS(X)                                                                      \
    X(End) X(Invalid) X(PushInt) X(PushFloat) X(PushLocal) X(PushObject) X(PushGlobal) X(PushBad) \
    X(Pop) X(MovLocal) X(MovObject) X(MovGlobal) X(MovBad) X(Call) X(Jmp) X(JmpOut) X(Jze)      \
    X(JzeOut) X(Not)

// Fused entries. With i a local's index, k an integer constant, t a target:
//   LoadLocal        push i, push local
//   SetLocal         push i, push a constant, mov local
//   <Op>K            push k, <op>
//   Local<Op>K       push i, push local, push k, <op>
//   Local<Op>KSet    push i, push i, push local, push k, <op>, mov local
//   <Op>Set          <op>, mov local
//   <Op>Jz           <op>, jze t
//   <Op>KJz          push k, <op>, jze t
//   Local<Op>KJz     push i, push local, push k, <op>, jze t
// Instructions each fused form runs.
enum : PxUint8 {
    BRI_WIDTH_LoadLocal = 2,
    BRI_WIDTH_SetLocal = 3,
    BRI_WIDTH_K = 2,
    BRI_WIDTH_LocalK = 4,
    BRI_WIDTH_LocalKSet = 6,
    BRI_WIDTH_Set = 2,
    BRI_WIDTH_Jz = 2,
    BRI_WIDTH_KJz = 3,
    BRI_WIDTH_LocalKJz = 5,
};

#define BRI_KIND_OP(X, Op, code) X(Op)
#define BRI_KIND_FUSED_ARITH(X, Op, code) X(Op##K) X(Local##Op##K) X(Local##Op##KSet) X(Op##Set)
#define BRI_KIND_FUSED_COMPARE(X, Op, code) X(Op##K) X(Local##Op##K) X(Op##Jz) X(Op##KJz) X(Local##Op##KJz)

#define BRI_OP_KINDS(X)                                                                   \
    BRI_PLAIN_KINDS(X)                                                                    \
    BRI_ARITH_OPS(BRI_KIND_OP, X) BRI_LOGIC_OPS(BRI_KIND_OP, X) BRI_COMPARE_OPS(BRI_KIND_OP, X) \
    X(LoadLocal) X(SetLocal)                                                              \
    BRI_ARITH_OPS(BRI_KIND_FUSED_ARITH, X) BRI_COMPARE_OPS(BRI_KIND_FUSED_COMPARE, X)

enum BriOpKind : PxUint8 {
#define BRI_KIND_ENUM(kind) BRI_KIND_##kind,
    BRI_OP_KINDS(BRI_KIND_ENUM)
#undef BRI_KIND_ENUM
    BRI_KIND_COUNT
};
static_assert(BRI_KIND_COUNT <= 256);

// One entry, for the instruction at its index.
struct BriOp {
    PxUint8  kind;    // BriOpKind
    PxUint8  plain;   // the kind of this index's instruction alone
    PxUint8  width;   // instructions the entry runs (0: the end entry)
    PxUint8  attr;    // SetLocal: the constant's attribute
    PxSint32 a;       // Param_ of this index's instruction
    PxSint32 b;       // a fused constant
    PxUint32 to;      // jumps: the target, an entry index
};
static_assert(sizeof(BriOp) == 16);

struct BriProgram {
    PxUint32 count = 0;        // instructions; ops holds count + 1 entries
    std::vector<BriOp> ops;
};

// The program of a code section of count instructions.
std::shared_ptr<const BriProgram> BriDecode(const InstructBin* code, PxUint32 count);

// The entry that runs inst alone as opcode op (the table handlers run their
// own opcode on the current instruction's operands). Targets are taken as
// they are: count decides only between a jump and its ...Out kind.
BriOp BriDecodeOne(PxUint8 op, const InstructBin& inst, PxUint32 count);
