// Block copy, clear and byte-swap helpers of the math layer. Counts are
// bytes, 16-byte blocks or 4-byte words as the name says; areas must not
// overlap.
#pragma once
#include "ZtTypes.h"

void ZtMemCopy(void* dst, const void* src, ZtSint32 size);
void ZtMemClear(void* dst, ZtSint32 size);
void ZtMemCopy16(void* dst, const void* src, ZtSint32 n);
void ZtMemClear16(void* dst, ZtSint32 n);
void ZtMemCopy4(void* dst, const void* src, ZtSint32 n);
void ZtMemClear4(void* dst, ZtSint32 n);
void ZtMemCopy128(void* dst, const void* src);   // one 16-byte block (a vector)
// Byte-reverses one value from src into dst.
void ZtSwapEndian32(void* dst, const void* src);
void ZtSwapEndian16(void* dst, const void* src);
