// Board library utilities.
// Sections: [crc] [dump] [mac] [md5] [stopwatch] [beep] [base board]
#include "jxMisc.h"
#include "bcCmd.h"
#include "bcLib.h"
#include "harw/PxClock.h"
#include "jxHost.h"
#include "jxLib.h"
#include "jxMessage.h"

#include <cstring>

// Mixes self-contained helpers with calls that need hardware. The CRC and MD5 code works on memory
// the caller owns: a CRC table must be created before it is used, and an MD5 context goes through
// create, whole blocks, then result. The dump writes through jxMessagePrint, and the beep goes
// through the host object. The base-board queries depend on jxLibInit having set
// jxLibContext.baseBoard, and three of them share one system-information read.
const char* jxMiscVersion = "\njxMisc Ver.0.03 Build:" __DATE__ " " __TIME__ "\n";
PxSint32 jxMiscDebugLevel = 0;

// Locally administered, so it can never clash with a real maker's addresses.
const PxUint8 JX_MAC_MAKER_ID[3] = {0x02, 0x4A, 0x58};

// ---- [crc] ---------------------------------------------------------------------------------
void jxCrc32RCreateTable(PxUint32* table)
{
    for (PxUint32 i = 0; i < 256; ++i) {
        PxUint32 r = i;
        // Bits leave at the low end, so the polynomial is in reflected form. Entry 0x80 shows it:
        // seven shifts bring it to 1, and the eighth step leaves 0xEDB88320 itself.
        for (int k = 0; k < 8; ++k) r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        table[i] = r;
    }
}

// The caller supplies the starting register and does any final inversion. Feeding the result back
// in as reg continues the CRC over the next piece of data.
PxUint32 jxCrc32RGet(const PxUint32* table, PxUint32 length, const void* data, PxUint32 reg)
{
    const PxUint8* p = static_cast<const PxUint8*>(data);
    for (PxUint32 i = 0; i < length; ++i) reg = (reg >> 8) ^ table[(reg ^ p[i]) & 0xFFu];
    return reg;
}

void jxCrc16RCreateTable(PxUint16* table)
{
    for (PxUint32 i = 0; i < 256; ++i) {
        PxUint32 r = i;
        // The same construction with the 16-bit reflected polynomial, so entry 0x80 is 0x8408.
        for (int k = 0; k < 8; ++k) r = (r & 1u) ? (r >> 1) ^ 0x8408u : r >> 1;
        table[i] = PxUint16(r);
    }
}

PxUint16 jxCrc16RGet(const PxUint16* table, PxUint32 length, const void* data, PxUint16 reg)
{
    const PxUint8* p = static_cast<const PxUint8*>(data);
    for (PxUint32 i = 0; i < length; ++i) reg = PxUint16((reg >> 8) ^ table[(reg ^ p[i]) & 0xFFu]);
    return reg;
}

// ---- [dump] --------------------------------------------------------------------------------
// The title and the prefix are the caller's own formats.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void jxDebugDumpEx(const char* title, const char* prefix, PxUint32 offset, const void* data, PxUint32 count)
{
    const PxUint8* p = static_cast<const PxUint8*>(data);
    if (title) jxMessagePrint(JX_MESSAGE_STDERR, title);
    for (PxUint32 i = 0; i < count; ++i) {
        // The prefix receives the caller's offset plus the position: 20 bytes from 0x100 give
        // lines labelled 0x100 and 0x110.
        if (i % 16 == 0 && prefix) jxMessagePrint(JX_MESSAGE_STDERR, prefix, offset + i);
        jxMessagePrint(JX_MESSAGE_STDERR, "%02X ", p[i]);
        if (i % 16 == 15) jxMessagePrint(JX_MESSAGE_STDERR, "\n");
    }
    // Ends a partial last line; a full one was already ended inside the loop.
    if (count % 16 != 0) jxMessagePrint(JX_MESSAGE_STDERR, "\n");
}
#pragma GCC diagnostic pop

void jxDebugDump(const char* title, const void* data, PxUint32 count) { jxDebugDumpEx(title, "  ", 0, data, count); }

// ---- [mac] ---------------------------------------------------------------------------------
PxSint32 jxMacAddressIsValid(const PxUint8* mac)
{
    // Only the three maker bytes are compared; the device bytes may hold anything.
    return mac && memcmp(mac, JX_MAC_MAKER_ID, 3) == 0 ? 1 : 0;
}

