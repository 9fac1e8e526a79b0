// Middleware kit stand-in, stream-player side: library set-up and shutdown.
#include "KitStream.h"
#include "KitFramework.h"

namespace {

// ---- module state -----------------------------------------------------------
KitStreamState s_state;

}  // namespace

// Sets a flag, not a count: after two calls, one ADXT_Finish still leaves adxtUp false.
void ADXT_Init()
{
    KitTrace("ADXT_Init");
    s_state.adxtUp = true;
}

void ADXT_Finish()
{
    KitTrace("ADXT_Finish");
    // Only this flag drops; numRetry and the AIXP and sound flags keep their values.
    s_state.adxtUp = false;
}

void AIXP_Init()
{
    KitTrace("AIXP_Init");
    s_state.aixpUp = true;
}

void AIXP_Finish()
{
    KitTrace("AIXP_Finish");
    s_state.aixpUp = false;
}

void ADXT_SetNumRetry(int32_t count)
{
    KitTrace("ADXT_SetNumRetry");
    s_state.numRetry = count;
}

// The argument is ignored, so null does as well.
void ADXLINUX_SetupSound(void*)
{
    KitTrace("ADXLINUX_SetupSound");
    s_state.soundUp = true;
}

void ADXLINUX_ShutdownSound()
{
    KitTrace("ADXLINUX_ShutdownSound");
    s_state.soundUp = false;
}

// Returns a copy, which later calls don't update.
KitStreamState KitStreamGetState() { return s_state; }
