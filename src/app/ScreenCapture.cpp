// Developer screen capture.
#include "ScreenCapture.h"
#include "DebugMenuFacade.h"
#include "PauseMgr.h"
#include "PxFile.h"
#include "PxHeap.h"
#include "Resolution.h"

#include <GL/gl.h>
#include <cstdio>

namespace {

// ---- module state: set by screenCaptureInit, cleared by screenCaptureFinish ----
PxBool   bScreenCaptureEnable = 0;
PxBool   bScreenCaptureOneShot = 0;
// Neither init nor finish touches the number: it runs on until screenCaptureNumReset sets it to 0.
PxSint32 iScreenCaptureNum = 0;
PxSint32 iScreenCaptureWidth = 0;
PxSint32 iScreenCaptureHeight = 0;
// Bytes of the unpadded RGB image, width * height * 3.
PxSint32 iScreenCaptureSize = 0;
PxUint8* pScreenCaptureBuffer = nullptr;

// Low byte first, as BMP requires: 0x1234 is stored as 34 12. The caller has to make sure that at
// + 1 lies inside the vector.
void Put16(std::vector<PxUint8>& out, size_t at, PxUint32 v)
{
    out[at] = PxUint8(v);
    out[at + 1] = PxUint8(v >> 8);
}

void Put32(std::vector<PxUint8>& out, size_t at, PxUint32 v)
{
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}

}  // namespace

std::vector<PxUint8> screenCaptureMakeBmp(const PxUint8* rgb, PxSint32 width, PxSint32 height)
{
    // Rows are padded to 4 bytes as the format requires; at the game's widths
    // (multiples of 4) nothing is added.
    const size_t rowIn = size_t(width) * 3;
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes, stored as 16, while 1280 gives
    // 3840 and stays so.
    const size_t rowOut = (rowIn + 3) & ~size_t(3);
    const size_t pixels = rowOut * size_t(height);
    std::vector<PxUint8> out(54 + pixels, 0);
    out[0] = 'B';
    out[1] = 'M';
    // File size, offset of the pixels and size of the info header. A 4x2 image has rows of 12
    // bytes, so 24 bytes of pixels and a file of 78. Fields not written keep the vector's zeros,
    // which for the compression field means uncompressed.
    Put32(out, 2, PxUint32(pixels + 54));
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    Put32(out, 18, PxUint32(width));
    // A positive height tells readers that the bottom row comes first, which is the order
    // glReadPixels delivers, so no row has to be flipped.
    Put32(out, 22, PxUint32(height));
    Put16(out, 26, 1);
    Put16(out, 28, 24);
    for (PxSint32 y = 0; y < height; ++y) {
        const PxUint8* src = rgb + rowIn * size_t(y);
        PxUint8* dst = out.data() + 54 + rowOut * size_t(y);
        for (PxSint32 x = 0; x < width; ++x) {
            dst[3 * x + 0] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x + 0];
        }
    }
    return out;
}

std::string screenCaptureFileName(PxSint32 number)
{
    char name[64];
    std::snprintf(name, sizeof name, "capture/image%06d.bmp", number);
    return name;
}

void screenCaptureInit()
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    iScreenCaptureWidth = PxSint32(w);
    iScreenCaptureHeight = PxSint32(h);
    iScreenCaptureSize = iScreenCaptureWidth * iScreenCaptureHeight * 3;
    // The buffer fits the resolution read here, and screenCaptureExec reads back with these same
    // stored sizes, so the two have to change together.
    pScreenCaptureBuffer = static_cast<PxUint8*>(PxHeapAlloc(size_t(iScreenCaptureSize)));
    bScreenCaptureEnable = 0;
    // The menu gets the flag's address, so switching it there takes effect without a call to
    // screenCaptureSetEnable.
    DebugMenuAddToggle("Debug|Capture", "Enable", &bScreenCaptureEnable);
    DebugMenuAddCommand("Debug|Capture", "OneShot", screenCaptureGetOneShotSet, nullptr);
    DebugMenuAddCommand("Debug|Capture", "ResetCounter", screenCaptureNumReset, nullptr);
}

void screenCaptureFinish()
{
    bScreenCaptureEnable = 0;
    iScreenCaptureWidth = iScreenCaptureHeight = iScreenCaptureSize = 0;
    if (pScreenCaptureBuffer) PxHeapFree(pScreenCaptureBuffer);
    // A null buffer makes screenCaptureExec return early after this.
    pScreenCaptureBuffer = nullptr;
    DebugMenuDelete("Debug|Capture", nullptr);
}

void screenCaptureExec()
{
    // A one-shot request held back here is not lost: its flag is cleared only at the end of a
    // capture.
    if (!g_CPauseMgr.CheckLevel(3)) return;
    if (!(bScreenCaptureEnable || bScreenCaptureOneShot) || !pScreenCaptureBuffer) return;
    glFlush();
    // Packs the rows without gaps. With the default alignment of 4, a width that is not a multiple
    // of 4 would overrun the buffer and shift the rows that screenCaptureMakeBmp expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, iScreenCaptureWidth, iScreenCaptureHeight, GL_RGB, GL_UNSIGNED_BYTE, pScreenCaptureBuffer);
    const std::string name = screenCaptureFileName(iScreenCaptureNum);
    if (FILE* f = PxFileCreateRegular(name.c_str())) {   // a pipe in its place would hold the game thread
        const std::vector<PxUint8> bmp =
            screenCaptureMakeBmp(pScreenCaptureBuffer, iScreenCaptureWidth, iScreenCaptureHeight);
        std::fwrite(bmp.data(), 1, bmp.size(), f);
        std::fflush(f);
        std::fclose(f);
    }
    // A file that cannot be opened still uses its number up.
    ++iScreenCaptureNum;
    // Cleared even when the file could not be opened, so a failed one-shot is not tried again.
    bScreenCaptureOneShot = 0;
}

void screenCaptureSetEnable(unsigned flag) { bScreenCaptureEnable = flag ? 1 : 0; }
unsigned screenCaptureGetEnable() { return unsigned(bScreenCaptureEnable); }
PxBool screenCaptureGetOneShotNow() { return bScreenCaptureOneShot; }
void screenCaptureGetOneShotSet(void*) { bScreenCaptureOneShot = 1; }
void screenCaptureGetOneShotClear() { bScreenCaptureOneShot = 0; }
void screenCaptureNumReset(void*) { iScreenCaptureNum = 0; }
PxSint32 screenCaptureGetNum() { return iScreenCaptureNum; }