PxSint32 jxMacAddressIncrement(const PxUint8* src, PxUint8* dst)
{
    if (!src || !dst || !jxMacAddressIsValid(src)) return -1;
    // The copy comes before the range check, so when the numbers run out dst holds the source
    // address although -1 is returned.
    memcpy(dst, src, 6);
    // The last three bytes form one big-endian number, so carries cross bytes: 00 00 FF becomes 00
    // 01 00 and 256 is returned.
    const PxUint32 device = (PxUint32(src[3]) << 16) | (PxUint32(src[4]) << 8) | src[5];
    if (device == 0xFFFFFFu) return -1;
    const PxUint32 next = device + 1;
    dst[3] = PxUint8(next >> 16);
    dst[4] = PxUint8(next >> 8);
    dst[5] = PxUint8(next);
    return PxSint32(next);
}

// ---- [md5] ---------------------------------------------------------------------------------
namespace {

constexpr PxUint32 kMd5T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
constexpr PxUint8 kMd5S[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// n must be 1 to 31, because shifting a 32-bit value by 32 is undefined; the entries of kMd5S run
// from 4 to 23.
PxUint32 Rotl(PxUint32 x, PxUint32 n) { return (x << n) | (x >> (32 - n)); }

void Md5Block(JX_MD5_CONTEXT* ctx, const PxUint8* block)
{
    PxUint32 m[16];
    // Building words byte by byte makes the digest independent of the host's byte order and of the
    // block's alignment.
    for (int i = 0; i < 16; ++i)
        m[i] = PxUint32(block[i * 4]) | (PxUint32(block[i * 4 + 1]) << 8) | (PxUint32(block[i * 4 + 2]) << 16) |
               (PxUint32(block[i * 4 + 3]) << 24);
    PxUint32 a = ctx->A, b = ctx->B, c = ctx->C, d = ctx->D;
    for (PxUint32 i = 0; i < 64; ++i) {
        PxUint32 f, g;
        // Each round of 16 steps has its own mixing function and visits all 16 words in its own
        // order; step 17, for example, takes word (5 * 17 + 1) % 16 = 6.
        if (i < 16) { f = (b & c) | (~b & d); g = i; }
        else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
        else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
        else { f = c ^ (b | ~d); g = (7 * i) % 16; }
        const PxUint32 t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kMd5T[i] + m[g], kMd5S[i]);
        a = t;
    }
    // Adding to the old state, rather than replacing it, chains this block to those before it.
    ctx->A += a;
    ctx->B += b;
    ctx->C += c;
    ctx->D += d;
}

void AddLength(JX_MD5_CONTEXT* ctx, PxUint32 length)
{
    const PxUint32 low = ctx->LengthLow + length;
    // An unsigned sum smaller than its operand has wrapped: 0xFFFFFFC0 + 64 gives 0, so one is
    // carried into the high word.
    if (low < ctx->LengthLow) ++ctx->LengthHigh;
    ctx->LengthLow = low;
}

}  // namespace

void jxMd5SumCreate(JX_MD5_CONTEXT* ctx)
{
    memset(ctx, 0, sizeof *ctx);
    ctx->A = 0x67452301u;
    ctx->B = 0xefcdab89u;
    ctx->C = 0x98badcfeu;
    ctx->D = 0x10325476u;
}

void jxMd5SumGet(JX_MD5_CONTEXT* ctx, PxUint32 length, const void* data)
{
    AddLength(ctx, length);
    const PxUint8* p = static_cast<const PxUint8*>(data);
    for (PxUint32 i = 0; i + 64 <= length; i += 64) Md5Block(ctx, p + i);
}

void jxMd5SumResult(JX_MD5_CONTEXT* ctx)
{
    const PxUint32 waiting = ctx->Waiting & 63u;
    // Only the real message bytes are counted, before padding, because the length stored below
    // must exclude the padding.
    AddLength(ctx, waiting);
    PxUint8* buf = ctx->Buffer;
    buf[waiting] = 0x80;
    // The 0x80 marker and the eight length bytes must both fit. With 55 bytes waiting they exactly
    // fill one block; with 56 they do not, so the length moves to offset 120 and a second block is
    // folded. Buffer is 128 bytes for this reason.
    const PxUint32 end = waiting >= 56 ? 120 : 56;
    memset(buf + waiting + 1, 0, end - waiting - 1);
    const PxUint32 bitsLow = ctx->LengthLow << 3;
    // The length is stored in bits, so the three bits shifted out of the low word move into the
    // high one: 0x20000000 bytes become low 0, high 1.
    const PxUint32 bitsHigh = (ctx->LengthHigh << 3) | (ctx->LengthLow >> 29);
    for (int i = 0; i < 4; ++i) {
        buf[end + i] = PxUint8(bitsLow >> (8 * i));
        buf[end + 4 + i] = PxUint8(bitsHigh >> (8 * i));
    }
    Md5Block(ctx, buf);
    if (end == 120) Md5Block(ctx, buf + 64);
    // The state now includes the padding, so the context needs jxMd5SumCreate before it can take
    // another message.
    const PxUint32 words[4] = {ctx->A, ctx->B, ctx->C, ctx->D};
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i) ctx->Digest[w * 4 + i] = PxUint8(words[w] >> (8 * i));
}

