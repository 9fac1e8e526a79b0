// Shared by the standard-shader files: the library's stop for its own faults
// and for caller errors the debug build traps on.
#pragma once
#include "Shader/qnShader.h"

// Prints message (may be null) and "Assertion failed.\n" on standard output,
// then traps in the debug build; returns in release so the caller can refuse.
void qnShaderStop(const char* message);

// The eight user-map flags and the six user-sampler flags of a profile, by index.
constexpr QNE_BOOL QNS_SHADER_PROFILE::*qnsUserMapField[8] = {
    &QNS_SHADER_PROFILE::bUser1Map, &QNS_SHADER_PROFILE::bUser2Map, &QNS_SHADER_PROFILE::bUser3Map,
    &QNS_SHADER_PROFILE::bUser4Map, &QNS_SHADER_PROFILE::bUser5Map, &QNS_SHADER_PROFILE::bUser6Map,
    &QNS_SHADER_PROFILE::bUser7Map, &QNS_SHADER_PROFILE::bUser8Map};
constexpr QNE_BOOL QNS_SHADER_PROFILE::*qnsUserSamplerField[6] = {
    &QNS_SHADER_PROFILE::bUserSampler2D1, &QNS_SHADER_PROFILE::bUserSampler2D2,
    &QNS_SHADER_PROFILE::bUserSampler3D1, &QNS_SHADER_PROFILE::bUserSampler3D2,
    &QNS_SHADER_PROFILE::bUserSamplerCube1, &QNS_SHADER_PROFILE::bUserSamplerCube2};

// 128-bit name arithmetic.
inline unsigned __int128 qnNameToInt(QNS_SHADER_NAME n)
{
    return (static_cast<unsigned __int128>(n.high) << 64) | n.low;
}
inline QNS_SHADER_NAME qnIntToName(unsigned __int128 v)
{
    return {Uint64(v), Uint64(v >> 64)};
}
// The order of a 16-byte memory comparison of the stored names (low first,
// little-endian), as two byte-swapped word comparisons.
inline Sint32 qnCompareNameBytes(const QNS_SHADER_NAME& a, const QNS_SHADER_NAME& b)
{
    const Uint64 al = __builtin_bswap64(a.low), bl = __builtin_bswap64(b.low);
    if (al != bl) return al < bl ? -1 : 1;
    const Uint64 ah = __builtin_bswap64(a.high), bh = __builtin_bswap64(b.high);
    return ah == bh ? 0 : ah < bh ? -1 : 1;
}
inline bool qnNameEqual(const QNS_SHADER_NAME& a, const QNS_SHADER_NAME& b)
{
    return a.low == b.low && a.high == b.high;
}
// Packs without printing; false when a field is outside its range.
bool qnPackShaderName(const QNS_SHADER_PROFILE* profile, QNS_SHADER_NAME* name);
// Present lights of each group: the last qnPutLightSettings count capped by
// the configuration.
void qnPresentLights(Sint32* nPar, Sint32* nPnt, Sint32* nSpot);
