// Fuzz entry for the attack-wait reader: the input is the file. What loads
// is then looked up for every class and level, one past each end, and with
// both players in play and not, so an accepted table must also be safe to ask.
#include "KalvretAssert.h"
#include "Object/AttackWaitMgr.h"
#include "PxError.h"

#include <csetjmp>
#include <csignal>

using namespace Kalvret::NativeData;

namespace {

sigjmp_buf s_jump;
void JumpBack() { siglongjmp(s_jump, 1); }
void OnTrap(int) { siglongjmp(s_jump, 1); }

bool s_both;
bool Alive(PxSint32) { return s_both; }

volatile PxSint64 s_sink;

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
    AttackWaitSetPlayerAliveFunc(Alive);
    AttackWaitMgr* const mgr = new AttackWaitMgr;
    if (sigsetjmp(s_jump, 1) == 0) {
        mgr->LoadBytes(&file);
        // The whole table is asked for while it is small; corners always.
        const int n = mgr->GetEnemyTypeNum(), d = mgr->GetDifficultyNum();
        const int typeEnd = n < 256 ? n : 256, levelEnd = d < 64 ? d : 64;
        PxSint64 sum = 0;
        for (int both = 0; both < 2; ++both) {
            s_both = both != 0;
            for (int type = -1; type <= typeEnd; ++type) {
                for (int level = -1; level <= levelEnd; ++level) {
                    sum += PxSint64(mgr->GetAttackWaitFirst(type, level)) + mgr->GetAttackWaitSecond(type, level);
                }
            }
            sum += PxSint64(mgr->GetAttackWaitFirst(n - 1, d - 1)) + mgr->GetAttackWaitSecond(n, d);
        }
        s_sink = sum;
    }
    delete mgr;
    AttackWaitSetPlayerAliveFunc(nullptr);
    sigaction(SIGTRAP, &savedTrap, nullptr);
    KalvretSetAssertStop(nullptr);
    PxErrorSetOutputMode(savedMode);
    return 0;
}
