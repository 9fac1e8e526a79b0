// The aim line, for programs that play the game from outside (its program
// tests): with SHOOTER_AIM_LOG=1, every GAME_AIM_LOG_PERIOD frames of play
// the game logs "aims ID:X,Y ..." in ID order: for each awake object not
// beaten that a shot can hit, a window pixel whose shot hits that object
// first (the point of a grid over the display nearest the middle of the
// grid points that hit it); "aims" alone when nothing can be hit.
#pragma once
#include "PxTypes.h"

#include <string>
#include <vector>

constexpr PxUint32 GAME_AIM_LOG_PERIOD = 6;
constexpr PxUint32 GAME_AIM_NONE = 0xFFFFFFFFu;   // a grid point that hits no object

struct GameAimPoint {
    PxUint32 id;
    PxSint32 x, y;
};

// The points of a grid of cols x rows points, step pixels apart, the first
// at (step / 2, step / 2): hits[row * cols + col] the object its shot hits
// first, or GAME_AIM_NONE. One point per object, in ID order.
std::vector<GameAimPoint> GameAimPick(const std::vector<PxUint32>& hits, PxSint32 cols, PxSint32 rows, PxSint32 step);
// "aims" and " ID:X,Y" for each point.
std::string GameAimLine(const std::vector<GameAimPoint>& points);

// Once a frame of play, after the shapes followed their meshes: the line
// when the switch is on and the period says so.
void GameAimLogExec();
