// Small utilities of the system glue: whole-file reads into a block, path and
// text conversions.
#pragma once
#include "PxTypes.h"

#include <cstddef>

// The whole file "dir + file" (a drive-prefixed directory) in a block the
// caller frees with free(); null when it cannot be opened or read. The block
// is not terminated.
void* ReadFileHeap(const char* dir, const char* file, size_t* psz);
// The same for a plain host path, with a terminating zero after the data
// (*psz receives the length without it).
void* ReadFileHeapStd(const char* path, size_t* psz);
// Whether a file name taken from callers or data stays inside the data tree:
// not empty, not absolute, and no ".." component ('/' or '\\' separated).
PxBool IsDataTreeName(const char* name);
// Copies str into dest with every backslash turned into a slash; null when
// str is null (dest untouched).
char* toUnixPath(const char* str, char* dest);
// UTF-8 to 16-bit units: at most bufsz - 1 units and a terminating zero;
// sequences of one to three bytes.
PxWchar* UTF8toUTF16(PxWchar* utf16buf, size_t bufsz, const char* utf8);
// The VR texture table of bank entries of kind 21 has no rows: the debug
// configuration stops at its assertion, the release configuration answers -1.
PxSint32 GetBankVRTexId(PxSint32 bankNo, PxSint32 objectId);
