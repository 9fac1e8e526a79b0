// Middleware kit stand-in, stream-player side: the library-wide set-up and
// shutdown of the stream players and of the sound output. The players
// themselves are silent and run on the clock; they join this file's module.
#pragma once
#include <cstdint>

void ADXT_Init();
void ADXT_Finish();
void AIXP_Init();
void AIXP_Finish();
void ADXT_SetNumRetry(int32_t count);   // -1: retry reads without limit
void ADXLINUX_SetupSound(void* param);
void ADXLINUX_ShutdownSound();

// Stream-side state for tests.
struct KitStreamState {
    bool    adxtUp;
    bool    aixpUp;
    bool    soundUp;
    int32_t numRetry;
};
KitStreamState KitStreamGetState();
