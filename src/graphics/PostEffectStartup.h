// Where the post-effect managers join the program: the power-on creation of
// the bloom, glare and post-effect managers (in that order, under the mode
// controller, with their uniforms set up at once so that a tool or the
// attract loop can switch them on), and the calls the game manager makes
// when a game is initialised and started.
#pragma once
#include "PxTypes.h"

class VlTask;

// Power-on (phase 7 of the start-up): the three managers under parent.
void PostEffect_CreateRenderManagers(VlTask* parent);

// Game initialisation, once the game scene's screen has its size: the
// uniform set-up of the three managers, the chain and bloom off, and the
// game's motion-blur, dynamic environment-map and reflection managers made
// under the game's task (deleted with it).
void PostEffect_GameInit(VlTask* gameTask);
// Game start: colour correction on.
void PostEffect_GameStart();
