// The script instruction set, version 1. The opcode list is written once
// and expanded into the opcode enum, the name table and the handler table.
#pragma once
#include "PxTypes.h"

class BriVMTask;

// X(opcode, name, handler)
#define BRI_INSTRUCTIONS(X)                          \
    X(1, "push", BRK_push)                           \
    X(2, "pop", BRK_pop)                             \
    X(3, "mov", BRK_mov)                             \
    X(4, "call", BRK_call)                           \
    X(5, "add", BRK_add)                             \
    X(6, "sub", BRK_sub)                             \
    X(7, "mul", BRK_mul)                             \
    X(8, "div", BRK_div)                             \
    X(9, "mod", BRK_mod)                             \
    X(10, "or", BRK_or)                              \
    X(11, "and", BRK_and)                            \
    X(12, "equal", BRK_equal)                        \
    X(13, "not_equal", BRK_not_equal)                \
    X(14, "less", BRK_less)                          \
    X(15, "less_equal", BRK_less_equal)              \
    X(16, "greater", BRK_greater)                    \
    X(17, "greater_equal", BRK_greater_equal)        \
    X(18, "jmp", BRK_jmp)                            \
    X(19, "jze", BRK_jze)                            \
    X(20, "not", BRK_not)

enum BriOpcode : PxUint8 {
    BRI_OP_DUMMY = 0,
#define BRI_OP_ENUM(code, name, handler) BRI_OP_##handler = code,
    BRI_INSTRUCTIONS(BRI_OP_ENUM)
#undef BRI_OP_ENUM
    BRI_INST_MAX   // 21: opcodes 0..20
};

// Operand attributes.
enum : PxUint8 {
    BRI_ATTR_INT = 0,      // push: Param_ is the integer
    BRI_ATTR_FLOAT = 1,    // push: Param_ is the float's bits
    BRI_ATTR_LOCAL = 16,   // push/mov: variable of the task
    BRI_ATTR_OBJECT = 17,  // push/mov: variable of the object scope
    BRI_ATTR_GLOBAL = 18,  // push/mov: variable of the global scope
};

typedef void (*BriInstFunc)(BriVMTask& VM);

// How a run of instructions ended.
enum class BriRunEnd {
    Ended,        // the code ran out
    Slept,        // the sleep counter was set: one frame of it is taken
    OutOfSteps,   // the step budget ran out before the next instruction
};

struct BriInstruct {
#define BRI_OP_DECL(code, name, handler) static void handler(BriVMTask& VM);
    BRI_INSTRUCTIONS(BRI_OP_DECL)
#undef BRI_OP_DECL

    // Runs the task's instructions from its counter, at most stepLimit of
    // them (0: no bound).
    static BriRunEnd Run(BriVMTask& VM, PxUint64 stepLimit);
};

extern const char* const InstStringTable[BRI_INST_MAX];   // "---Dummy---", "push", ...
extern const BriInstFunc HexToInstArray[BRI_INST_MAX];     // entry 0 empty

// The handler of an opcode; 0 and anything above 20 stop at the level
// runtime's assertion.
BriInstFunc GetBriInstruct_FromBinHex(PxUint32 Hex);
