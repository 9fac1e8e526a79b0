// Fuzz entry for the lighting-file reader: the input is the file, read as the
// lighting scene task keeps it (a NUL after its bytes). What is read is then
// written back and read again; the second reading must give the same groups,
// so an accepted file must also survive the debug tools' round trip. Orderly
// stops jump back here; only real faults remain for the sanitizers.
#include "LightingFile.h"
#include "PxError.h"

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

namespace {

sigjmp_buf s_jump;
void OnTrap(int) { siglongjmp(s_jump, 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const PxUint32 savedMode = PxErrorGetOutputMode();
    PxErrorSetOutputMode(0);
    struct sigaction trap = {}, savedTrap = {};
    trap.sa_handler = OnTrap;
    sigaction(SIGTRAP, &trap, &savedTrap);
    auto first = std::make_unique<LightingParam>();
    auto second = std::make_unique<LightingParam>();
    if (sigsetjmp(s_jump, 1) == 0) {
        unsigned read[LIGHTING_MASK_MAX] = {};
        const int lerp = LoadLightingFile(text.data(), -1, read, first.get());
        int olv = -7, route = -7, frame = -7;
        LoadLightingFileLocation(text.data(), &olv, &route, &frame);
        LightExp out;
        WriteLightingParam(&out, read, first.get(), {2026, 1, 2, 3, 4, 5});
        if (out.GetBufSize() == 0 || out.GetBuf()[out.GetBufSize() - 1] != '\0') __builtin_trap();
        unsigned again[LIGHTING_MASK_MAX] = {};
        const int lerp2 = LoadLightingFile(out.GetBuf(), -1, again, second.get());
        // The file's blend time only comes back when the file had one.
        if (lerp >= 0 && lerp2 != lerp) __builtin_trap();
        // A switch chunk that set no switch may be written as a bare header,
        // which a reader at the end of the text does not count.
        auto noSwitch = [](const int* sw) {
            for (int k = 0; k < LIGHTING_SLOT_MAX; ++k)
                if (sw[k] != -1) return false;
            return true;
        };
        if (noSwitch(first->CharaLightSw)) read[LIT_CHARA_SW] = 0;
        if (noSwitch(first->BgLightSw)) read[LIT_BG_SW] = 0;
        // A record flag stays set when a later record of another type took
        // the slot; only records still held are written.
        auto holds = [](const LIGHT_STAT* lights, int type) {
            for (int k = 0; k < LIGHTING_SLOT_MAX; ++k)
                if (lights[k].id != -1 && lights[k].type == type) return true;
            return false;
        };
        if (!holds(first->CharaLight, 2)) read[LIT_CHARA_PARALLEL] = 0;
        if (!holds(first->CharaLight, 4)) read[LIT_CHARA_POINT] = 0;
        if (!holds(first->BgLight, 2)) read[LIT_BG_PARALLEL] = 0;
        if (!holds(first->BgLight, 4)) read[LIT_BG_POINT] = 0;
        for (int i = 0; i < LIGHTING_MASK_MAX; ++i)
            if (read[i] && !again[i]) __builtin_trap();
        for (int k = 0; k < LIGHTING_SLOT_MAX; ++k)
            if (first->CharaLightSw[k] != second->CharaLightSw[k] || first->BgLight[k].id != second->BgLight[k].id)
                __builtin_trap();
    }
    sigaction(SIGTRAP, &savedTrap, nullptr);
    PxErrorSetOutputMode(savedMode);
    return 0;
}
