// Developer screen capture (debug configuration): after render pass 34 the
// display is read back and written as "capture/image%06d.bmp", 24-bit,
// bottom row first.
#pragma once
#include "PxTypes.h"

#include <string>
#include <vector>

void screenCaptureInit();
void screenCaptureFinish();
void screenCaptureExec();
void screenCaptureSetEnable(unsigned flag);
unsigned screenCaptureGetEnable();
PxBool screenCaptureGetOneShotNow();
void screenCaptureGetOneShotSet(void*);
void screenCaptureGetOneShotClear();
void screenCaptureNumReset(void*);
PxSint32 screenCaptureGetNum();

// The file bytes for RGB pixels read bottom row first: a 54-byte header, then
// each row with red and blue swapped, padded to 4 bytes.
std::vector<PxUint8> screenCaptureMakeBmp(const PxUint8* rgb, PxSint32 width, PxSint32 height);
// "capture/image%06d.bmp" for a number.
std::string screenCaptureFileName(PxSint32 number);
