// The number of players, for every module that keeps something per player.
#pragma once
#include "PxTypes.h"

constexpr PxSint32 PLAYER_MAX = 2;
