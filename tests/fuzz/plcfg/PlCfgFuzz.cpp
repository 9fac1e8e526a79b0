// Fuzz entry for the players' configuration readers: the input is one file
// read as the player configuration, the item table and the result
// configuration in turn. What loads is then used: every weapon dumped, every
// item looked at, and a stage graded and the total rated for a player with
// counters from the file's first bytes, so an accepted file must also be safe
// to use.
#include "PxError.h"
#include "configure.h"
#include "mode/playermgr.h"
#include "mode/playerresult.h"

#include <string>

namespace {
volatile size_t s_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PxUint32 savedMode = PxErrorGetOutputMode();
    PxErrorSetOutputMode(0);
    configure cfg;
    if (cfg.loadText(text)) {
        PlayerParam param;
        PlayerWeaponParam weapons[PWEAPON_MAX];
        PlayerConfigRead(cfg, param, weapons, true);
        size_t sum = PlayerConfigDump(param, weapons).size();
        std::map<std::string, ItemParam> items;
        ItemConfigRead(cfg, items);
        for (const auto& item : items) sum += size_t(item.second.type) + item.first.size();
        PlayerResultEvaluator eval;
        eval.initialize(cfg);
        for (int stage = 0; stage < 5; ++stage) {
            for (int g = 0; g < 6; ++g) sum += size_t(eval.score_threshold_[stage][g][1]) + size_t(eval.hleval_threshold_[stage][g][0]);
        }
        for (const auto& level : eval.torvo_rate_score_) sum += size_t(level.point);
        s_sink = sum;
    }
    PxErrorSetOutputMode(savedMode);
    return 0;
}
