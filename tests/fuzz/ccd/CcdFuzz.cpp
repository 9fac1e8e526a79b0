// Fuzz entry for the collision editor's ".ccd" text: a text the parser takes
// is written out, and that text parses again and writes out the same.
#include "CharacterCollisionData.h"
#include "PxError.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<char> ParseAndWrite(const char* text, size_t size, bool* ok)
{
    CCD_ClearParser();
    *ok = CCD_ParseText(text, size) == CCD_PARSE_OK;
    if (!*ok) return {};
    CCharacterCollisionData set;
    set.AddNodeSymbol(cur_nodename);
    set.AddShapeSymbol(cur_shapename);
    set.AddCollision(cur_collision);
    if (set.GetCurrentCollisionIdx() != (set.GetCollisionCnt() ? 0 : -1)) abort();
    return CCD_MakeText(&set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        PxErrorSetOutputMode(PX_ERROR_OUTPUT_CALLBACK);
        PxErrorSetOutputCallback([](const char*) { return PxSint32(0); });
        return true;
    }();
    (void)quiet;
    bool ok = false;
    const std::vector<char> once = ParseAndWrite(reinterpret_cast<const char*>(data), size, &ok);
    if (!ok) return 0;
    const std::vector<char> twice = ParseAndWrite(once.data(), once.size(), &ok);
    if (!ok || twice != once) abort();
    return 0;
}
