// The players' buttons as the key natives read them: trigger, side button
// and start of player 0 or 1, went down this frame (Press) or held (On).
// The gun manager's facade registers its functions here at start-up; until
// then every button answers not pressed, as the facade does without its
// manager.
#pragma once
#include "PxTypes.h"

struct KalvretGunInput {
    bool (*GetShotPless)(int pid, bool org);
    bool (*GetSWPress)(int pid, bool org);
    bool (*GetStartPless)(int pid, bool org);
    bool (*GetShotOn)(int pid, bool org);
    bool (*GetSWOn)(int pid, bool org);
    bool (*GetStartOn)(int pid, bool org);
};
void KalvretSetGunInput(const KalvretGunInput* input);   // null: nothing pressed
const KalvretGunInput& KalvretGetGunInput();
