// Base-board transport: the driver layer over the base-board driver device.
// Commands and acknowledgements, the shared-memory window, the battery-backed
// SRAM, delays, stopwatch slots and the masked log. The interface generation
// (old, 0.15, 1.00) is chosen at start from the driver's version; callers see
// the same operations whatever it is.
#pragma once
#include "PxTypes.h"
#include "bcDriver.h"

#include <sys/time.h>

extern const char* bcLibVersion;
extern const char* bcCmdVersion;
extern const char* bcShmVersion;

// Every blocking wait gives up after this long (see bcCmdTimeout).
constexpr PxSint32 BC_CMD_TIMEOUT_MSEC = 10000;

// bcWaitAck results besides the board's own.
enum : PxSint32 {
    BC_WAIT_DRIVER_ERROR = -11,  // bad id, failed request, or no answer within the time-out
    BC_WAIT_BAD_ID_OLD   = -22,  // old interface: id above 127
    BC_SEND_BUSY_OLD     = -21,  // old interface: host-command area or every id busy
};

// bcWaitAck mode: bits 0-2 the number of result words to copy (0, 1 and 7
// copy word 0 only), bit 8 a single poll.
constexpr PxUint32 BC_WAIT_SINGLE_POLL = 0x100u;

// ---- start and end -----------------------------------------------------------
PxSint32 bcLibInit();                   // 1 started, 0 failed (device closed again)
PxSint32 bcLibExit();                   // 1
PxUint32 bcGetDriverVersion();
PxSint32 bcCheckDriverVersion(PxUint32 a, PxUint32 b);  // upper 16 bits of a >= those of b
void     bcChangeDriverInterface(PxUint32 requested);
void     bcCleanUpTargetCommandArea();
// The interface flags as chosen (for callers that report them).
PxBool   bcUses015Interface();
PxBool   bcUses100Interface();

// ---- commands ----------------------------------------------------------------
// The id (0 or more), -1, or BC_SEND_BUSY_OLD.
PxSint32 bcSendBaseCommand(const BC_COMMAND* command);
// Above 0 the board's result; 0 not yet (single poll); -1 the board failed;
// BC_WAIT_DRIVER_ERROR or BC_WAIT_BAD_ID_OLD. results: up to 6 words or null.
PxSint32 bcWaitAck(PxSint32 id, PxUint32* results, PxUint32 mode);

// Old-interface operations (used inside the layer, callable for tests).
PxSint32 bcWriteHostCommand(const BC_COMMAND* command);
void     bcReadTargetCommand();
PxSint32 bcWaitAckOld(PxSint32 id, PxUint32* results, PxUint32 mode);
void     bcCmdUnlock(PxSint32 id);
PxSint32 bcLibInitOld();

// ---- shared-memory window ------------------------------------------------------
PxSint32 bcShmInit();                    // 1 or 0
void     bcShmExit();
PxUint32 bcShmAlloc(PxUint32 size);      // offset, 0 on failure; sizes 1..0x80000
PxSint32 bcShmFree(PxUint32 offset);     // non-zero when freed
PxSint32 bcShmCopyFrom(void* dst, PxUint32 offset, PxUint32 count);        // bytes read
PxSint32 bcShmCopyTo(PxUint32 offset, const void* src, PxUint32 count);    // bytes written
PxUint32 bcShmReadl(PxUint32 offset);
PxSint32 bcShmReadw(PxUint32 offset);    // sign-extended
PxSint32 bcShmReadb(PxUint32 offset);    // sign-extended
void     bcShmWritel(PxUint32 value, PxUint32 offset);
void     bcShmWritew(PxUint16 value, PxUint32 offset);
void     bcShmWriteb(PxUint8 value, PxUint32 offset);
PxSint32 bcShmInitOld();
void     bcShmExitOld();
PxUint32 bcShmAllocOld(PxUint32 size);
PxSint32 bcShmFreeOld(PxUint32 offset);
// The local block list as {offset, size, used} triples from head to tail
// (tail excluded); returns the node count. For tests and diagnostics.
PxSint32 bcShmDebugBlocks(PxUint32* triples, PxSint32 max);

// ---- SRAM ----------------------------------------------------------------------
// Offsets, buffer addresses and counts must be multiples of 4. The byte
// count, or -1 (misaligned, or a step the driver refused).
PxSint32 bcSramGetSize();
PxSint32 bcSramCopyFrom(void* dst, PxUint32 offset, PxUint32 count);
PxSint32 bcSramCopyTo(PxUint32 offset, const void* src, PxUint32 count);
PxSint32 bcSramSet(PxUint32 offset, PxUint8 value, PxUint32 count);

// ---- time ------------------------------------------------------------------------
// All time comes from the framework clock, so tests never sleep.
void     bcGetTime(timeval* tv);                  // the clock as seconds and microseconds
void     bcUDelay(PxUint32 micro);
void     bcStartTime(PxSint32 slot);              // slots 0-255; others ignored
PxSint32 bcSnapTime(PxSint32 slot);               // µs since bcStartTime(slot)
PxSint32 bcSnapTimeP(PxSint32 slot);
PxSint32 bcSubTv(const timeval* later, const timeval* earlier);   // µs, or 2 000 000 000
PxSint32 bcCmdTimeout(const timeval* a, const timeval* b);       // 1 when a is > 10 000 ms after b

// ---- log and version texts ---------------------------------------------------------
void     bcLog(PxUint32 classes, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
PxUint32 bcSetLogMask(PxUint32 mask);
// Texts into `out`, which holds at least 32 characters.
void     bcGetVersionString(const PxUint8* v, char* out);
void     bcGetRevisionString(const PxUint8* v, char* out);
void     bcGetBasefirmDateString(const PxUint8* v, char* out);
