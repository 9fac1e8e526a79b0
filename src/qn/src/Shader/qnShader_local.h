// Shared by the standard-shader files: the library's stop for its own faults
// and for caller errors the debug build traps on.
#pragma once
#include "Shader/qnShader.h"

// Prints message (may be null) and "Assertion failed.\n" on standard output,
// then traps in the debug build; returns in release so the caller can refuse.
void qnShaderStop(const char* message);

// 128-bit name arithmetic.
inline unsigned __int128 qnNameToInt(QNS_SHADER_NAME n)
{
    return (static_cast<unsigned __int128>(n.high) << 64) | n.low;
}
inline QNS_SHADER_NAME qnIntToName(unsigned __int128 v)
{
    return {Uint64(v), Uint64(v >> 64)};
}
inline bool qnNameEqual(const QNS_SHADER_NAME& a, const QNS_SHADER_NAME& b)
{
    return qnCompareShaderName(&a, &b) == 0;
}
// Packs without printing; false when a field is outside its range.
bool qnPackShaderName(const QNS_SHADER_PROFILE* profile, QNS_SHADER_NAME* name);
// Present lights of each group: the last qnPutLightSettings count capped by
// the configuration.
void qnPresentLights(Sint32* nPar, Sint32* nPnt, Sint32* nSpot);
