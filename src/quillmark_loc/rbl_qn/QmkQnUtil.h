// Platform utilities of the graphics library for the scene runtime: the
// stand-alone build of the standard shader from its two source files under a
// configurable directory, and memory and timer hooks.
#pragma once
#include "Math/qnTypes.h"

constexpr Uint32 QNU_SHADER_PATH_SIZE = 260;

// The directory prefix of "qnstdshader.vert" / "qnstdshader.frag" (a
// non-empty one ends with "/"); a text of 260 characters or more is refused
// and the prefix kept. 1 when taken.
Sint32      qnuCustomShaderSetFilePath(const char* path);
const char* qnuCustomShaderGetFilePath();
// Reads both sources and builds every pending profile: 1, or -1 with the
// message of the failed file or shader and its GL info log (standard output).
Sint32 qnuBuildShader();

void* qnuMemAlloc(Uint32 size);   // C-library allocation
void  qnuMemFree(void* p);
void  qnuMemSet(void* dst, Uint8 value, Uint32 size);
void   qnuTmrInit();
Uint32 qnuTmrGet();                          // microseconds within the wall clock's second
Uint32 qnuTmrDiff(Uint32 time1, Uint32 time0);   // time1 - time0, wrapping
