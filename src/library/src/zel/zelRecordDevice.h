// Devices for running the player without a screen: a renderer that records
// every call as a line of text (tests compare them, the dump tool prints
// them) and keeps copies of the bitmaps it was given, and an input device
// that plays a script of per-frame key and pointer states.
#pragma once
#include "zelDevice.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class RecordingRenderer : public RendererDevice {
public:
    struct BitmapRecord {
        int             id;   // 1, 2, ... in creation order
        int             width, height, plttNum;
        u8              flag;
        std::vector<u8> data, alpha;
    };

    Bitmap CreateBitmap(int width, int height, int plttNum, void* srcData, int srcBytes, void* alpha, int alphaBytes,
                        u8 flag) override;
    void   FreeBitmap(Bitmap bitmap) override;
    void   DrawBitmap(Bitmap bitmap, const MATRIX& m, const COLOR& cx) override;
    void   SetBackgroundColor(const RGBA& color) override;
    void   SetBlendMode(const std::string& mode) override;
    void   Begin() override;
    void   End() override;
    void   BeginLayer() override;
    void   EndLayer() override;
    int    GetBitmapHeight(Bitmap bitmap) override;
    int    GetBitmapWidth(Bitmap bitmap) override;
    bool   SetTextFont(const char* utf8Face, int height, int weight) override;
    int    DrawTextUTF8(const char* text, const MATRIX& m, const COLOR& cx) override;
    void   UpdateFrame() override;

    // The calls since the last Take (creation and release of bitmaps included).
    const std::vector<std::string>& Calls() const { return m_calls; }
    std::vector<std::string>        Take();
    // Off: calls are only counted (benchmarks).
    void   SetRecording(bool on) { m_recording = on; }
    size_t CallCount() const { return m_count; }
    size_t DrawCount() const { return m_draws; }
    size_t LiveBitmaps() const { return m_bitmaps.size(); }
    const BitmapRecord* Find(Bitmap bitmap) const;

    static std::string FormatMatrix(const MATRIX& m);   // [_11 _12 _13 | _21 _22 _23]
    static std::string FormatColor(const COLOR& c);     // [mult r g b a | add r g b a]

private:
    void Record(std::string line);

    std::vector<std::string>                              m_calls;
    std::map<const BitmapRecord*, std::unique_ptr<BitmapRecord>> m_bitmaps;
    int    m_nextId = 1;
    bool   m_recording = true;
    size_t m_count = 0;
    size_t m_draws = 0;
};

// One frame's input: the pointer in screen pixels, the button, the keys held.
struct InputState {
    u16             x = 0, y = 0;
    bool            button = false;
    std::vector<u8> keys;
};

class ScriptedInput : public InputDevice {
public:
    // The state from frame on (frames counted by UpdateFrame from 0).
    void Set(int frame, const InputState& state) { m_script[frame] = state; }
    // Lines "FRAME [key K].. [pointer X Y] [down]"; false with the line on an error.
    bool Parse(const std::string& text, std::string& error);

    bool IsPressAnyKey() override { return !Current().keys.empty(); }
    bool IsPushKey(u8 keyCode) override;
    // POINT_INSIDE when the pointer lies in the box, POINT_DOWN or POINT_UP,
    // POINT_PRESS and POINT_RELEASE on the frame the button changes,
    // POINT_STILL when the pointer did not move since the frame before.
    u16  GetPointingEvent(const RECT16& box) override;
    u16  GetCursorX() override { return Current().x; }
    u16  GetCursorY() override { return Current().y; }
    void UpdateFrame() override { ++m_frame; }

    int Frame() const { return m_frame; }

private:
    const InputState& At(int frame) const;
    const InputState& Current() const { return At(m_frame); }

    std::map<int, InputState> m_script;
    int m_frame = 0;
};

}  // namespace zel
