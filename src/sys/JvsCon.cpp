// The JVS connect mode: runs the power-on phases one per frame, then leaves
// for the test mode (a test-mode-only run) or the mode table's next mode.
#include "JvsMgr.h"

namespace {
const JvsConHooks* s_hooks = nullptr;
}

void JvsCon_SetHooks(const JvsConHooks* hooks) { s_hooks = hooks; }

CJvsCon::CJvsCon(VlTask* parent) : VlTask(parent), m_Counter(0), m_Phase(0)
{
    if (s_hooks && s_hooks->soundClearOnGame) s_hooks->soundClearOnGame();
}

void CJvsCon::Main()
{
    ++m_Counter;
    // Once the phases are done the mode change is asked for once.
    if (m_Phase < 0 || !s_hooks || !s_hooks->powerOnInitExec) return;
    m_Phase = s_hooks->powerOnInitExec(m_Phase);
    if (m_Phase >= 0) return;
    if (JvsMgr_AppIsTestModeRun()) {
        if (s_hooks->setNextMode) s_hooks->setNextMode(MODE_TESTMODE);
    } else if (s_hooks->requestNextMode) {
        s_hooks->requestNextMode();
    }
}

VlTask* NewJVS_CON(VlTask* parent) { return parent ? new CJvsCon(parent) : nullptr; }
