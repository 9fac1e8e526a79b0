// Debug text: a thin printer over the low-level library's print buffer.
// Coordinates are pixels, turned into character cells of the current width
// and height; the text is queued for the frame and drawn by ZtFlushPrint.
#pragma once
#include "ZtTypes.h"

// Called once by the render system's start-up: a vertex buffer of maxStrings
// characters (96 bytes each) and a line buffer of lineSize bytes. A size
// counts as 0 when its buffer is null. With both buffers the low-level
// printer starts and print is on. A second call stops the printer first.
void _ZtPrintSetBuffer(void* vertexBuffer, char* lineBuffer, ZtSint32 bufferSize, ZtSint32 lineSize,
                       ZtSint32 maxStrings);
void ZtInitPrint();     // forgets the buffers; print off
void ZtFinishPrint();   // stops the low-level printer, forgets the buffers; print off

void   ZtSetPrintEnable();
void   ZtSetPrintDisable();
ZtBool ZtCheckPrintEnable();

void        ZtSetPrintColor(ZtPackColor color);   // 0xAARRGGBB; white at start
ZtPackColor ZtGetPrintColor();
// Cell size in pixels (12 x 12 at start).
void     ZtSetPrintWidth(ZtSint32 width);
void     ZtSetPrintHeight(ZtSint32 height);
void     ZtSetPrintSize(ZtSint32 size);   // both
ZtSint32 ZtGetPrintWidth();
ZtSint32 ZtGetPrintHeight();
ZtSint32 ZtGetPrintSize();   // always 12
// Texts queued from now on are drawn (sx, sy) times as far and as large as
// their pixels say: the ratio of the space they are placed in to the one
// the queue is drawn in. (1, 1) at start; see qnSetPrintScale.
void ZtSetPrintScale(PxFloat32 sx, PxFloat32 sy);

// Queues the formatted text (at most line size - 2 characters) at the cell of
// pixel (x, y); nothing while print is off.
void ZtPrint(ZtSint32 x, ZtSint32 y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ZtFlushPrint();   // draws the queued text; needs the GL context
// Standard output, at most 4094 characters, no line feed added; nothing while
// print is off.
void ZtPrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What the printer holds, for tests.
struct ZtPrintState {
    const void* vertexBuffer;
    const char* lineBuffer;
    ZtSint32    bufferSize;
    ZtSint32    lineSize;
    ZtSint32    stringCount;   // texts queued since the last flush
};
ZtPrintState _ZtPrintGetState();
