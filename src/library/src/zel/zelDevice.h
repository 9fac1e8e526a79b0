// The devices the host installs: the player rasterises nothing itself; it
// hands bitmaps and UTF-8 text with the current matrix and colour transform
// to a renderer, and asks an input device for key and pointer state. Every
// operation of the bases does nothing (or answers false, 0, -1 or null).
#pragma once
#include "zelTypes.h"

#include <string>

namespace zel {

typedef void* Bitmap;   // the renderer's handle of a created bitmap; null: none

// Pointing state bits of InputDevice::GetPointingEvent for one screen box.
enum : u16 {
    POINT_UP = 0x01,        // button up
    POINT_INSIDE = 0x02,    // pointer inside the box
    POINT_DOWN = 0x04,      // button down
    POINT_PRESS = 0x08,     // button went down this frame
    POINT_RELEASE = 0x10,   // button went up this frame
    POINT_STILL = 0x20,     // pointer did not move this frame
};

class RendererDevice {
public:
    virtual ~RendererDevice() = default;
    // srcData and alpha belong to the file being built: copy what is kept.
    // flag: the source format (0 to 7); width and height are 0 for JPEG data (7).
    virtual Bitmap CreateBitmap(int width, int height, int plttNum, void* srcData, int srcBytes, void* alpha,
                                int alphaBytes, u8 flag)
    {
        (void)width, (void)height, (void)plttNum, (void)srcData, (void)srcBytes, (void)alpha, (void)alphaBytes,
            (void)flag;
        return nullptr;
    }
    virtual void FreeBitmap(Bitmap bitmap) { (void)bitmap; }
    virtual void DrawBitmap(Bitmap bitmap, const MATRIX& m, const COLOR& cx) { (void)bitmap, (void)m, (void)cx; }
    virtual void SetBackgroundColor(const RGBA& color) { (void)color; }
    virtual void SetBlendMode(const std::string& mode) { (void)mode; }
    virtual void Begin() {}
    virtual void End() {}
    virtual void BeginLayer() {}
    virtual void EndLayer() {}
    virtual int  GetBitmapHeight(Bitmap bitmap) { (void)bitmap; return -1; }
    virtual int  GetBitmapWidth(Bitmap bitmap) { (void)bitmap; return -1; }
    virtual void SetBitmapImportKey(Bitmap bitmap, const std::string& key) { (void)bitmap, (void)key; }
    virtual Bitmap ImportBitmap(const std::string& key) { (void)key; return nullptr; }
    virtual bool SetTextFont(const char* utf8Face, int height, int weight)
    {
        (void)utf8Face, (void)height, (void)weight;
        return false;
    }
    virtual int  DrawTextUTF8(const char* text, const MATRIX& m, const COLOR& cx) { (void)text, (void)m, (void)cx; return 0; }
    virtual void UpdateFrame() {}
};

class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual bool IsPressAnyKey() { return false; }
    virtual bool IsPushKey(u8 keyCode) { (void)keyCode; return false; }
    virtual u16  GetPointingEvent(const RECT16& box) { (void)box; return 0; }
    virtual u16  GetCursorX() { return 0; }
    virtual u16  GetCursorY() { return 0; }
    virtual void UpdateFrame() {}
};

// The player calls only the per-frame update and deletes the device; a sound
// definition's Action would create a sound and play it once.
class SoundDevice {
public:
    typedef void* Sound;
    virtual ~SoundDevice() = default;
    virtual Sound CreateSound(int rate, int bits, int channels, const void* data, int samples)
    {
        (void)rate, (void)bits, (void)channels, (void)data, (void)samples;
        return nullptr;
    }
    virtual void PlaySound(Sound sound) { (void)sound; }
    virtual void ReleaseSound(Sound sound) { (void)sound; }
    virtual void UpdateFrame() {}
};

}  // namespace zel
