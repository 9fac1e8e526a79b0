// Fuzz entry for sound-effect pack images as the sound manager takes them:
// the chunk check, then (when it passes) the sound library's registration of
// the cue sheet in place and a play of the cues the bytes name.
#include "PxChunk.h"
#include "Teskel.h"
#include "sound/SoundMgr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The sound library's effect side, started once for the whole run.
bool StartSound()
{
    static TkInitParameter param{};
    param.seParam.maxPackage = 4;
    param.seParam.maxUnit = 4;
    param.seParam.workSize = 1 << 20;
    param.seParam.au10.resetflag = 1;
    return TkSystemInitBegin(&param) == TK_SUCCESS && TkSystemInitEnd() == TK_SUCCESS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool up = StartSound();
    if (!up) abort();
    if (size > (1u << 16)) return 0;
    void* image = TkSeHeapAlloc(PxUint32(size ? size : 1));
    if (!image) return 0;
    if (size) memcpy(image, data, size);   // an empty input may come as a null pointer
    if (PxChunk* chunk = SoundMgr_PackChunk(image, PxUint32(size))) {
        const auto* at = static_cast<const uint8_t*>(chunk->GetData());
        if (at < static_cast<const uint8_t*>(image) || at + chunk->GetSize() > static_cast<const uint8_t*>(image) + size) {
            abort();
        }
        if (const PxUint32 handle = TkSeUnitEntry(chunk)) {
            for (PxUint32 unit = 0; unit < 4; ++unit) {
                TkSeUnit play{};
                play.unitId = unit;
                play.packageHandle = handle;
                play.cueId = size > unit ? data[size - 1 - unit] : unit;
                play.volume = 1.0f;
                TkSeUnitPlay(&play);
            }
            TkServerExecute();
            TkSeUnitDestruct(handle);
        }
    }
    TkSeHeapFree(image);
    return 0;
}
