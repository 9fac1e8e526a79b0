// The registration table of the data-bank manager.
#include "DataMgrHooks.h"

namespace {
constexpr PxUint32 kKindCount = 27;   // kinds 0..26; 0 never has a handler
// ---- module state: filled by the subsystems at start-up ----
const DataKindHandler* s_handler[kKindCount];
DataMgrEngineHooks s_hooks;
}  // namespace

PxBool DataMgr_RegistKindHandler(PxUint32 kind, const DataKindHandler* handler)
{
    if (kind == 0 || kind >= kKindCount) return PX_FALSE;
    s_handler[kind] = handler;
    return PX_TRUE;
}

const DataKindHandler* DataMgr_GetKindHandler(PxUint32 kind)
{
    return kind < kKindCount ? s_handler[kind] : nullptr;
}

void DataMgr_SetEngineHooks(const DataMgrEngineHooks* hooks) { s_hooks = hooks ? *hooks : DataMgrEngineHooks{}; }
const DataMgrEngineHooks& DataMgr_GetEngineHooks() { return s_hooks; }
