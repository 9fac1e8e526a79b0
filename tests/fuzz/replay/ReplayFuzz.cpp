// Fuzz entry for replay files as the player reads them: every kept record is
// whole, of player 0 or 1, and re-encodes to the bytes it came from.
#include "PxError.h"
#include "Replay.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        PxErrorSetOutputMode(PX_ERROR_OUTPUT_CALLBACK);
        PxErrorSetOutputCallback([](const char*) { return PxSint32(0); });
        return true;
    }();
    (void)quiet;
    std::vector<ReplayData> lists[PLAYER_MAX];
    const size_t kept = ReplayParse(data, size, lists, "fuzz");
    if (kept > size / REPLAY_RECORD_SIZE || kept != lists[0].size() + lists[1].size()) abort();
    size_t next[PLAYER_MAX] = {};
    for (size_t offset = 0; offset + REPLAY_RECORD_SIZE <= size; offset += REPLAY_RECORD_SIZE) {
        const uint8_t id = data[offset + 8];
        if (id >= PLAYER_MAX) continue;
        if (next[id] >= lists[id].size()) abort();
        const ReplayData& r = lists[id][next[id]++];
        PxUint8 bytes[REPLAY_RECORD_SIZE];
        ReplayEncode(r.frameNo_, r.playerId_, r.inputData_, bytes);
        // The padding bytes of the input are not kept.
        for (size_t i = 0; i < REPLAY_RECORD_SIZE; ++i) {
            if (i == 9 + 6 || i == 9 + 7) continue;
            if (bytes[i] != data[offset + i]) abort();
        }
    }
    Replay replay;
    for (int i = 0; i < PLAYER_MAX; ++i) replay.replayDataVec_[i] = lists[i];
    while (!replay.isEnd()) {
        replay.getInputData(0);
        replay.getInputData(1);
        replay.nextStep();
    }
    return 0;
}