// ---- [stopwatch] -----------------------------------------------------------------------------
timeval* jxTimerGet(timeval* tv)
{
    if (!tv) return nullptr;
    bcGetTime(tv);
    return tv;
}

PxSint32 jxTimerDiffUsec(const timeval* earlier, const timeval* later)
{
    if (!earlier || !later) return -1;
    // Unsigned arithmetic lets a negative microsecond part cancel out: from 1.9 s to 2.1 s is
    // 1000000 - 800000 = 200000. The signed result holds spans up to about 2147 seconds.
    return PxSint32(PxUint32(later->tv_sec - earlier->tv_sec) * 1000000u + PxUint32(later->tv_usec - earlier->tv_usec));
}

PxSint32 jxTimerDiffSec(const timeval* earlier, const timeval* later)
{
    if (!earlier || !later) return -1;
    PxSint32 sec = PxSint32(later->tv_sec - earlier->tv_sec);
    // Borrows a second when the microseconds run backwards, so 1.9 s to 2.1 s counts as 0 whole
    // seconds.
    if (later->tv_usec - earlier->tv_usec < 0) --sec;
    return sec;
}

// ---- [beep] ----------------------------------------------------------------------------------
PxSint32 jxBeepSound(PxUint32 duration, PxUint32 period)
{
    if (duration == 0) duration = 125;
    if (period == 0) period = 0x637;
    JxHost* host = jxHostGet();
    // Duration fills the upper 16 bits and period the lower, so each must stay below 65536; the
    // defaults give 0x007D0637.
    const PxSint32 r = host ? host->ConsoleTone(duration * 65536u + period) : -1;
    // The two failures differ only in the message printed; the caller gets -1 for both.
    if (r == -1) {
        if (jxMiscDebugLevel >= 1) jxMessagePrint(JX_MESSAGE_STDERR, "oepn error\n");
        return -1;
    }
    if (r < 0) {
        if (jxMiscDebugLevel >= 1) jxMessagePrint(JX_MESSAGE_STDERR, "ioctl error\n");
        return -1;
    }
    // Holds the caller for the tone's duration, converted from milliseconds to microseconds.
    PxClockSleepMicro(PxUint64(duration) * 1000u);
    return 0;
}

// ---- [base board] ------------------------------------------------------------------------------
namespace {

PxSint32 ReadSysInfo(BC_SYS_INFO* info)
{
    // Without a started board no command is sent.
    if (!jxLibContext.baseBoard) return -1;
    memset(info, 0, sizeof *info);
    return bcCmdSysInfoGet(info) ? 0 : -1;
}

// A nonzero FirmSelect picks the firmware version, zero the boot version. The pointer refers into
// info and lives only as long as it does.
const PxUint8* RunningVersion(const BC_SYS_INFO& info)
{
    return info.FirmSelect ? info.FirmVersion : info.BootVersion;
}

}  // namespace

PxSint32 jxOsinfoGetBaseBoardSerialId(char* out)
{
    if (!out) return -2;
    BC_SYS_INFO info;
    if (ReadSysInfo(&info) != 0) return -1;
    char text[32];
    // The zeroed, larger buffer supplies a terminator even if the serial field has none. The
    // output is then cut to 16 characters plus the terminator, so out needs 17 bytes.
    memset(text, 0, sizeof text);
    memcpy(text, info.SerialId, sizeof info.SerialId);
    strncpy(out, text, 17);
    out[16] = 0;
    return 0;
}

PxSint32 jxOsinfoGetBaseBoardFirmVersion(char* out)
{
    if (!out) return -2;
    BC_SYS_INFO info;
    if (ReadSysInfo(&info) != 0) return -1;
    bcGetVersionString(RunningVersion(info), out);
    return 0;
}

PxSint32 jxOsinfoGetBaseBoardFirmVersionBCD(PxUint32* out)
{
    if (!out) return -2;
    BC_SYS_INFO info;
    if (ReadSysInfo(&info) != 0) return -1;
    // The first two version bytes go into the top half and the low 16 bits stay zero: bytes 0x01
    // and 0x23 give 0x01230000.
    const PxUint8* v = RunningVersion(info);
    *out = PxUint32(v[0]) * 0x1000000u + PxUint32(v[1]) * 0x10000u;
    return 0;
}

PxSint32 jxOsinfoGetBaseBoardSramSize(PxUint32* out)
{
    if (!out) return -2;
    if (!jxLibContext.baseBoard) return -1;
    // A negative size is replaced by 0x40000 and still returns 0; here -1 means only that no base
    // board is available.
    const PxSint32 size = bcSramGetSize();
    *out = size < 0 ? 0x40000u : PxUint32(size);
    return 0;
}
