// Debug text over the low-level library's printer.
#include "ZtPrint.h"
#include "Prim/qnPrint.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Starting cell width and height, and the fixed answer of ZtGetPrintSize, which therefore does not
// follow ZtSetPrintSize.
constexpr ZtSint32 kPrintSize = 12;
constexpr size_t   kConsoleBuffer = 4096;

// ---- module state: buffers from _ZtPrintSetBuffer; the rest persists ----
void*       s_vertexBuffer;
char*       s_lineBuffer;
ZtSint32    s_bufferSize;
ZtSint32    s_lineSize;
ZtSint32    s_stringCount;
bool        s_enable;
ZtPackColor s_color = 0xFFFFFFFFu;
ZtSint32    s_width = kPrintSize;
ZtSint32    s_height = kPrintSize;

void Forget()
{
    s_vertexBuffer = nullptr;
    s_lineBuffer = nullptr;
    s_bufferSize = 0;
    s_lineSize = 0;
    s_stringCount = 0;
    s_enable = false;
}

// The low-level call takes both dimensions together, so a setter that changes one resends the
// other from its stored value.
void HandSize() { qnSetPrintSize(Float(s_width), Float(s_height)); }

}  // namespace

void _ZtPrintSetBuffer(void* vertexBuffer, char* lineBuffer, ZtSint32 bufferSize, ZtSint32 lineSize,
                       ZtSint32 maxStrings)
{
    // This must come before the assignments below: ZtFinishPrint ends in Forget, which would wipe
    // the new values.
    if (s_vertexBuffer) ZtFinishPrint();
    s_vertexBuffer = vertexBuffer;
    s_lineBuffer = lineBuffer;
    s_bufferSize = vertexBuffer ? bufferSize : 0;
    s_lineSize = lineBuffer ? lineSize : 0;
    s_stringCount = 0;
    if (s_vertexBuffer && s_lineBuffer) {
        // Never more characters than the vertex buffer holds.
        const ZtSint32 fit = s_bufferSize > 0 ? ZtSint32(size_t(s_bufferSize) / sizeof(QNS_PRINT_BUF)) : 0;
        // With 960 bytes at 96 per character, fit is 10 and a maxStrings of 64 is cut to 10.
        qnInitPrint(s_vertexBuffer, maxStrings < fit ? maxStrings : fit, nullptr);
        s_enable = true;
    }
}

void ZtInitPrint() { Forget(); }

void ZtFinishPrint()
{
    qnExitPrint();
    Forget();
}

void ZtSetPrintEnable() { s_enable = true; }
void ZtSetPrintDisable() { s_enable = false; }
ZtBool ZtCheckPrintEnable() { return s_enable ? 1 : 0; }

void ZtSetPrintColor(ZtPackColor color)
{
    s_color = color;
    // A rotation by one byte: 0x80FF4020 becomes 0xFF402080. s_color keeps the unrotated form for
    // ZtGetPrintColor.
    qnSetPrintColor((color << 8) | (color >> 24));   // 0xAARRGGBB to 0xRRGGBBAA
}

ZtPackColor ZtGetPrintColor() { return s_color; }

void ZtSetPrintWidth(ZtSint32 width)
{
    s_width = width;
    HandSize();
}

void ZtSetPrintHeight(ZtSint32 height)
{
    s_height = height;
    HandSize();
}

void ZtSetPrintSize(ZtSint32 size)
{
    s_width = s_height = size;
    HandSize();
}

void ZtSetPrintScale(PxFloat32 sx, PxFloat32 sy) { qnSetPrintScale(Float(sx), Float(sy)); }

ZtSint32 ZtGetPrintWidth() { return s_width; }
ZtSint32 ZtGetPrintHeight() { return s_height; }
ZtSint32 ZtGetPrintSize() { return kPrintSize; }

void ZtPrint(ZtSint32 x, ZtSint32 y, const char* format, ...)
{
    // Print switched on without a line buffer has nowhere to format; a cell
    // of no size has no position.
    if (!s_enable || !s_lineBuffer || s_lineSize < 2 || s_width <= 0 || s_height <= 0) return;
    va_list ap;
    va_start(ap, format);
    // The check for a line size of at least 2 keeps this size at 1 or more, leaving room for the
    // terminator. Longer text is cut.
    std::vsnprintf(s_lineBuffer, size_t(s_lineSize - 1), format, ap);
    va_end(ap);
    // Integer division snaps to the cell grid: with 12-pixel cells, x = 30 gives column 2, which
    // starts at pixel 24.
    qnPrintC(x / s_width, y / s_height, s_lineBuffer);
    ++s_stringCount;
}

void ZtFlushPrint()
{
    // s_enable is not consulted, so text queued before printing was switched off is still flushed.
    qnFlushPrint();
    s_stringCount = 0;
}

void ZtPrintConsole(const char* format, ...)
{
    // Only the flag matters here; the text is formatted on the stack, so neither print buffer is
    // needed.
    if (!s_enable) return;
    char text[kConsoleBuffer];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, kConsoleBuffer - 1, format, ap);
    va_end(ap);
    std::fputs(text, stdout);
}

ZtPrintState _ZtPrintGetState()
{
    return {s_vertexBuffer, s_lineBuffer, s_bufferSize, s_lineSize, s_stringCount};
}
