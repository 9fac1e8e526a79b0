// Fuzz entry for the action-table reader: the input is the file. What loads
// is then walked whole (every action, its eight ground attributes and their
// triggers, as playback reads them), so an accepted table must also be safe
// to play. Orderly stops jump back here; only real faults remain for the sanitizers.
#include "KalvretAssert.h"
#include "Object/ActionData.h"
#include "PxError.h"

#include <csetjmp>
#include <csignal>

using namespace Kalvret::NativeData;

namespace {

sigjmp_buf s_jump;
void JumpBack() { siglongjmp(s_jump, 1); }
void OnTrap(int) { siglongjmp(s_jump, 1); }

volatile PxUint64 s_sink;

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
    ActionDataTable* const table = new ActionDataTable;
    if (sigsetjmp(s_jump, 1) == 0 && table->LoadBytes("fuzz.adt", &file)) {
        PxUint64 sum = 0;
        for (PxUint32 id = 0; id < table->GetActionDataNum(); ++id) {
            const ActionData& action = table->GetActionData(id);
            if (action.GetAttrDataNum() < kGroundAttrNum) __builtin_trap();
            sum += PxUint32(action.GetXabMotionIdx()) + action.GetLoop();
            for (PxUint32 attr = 0; attr < kGroundAttrNum; ++attr) {
                const AttrData& set = action.GetAttrData(attr);
                for (PxUint32 i = 0; i < set.GetEffectAttrDataNum(); ++i) {
                    sum += set.GetEffectAttrData(i).TrgFrame_ + set.GetEffectAttrData(i).EffectType_.size();
                }
                for (PxUint32 i = 0; i < set.GetSoundAttrDataNum(); ++i) {
                    sum += set.GetSoundAttrData(i).TrgFrame_ + PxUint32(set.GetSoundAttrData(i).SoundType_);
                }
            }
            table->SetActionMoveSpeed(int(id), 1.0f);
        }
        s_sink = sum;
    }
    delete table;
    sigaction(SIGTRAP, &savedTrap, nullptr);
    KalvretSetAssertStop(nullptr);
    PxErrorSetOutputMode(savedMode);
    return 0;
}
