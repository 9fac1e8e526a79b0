// Fuzz entry for the floor collision reader: the input is the file. What
// loads is then queried under every vertex, around the bounds and at random
// points, so an accepted floor must also be safe to query; a floor found
// lies under the point at a finite height with a unit normal. Orderly stops jump
// back here; only real faults remain for the sanitizers.
#include "KalvretAssert.h"
#include "Object/RcCollisionMng.h"
#include "PxError.h"

#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace {

sigjmp_buf s_jump;
void JumpBack() { siglongjmp(s_jump, 1); }
void OnTrap(int) { siglongjmp(s_jump, 1); }

float FloatAt(const uint8_t* data, size_t size, size_t at)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i) bits |= uint32_t(at + i < size ? data[at + i] : 0) << (8 * i);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<PxUint8> file(data, data + size);
    const PxUint32 savedMode = PxErrorGetOutputMode();
    PxErrorSetOutputMode(0);
    KalvretSetAssertStop(JumpBack);
    struct sigaction trap = {}, savedTrap = {};
    trap.sa_handler = OnTrap;
    sigaction(SIGTRAP, &trap, &savedTrap);
    RcCollisionMng* const mng = new RcCollisionMng;
    if (sigsetjmp(s_jump, 1) == 0) {
        mng->LoadBytes("fuzz.rcf", &file);
        float h;
        MUVECTOR n;
        PxSint32 attr;
        // A floor found lies under (or at) the point asked, at a finite
        // height, with a unit normal (and, in the debug configuration, which
        // stops on any other, an attribute of the file's range 0..7; release
        // keeps the file's).
        const auto ask = [&](const MUVECTOR& at, bool normal) {
            if (!mng->GetHeight(at, &h, normal ? &n : nullptr, &attr)) return;
            if (!std::isfinite(h) || h > at.y + 1e-3f * (std::fabs(at.y) + 1.0f)) __builtin_trap();
            if (PX_DEBUG && (attr < 0 || attr > 7)) __builtin_trap();
            const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            if (normal && !(std::fabs(len - 1.0f) < 1e-3f)) __builtin_trap();
        };
        // Probes: each stored vertex raised by 1, then points read from the input.
        for (size_t at = 4; at + 12 <= size && at < 4 + 36 * 64; at += 12) {
            ask(MUVECTOR(FloatAt(data, size, at), FloatAt(data, size, at + 4) + 1.0f, FloatAt(data, size, at + 8)), true);
        }
        for (size_t at = 0; at + 12 <= size && at < 1200; at += 40)
            ask(MUVECTOR(FloatAt(data, size, at), FloatAt(data, size, at + 4), FloatAt(data, size, at + 8)), false);
        if (const CurringRect2* root = mng->GetRoot()) {
            ask(MUVECTOR(root->MinX_, 1e30f, root->MinZ_), true);
            ask(MUVECTOR(root->MaxX_, 1e30f, root->MaxZ_), true);
        }
    }
    delete mng;
    sigaction(SIGTRAP, &savedTrap, nullptr);
    KalvretSetAssertStop(nullptr);
    PxErrorSetOutputMode(savedMode);
    return 0;
}
