// Fuzz entry for the difficulty file reader: the input is one file read for
// the operator setting its length chooses, without the debug stops, into
// plain fields; every value the reader hands over must land inside the
// tables, and a starting level goes through the clamp of the range known
// at that moment (a later range may leave it outside, as the file says).
#include "PxError.h"
#include "mode/GameMgrDifficultySet.h"

#include <cstdlib>
#include <string>

namespace {

struct Fields {
    PxSint32 level = 9, lo = 0, hi = 19, upFrame = 2400, two[2] = {8, 14};
    PxSint32 exchange[DIFF_SET_ROWS][DIFF_SET_ENTRIES] = {};
    void Level(PxSint32 v) { level = v < lo ? lo : v > hi ? hi : v; }
    void Range(PxSint32 l, PxSint32 h)
    {
        if (l > h) std::abort();   // the reader refuses reversed pairs
        lo = l, hi = h;
    }
    void UpFrame(PxSint32 v)
    {
        if (v <= 0) std::abort();
        upFrame = v;
    }
    void TwoLvUp(int which, PxSint32 v)
    {
        if (which != 0 && which != 1) std::abort();
        two[which] = v;
    }
    void Exchange(PxSint32 row, PxSint32 j, PxSint32 v)
    {
        if (row < 0 || row >= DIFF_SET_ROWS || j < 0 || j >= DIFF_SET_ENTRIES) std::abort();
        exchange[row][j] = v;
    }
};

volatile PxSint32 s_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PxUint32 savedMode = PxErrorGetOutputMode();
    PxErrorSetOutputMode(0);
    Fields f;
    ReadDifficultySet(text.c_str(), "fuzz", PxSint32(size % DIFF_SETTING_NUM), false, f);
    // Summed with wrap-around: the values may be any the file gives.
    s_sink = PxSint32(PxUint32(f.level) + PxUint32(f.upFrame) + PxUint32(f.two[0]) +
                      PxUint32(f.exchange[DIFF_SET_ROWS - 1][DIFF_SET_ENTRIES - 1]));
    PxErrorSetOutputMode(savedMode);
    return 0;
}
