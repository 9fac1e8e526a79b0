// Board library utilities: CRC-32 and CRC-16 tables, a hexadecimal dump, the
// platform's MAC addresses, an MD5 digest, a microsecond stopwatch, the
// console beep and four queries of the base board.
#pragma once
#include "PxTypes.h"

#include <sys/time.h>

extern const char* jxMiscVersion;
extern PxSint32 jxMiscDebugLevel;   // messages at 1 or more; nothing raises it

// The platform maker's identifier: the first three bytes of its MAC addresses.
extern const PxUint8 JX_MAC_MAKER_ID[3];

// ---- CRC (no final complement; tables owned by the caller) -----------------------------
void     jxCrc32RCreateTable(PxUint32* table256);
PxUint32 jxCrc32RGet(const PxUint32* table256, PxUint32 length, const void* data, PxUint32 reg);
void     jxCrc16RCreateTable(PxUint16* table256);
PxUint16 jxCrc16RGet(const PxUint16* table256, PxUint32 length, const void* data, PxUint16 reg);

// ---- dump to standard error ------------------------------------------------------------
// `title` is a format taking no argument and `prefix` one taking one unsigned
// argument (the offset of the line): both are the caller's own literals, never
// outside text.
void jxDebugDumpEx(const char* title, const char* prefix, PxUint32 offset, const void* data, PxUint32 count);
void jxDebugDump(const char* title, const void* data, PxUint32 count);

// ---- MAC addresses ------------------------------------------------------------------------
PxSint32 jxMacAddressIsValid(const PxUint8* mac6);
// The next address into dst and its 24-bit device number; -1 for another
// maker (dst untouched) or when the device number was 0xFFFFFF.
PxSint32 jxMacAddressIncrement(const PxUint8* src6, PxUint8* dst6);

// ---- MD5 ------------------------------------------------------------------------------------
struct JX_MD5_CONTEXT {
    PxUint32 A, B, C, D;
    PxUint32 LengthLow, LengthHigh;   // message length in bytes
    PxUint32 Waiting;                 // bytes waiting in Buffer (0..63)
    PxUint8  Buffer[128];
    PxUint8  Digest[16];
};
void jxMd5SumCreate(JX_MD5_CONTEXT* ctx);
// Folds whole 64-byte blocks; the length must be a multiple of 64.
void jxMd5SumGet(JX_MD5_CONTEXT* ctx, PxUint32 length, const void* data);
// The caller has put the last 0..63 bytes in Buffer and their number in Waiting.
void jxMd5SumResult(JX_MD5_CONTEXT* ctx);

// ---- stopwatch (on the framework clock) ------------------------------------------------------
timeval* jxTimerGet(timeval* tv);
PxSint32 jxTimerDiffUsec(const timeval* earlier, const timeval* later);
PxSint32 jxTimerDiffSec(const timeval* earlier, const timeval* later);

// ---- console beep ----------------------------------------------------------------------------
PxSint32 jxBeepSound(PxUint32 durationMilli, PxUint32 period);   // 0: 125 ms / 0x637

// ---- base-board queries (0; -1 without base board or failed query; -2 null) --------------------
PxSint32 jxOsinfoGetBaseBoardSerialId(char* out17);
PxSint32 jxOsinfoGetBaseBoardFirmVersion(char* out32);
PxSint32 jxOsinfoGetBaseBoardFirmVersionBCD(PxUint32* out);
PxSint32 jxOsinfoGetBaseBoardSramSize(PxUint32* out);
