// Configuration manager: the window size and its screen-ratio class. The
// backup records (settings, bookkeeping, rankings) are not held here yet.
#include "ConfigMgr.h"

#include <cmath>

namespace {

struct CConfigMgr {
    PxUint32 m_width = 0;
    PxUint32 m_height = 0;
    PxSint32 m_ratio = -1;
};

// ---- module state ----
CConfigMgr* s_mgr;

}  // namespace

PxSint32 ConfigMgr_ClassifyScreenRatio(PxUint32 w, PxUint32 h)
{
    if (h == 0) return -1;
    const float r = float(w) / float(h);
    const float classes[] = {1.25f, 4.0f / 3.0f, 5.0f / 3.0f, 1024.0f / 600.0f, 1360.0f / 768.0f, 16.0f / 9.0f};
    for (PxSint32 i = 0; i < 6; ++i) {
        if (std::fabs(r - classes[i]) < 1e-10f) return i;
    }
    return -1;
}

void ConfigMgr_Init(PxUint32 w, PxUint32 h)
{
    if (!s_mgr) s_mgr = new CConfigMgr;
    s_mgr->m_width = w;
    s_mgr->m_height = h;
    s_mgr->m_ratio = ConfigMgr_ClassifyScreenRatio(w, h);
}

void ConfigMgr_Finish()
{
    delete s_mgr;
    s_mgr = nullptr;
}

void ConfigMgr_GetScreenSize(PxUint32* w, PxUint32* h)
{
    *w = s_mgr ? s_mgr->m_width : 0;
    *h = s_mgr ? s_mgr->m_height : 0;
}

PxSint32 ConfigMgr_GetScreenRatio() { return s_mgr ? s_mgr->m_ratio : -1; }

// Until the arcade I/O server gives the board's system records, there is no
// board to ask, which reads as region 0.
PxSint32 ConfigMgr_GetRegion() { return 0; }

// The settings, bookkeeping and ranking records join here with the
// configuration manager's records; until then there is nothing to read.
void ConfigMgr_DeviceStart() {}
