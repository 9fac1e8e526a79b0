// Test helper: the render system started without a window (or on a test's
// window) over a buffer of its own, as the game configures it (no object
// heap, so container images come from the global heap) with a smaller entry
// work. Without a GL context the debug print queues text and draws nothing.
#pragma once
#include "DvSystem.h"
#include "Prim/qnPrint.h"

#include <ostream>
#include <string>
#include <vector>

// One run of text queued on the debug print: the pixel position of its first
// cell and its characters.
struct DvPrintedText {
    int x, y;
    std::string text;
    bool operator==(const DvPrintedText& o) const { return x == o.x && y == o.y && text == o.text; }
};
inline std::ostream& operator<<(std::ostream& os, const DvPrintedText& t)
{
    return os << "(" << t.x << ", " << t.y << ") \"" << t.text << "\"";
}

class DvSystemRunning {
public:
    // With a display, window and context the pbuffers have a window to share with and return to.
    // vtxPool: the vertex pool's bytes, 0 for the default (the program's is 0x180000).
    // printChars: the print queue's characters, 0 for the default 1024 (the program's is 3584).
    explicit DvSystemRunning(PxUint32 userUniforms = 0, Display* display = nullptr, unsigned long window = 0,
                             void* context = nullptr, PxUint32 vtxPool = 0, PxUint32 printChars = 0)
    {
        DvSystemConfigureDefaults(&cfg_, 640, 480);
        if (vtxPool) cfg_.vtx_pool_size = vtxPool;
        if (printChars) cfg_.print_buffer_size = printChars;
        cfg_.shader_useruniform_num = userUniforms;
        cfg_.system_heap_size = 0;
        cfg_.object_buffer_size = 0;
        cfg_.texture_buffer_size = 0;
        cfg_.store_buffer_size = 0;
        cfg_.entry_buffer_size = 64 << 10;
        cfg_.vtx_pool_size = 0x180000;   // the game's: a full-screen grid of quads fits
        buffer_.resize(DvSystemCalcBufferSize(&cfg_) + 64);
        ok_ = DvSystemInit(display, window, context, &cfg_, buffer_.data(), nullptr, 0) != 0;
    }
    ~DvSystemRunning() { DvSystemFinish(); }
    DvSystemRunning(const DvSystemRunning&) = delete;
    DvSystemRunning& operator=(const DvSystemRunning&) = delete;

    bool Ok() const { return ok_; }
    // The text queued since the last end of frame, read back from the print
    // area: characters that follow each other on one row make one run.
    static std::vector<DvPrintedText> Printed()
    {
        const auto* q = static_cast<const QNS_PRINT_BUF*>(_dvSystemGetArea(DV_SYSTEM_AREA_PRINT).work);
        std::vector<DvPrintedText> runs;
        float nextX = -1, rowY = -1;
        for (int i = 0; q && i < qnGetPrintCount(); ++i) {
            const QNS_PRINT_VERTEX& v = q[i].vtx[0];
            const char c = char(int(v.t[0] * 16.0f + 0.5f) + 16 * int(v.t[1] * 16.0f + 0.5f));
            if (runs.empty() || v.v[1] != rowY || v.v[0] != nextX) runs.push_back({int(v.v[0]), int(v.v[1]), ""});
            runs.back().text += c;
            rowY = v.v[1];
            nextX = q[i].vtx[1].v[0];
        }
        return runs;
    }
    // The end of one frame and the start of the next.
    void NextFrame()
    {
        DvSystemEndFrame();
        DvSystemBeginFrame();
    }

private:
    DvSystemConfigure cfg_{};
    std::vector<unsigned char> buffer_;
    bool ok_ = false;
};
