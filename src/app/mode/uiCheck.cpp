/*
 * Reports a failed UI_CHECK and, in release, yields false as its value.
 */
#include "uiCheck.h"

#include "PxError.h"

bool uiCheckFailed(const char* text, const char* file, int line)
{
#if PX_DEBUG
    _pxErrorAssertStop(text, file, line);
#else
    PxErrorPrint("%s(%d): refused, %s", file, line, text);
    return false;
#endif
}
