// The action interpreter: action lists read out of tags (one record per
// action, ending with an End record), their copies and release, the
// dispatch loop with the value stack shared by every run, four registers a
// run, an optional local variable list and the constant pool; and the clip
// event action sets of placed sprites. The meaning of each code is in
// zelActionOps.cpp.
#pragma once
#include "zelVariable.h"

#include <vector>

namespace zel {

struct ActionTAG {
    u8         op;       // action code; 0x80 and above carry a length and data
    u16        len;      // bytes of data
    u8*        data;     // operand bytes, owned; one zero byte follows them
    u16        pos;      // operand read position, reset each time the record runs
    ActionTAG* next;
    ActionTAG* prev;     // null for the first record of a list
    ActionTAG* parent;   // the first record of the list it was read into
};

// Bytes a record takes in the file: the code, and the length and data from 0x80 up.
inline int action_EncodedSize(const ActionTAG* a) { return a->op >= 0x80 ? 3 + a->len : 1; }

struct ActionContext {
    MovieClip*    state;         // the clip the list runs for
    ActionTAG*    opTag;         // the record running; null ends the run
    VariableList* local;         // a script function's locals, or null
    Variable      registers[4];
    ActionTAG*    next;          // the record run next; branches move it
};
typedef void (*ActionFunc)(ActionContext& ctx);

// X(code, mnemonic, handler): every code with a handler, written once for the
// handler table and the writing tool's assembler.
#define ZEL_ACTIONS(X)                                   \
    X(0x00, "end", actionEnd)                            \
    X(0x04, "nextframe", actionNextFrame)                \
    X(0x05, "prevframe", actionPreviousFrame)            \
    X(0x06, "play", actionPlay)                          \
    X(0x07, "stop", actionStop)                          \
    X(0x08, "togglequality", actionToggleQuality)        \
    X(0x09, "stopsounds", actionStopSounds)              \
    X(0x0A, "add", actionAdd)                            \
    X(0x0B, "subtract", actionSubtract)                  \
    X(0x0C, "multiply", actionMultiply)                  \
    X(0x0D, "divide", actionDivide)                      \
    X(0x0E, "equals", actionEquals)                      \
    X(0x0F, "less", actionLess)                          \
    X(0x10, "and", actionAnd)                            \
    X(0x11, "or", actionOr)                              \
    X(0x12, "not", actionNot)                            \
    X(0x13, "stringequals", actionStringEquals)          \
    X(0x14, "stringlength", actionStringLength)          \
    X(0x15, "stringextract", actionStringExtract)        \
    X(0x17, "pop", actionPop)                            \
    X(0x18, "tointeger", actionToInteger)                \
    X(0x1C, "getvariable", actionGetVariable)            \
    X(0x1D, "setvariable", actionSetVariable)            \
    X(0x20, "settarget2", actionSetTarget2)              \
    X(0x21, "stringadd", actionStringAdd)                \
    X(0x22, "getproperty", actionGetProperty)            \
    X(0x23, "setproperty", actionSetProperty)            \
    X(0x24, "clonesprite", actionCloneSprite)            \
    X(0x25, "removesprite", actionRemoveSprite)          \
    X(0x26, "trace", actionTrace)                        \
    X(0x27, "startdrag", actionStartDrag)                \
    X(0x28, "enddrag", actionEndDrag)                    \
    X(0x29, "stringless", actionStringLess)              \
    X(0x30, "random", actionRandomNumber)                \
    X(0x31, "mbstringlength", actionMBStringLength)      \
    X(0x32, "chartoascii", actionCharToAscii)            \
    X(0x33, "asciitochar", actionAsciiToChar)            \
    X(0x34, "gettime", actionGetTime)                    \
    X(0x35, "mbstringextract", actionMBStringExtract)    \
    X(0x36, "mbchartoascii", actionMBCharToAscii)        \
    X(0x37, "mbasciitochar", actionMBAsciiToChar)        \
    X(0x3A, "delete", actionDelete)                      \
    X(0x3B, "delete2", actionDelete2)                    \
    X(0x3C, "definelocal", actionDefineLocal)            \
    X(0x3D, "callfunction", actionCallFunction)          \
    X(0x3E, "return", actionReturn)                      \
    X(0x3F, "modulo", actionModulo)                      \
    X(0x40, "newobject", actionNewObject)                \
    X(0x41, "definelocal2", actionDefineLocal2)          \
    X(0x42, "initarray", actionInitArray)                \
    X(0x43, "makehash", actionMakehash)                  \
    X(0x44, "typeof", actionTypeOf)                      \
    X(0x45, "targetpath", actionTargetPath)              \
    X(0x46, "enumerate", actionEnumerate)                \
    X(0x47, "add2", actionAdd2)                          \
    X(0x48, "less2", actionLess2)                        \
    X(0x49, "equals2", actionEquals2)                    \
    X(0x4A, "tonumber", actionToNumber)                  \
    X(0x4B, "tostring", actionToString)                  \
    X(0x4C, "dup", actionPushDuplicate)                  \
    X(0x4D, "swap", actionStackSwap)                     \
    X(0x4E, "getmember", actionGetMember)                \
    X(0x4F, "setmember", actionSetMember)                \
    X(0x50, "increment", actionIncrement)                \
    X(0x51, "decrement", actionDecrement)                \
    X(0x52, "callmethod", actionCallMethod)              \
    X(0x53, "newmethod", actionNewMethod)                \
    X(0x54, "instanceof", actionInstanceOf)              \
    X(0x55, "enumerate2", actionEnumerate2)              \
    X(0x60, "bitand", actionBitAnd)                      \
    X(0x61, "bitor", actionBitOr)                        \
    X(0x62, "bitxor", actionBitXor)                      \
    X(0x63, "bitlshift", actionBitLShift)                \
    X(0x64, "bitrshift", actionBitRShift)                \
    X(0x65, "biturshift", actionBitURShift)              \
    X(0x66, "strictequals", actionStrictEquals)          \
    X(0x67, "greater", actionGreater)                    \
    X(0x68, "stringgreater", actionStringGreater)        \
    X(0x81, "gotoframe", actionGotoFrame)                \
    X(0x83, "geturl", actionGetUrl)                      \
    X(0x87, "storeregister", actionStoreRegister)        \
    X(0x88, "constantpool", actionConstantpool)          \
    X(0x8A, "waitforframe", actionWaitForFrame)          \
    X(0x8B, "settarget", actionSetTarget)                \
    X(0x8C, "gotolabel", actionGotoLabel)                \
    X(0x8D, "waitforframe2", actionWaitForFrame2)        \
    X(0x94, "with", actionWith)                          \
    X(0x96, "push", actionPush)                          \
    X(0x99, "jump", actionJump)                          \
    X(0x9A, "geturl2", actionGetUrl2)                    \
    X(0x9B, "function", actionDefineFunction)            \
    X(0x9D, "if", actionIf)                              \
    X(0x9E, "call", actionCall)                          \
    X(0x9F, "gotoframe2", actionGotoFrame2)

#define ZEL_ACTION_DECL(code, mnemonic, handler) void handler(ActionContext& ctx);
ZEL_ACTIONS(ZEL_ACTION_DECL)
#undef ZEL_ACTION_DECL

constexpr int kActionTableSize = 255;   // codes 0..254; 0xFF has no entry
extern const ActionFunc c_actionFuncTbl[kActionTableSize];

struct ActionName {
    u8          code;
    const char* mnemonic;
};
extern const ActionName c_actionNames[];
extern const int        c_actionNameCount;

constexpr int kPropertyCount = 22;
extern const char* const c_PropertyKeyName[kPropertyCount];

// ---- action lists -------------------------------------------------------------------
ActionTAG* zel_ActionGet(TAG* tag);                               // from the tag's position, End included
ActionTAG* zel_actionCopy(const ActionTAG* actionSrc, int bytes);  // whole records filling bytes, then an End
void       zel_ActionFree(ActionTAG* action);
void       actionlist_FreeAll(const std::vector<ActionTAG*>& actionList);

// ---- interpreter ----------------------------------------------------------------------
void     action_Init();     // creates "Math" in the global list
void     action_Uninit();   // empties the global list and breaks cycles among script objects
// Runs a list for a clip and returns the value popped when it ends.
Variable action_Do(ActionTAG* action, MovieClip* state, VariableList* localScope);
void     action_ResetPos(ActionTAG* action);

u8          action_GetU8(ActionTAG* tag);
u16         action_GetU16(ActionTAG* tag);
u32         action_GetU32(ActionTAG* tag);
float       action_GetDouble(ActionTAG* tag);   // high word first, each word little-endian; rounded to float
const char* action_GetString(ActionTAG* tag);   // cut at the end of the data

void     action_PushValue(const Variable& var);
void     action_PushValue(Variable&& var);
Variable action_PopValue();   // undefined when the stack is empty
void     action_PushUndefined();
size_t   action_StackSize();

// Limits that keep a bad file from hanging a frame or the process.
constexpr u32    kActionStepsPerFrame = 1u << 20;   // records run per host call (Play, Invoke)
constexpr int    kActionCallDepth = 256;            // nested runs (function calls)
constexpr size_t kActionStackLimit = 1u << 16;      // values on the stack
constexpr size_t kActionStringLimit = 1u << 16;    // bytes of a text made by joining texts
void action_SetStepLimit(u32 steps);   // per host call; kActionStepsPerFrame by default
void action_Charge(size_t units);      // work of one action beyond its step (pool entries, arguments, ...)
u32  action_GetStepLimit();
void action_ResetSteps();              // a new host call: the full limit again
bool action_StepsExhausted();

// Equality of Equals2 and StrictEquals; x is the value popped first.
bool actionHelp_Equals(MovieClip* state, const Variable& x, const Variable& y);
bool actionHelp_StrictEquals(MovieClip* state, const Variable& x, const Variable& y);

// ---- clip event actions -------------------------------------------------------------
typedef u32 CLIPEVENTFLAGS;   // bit 31 is the first bit of the word in the file
enum : u32 {
    clipEventKeyUp = 1u << 31,
    clipEventKeyDown = 1u << 30,
    clipEventMouseUp = 1u << 29,
    clipEventMouseDown = 1u << 28,
    clipEventMouseMove = 1u << 27,
    clipEventUnload = 1u << 26,
    clipEventEnterFrame = 1u << 25,
    clipEventLoad = 1u << 24,
    clipEventDragOver = 1u << 23,
    clipEventRollOut = 1u << 22,
    clipEventRollOver = 1u << 21,
    clipEventReleaseOutside = 1u << 20,
    clipEventRelease = 1u << 19,
    clipEventPress = 1u << 18,
    clipEventInitialize = 1u << 17,
    clipEventData = 1u << 16,
    clipEventConstruct = 1u << 10,
    clipEventKeyPress = 1u << 9,
    clipEventDragOut = 1u << 8,
};

struct CLIPACTIONRECORD {
    CLIPEVENTFLAGS eventFlags;
    u32            recordSize;   // as stored; not used to skip
    u8             keyCode;      // read only with clipEventKeyPress
    ActionTAG*     action;
};

struct CLIPACTIONS {
    CLIPEVENTFLAGS                allEventFlags;
    std::vector<CLIPACTIONRECORD> records;
};

CLIPACTIONS* tag_GetClipActions(TAG* tag);
void         zel_FreeClipActions(CLIPACTIONS* clipActions);

}  // namespace zel
