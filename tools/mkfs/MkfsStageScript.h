// Pieces of the play stages' compiled scripts, as briasm source (tools/briasm):
// calls of natives, wakes and sleeps, waits, the enemies' attack rounds, the
// results and the change from one stage to the next; and the writers the
// stages share (a scenery bank of boxes, a stage file with its name list, a
// script assembled into the tree).
#pragma once
#include "OlvWriter.h"
#include "qnSampleModels.h"

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace stagescript {

// The global script variable that carries the number of the stage to play
// next from one stage's end into the next stage's start.
constexpr int kNextStageVar = 100;

// A text argument.
std::string Text(const std::string& text);
// The native called with the arguments (each pushes one value, first to
// last); its result dropped.
std::string Call(const char* native, std::initializer_list<std::string> args = {});
// verb ("AwakeObject", "SleepObject") for each object.
std::string Each(std::initializer_list<int> ids, const char* verb);
std::string Frames(int n);
// Stands still, the hit points set to hp (0: the kind's own).
std::string Stand(std::initializer_list<int> ids, float hp = 0);
// Waits until the object has no hit points left, then puts it and the
// others named to sleep: a vehicle or a boss leaves the fight.
std::string LeaveWhenBeaten(int id, std::initializer_list<int> with);
// A global script variable set, or its value pushed.
std::string SetGlobal(int index, const std::string& value);
std::string Global(int index);
// The native called with the players in play: 2 when both are, else the
// one in play (results and gauges of players who are not in play stay out).
std::string ForPlayersInPlay(const char* native);

// Frees both players' attack tokens (the shared variables 1024 and 1026):
// a set or a stage that begins has no enemy attacking yet. An enemy gives
// its token back as it sleeps or is beaten only while it still aims at that
// player (an attack turns to the other player when its target is out of
// play), and a set left behind or deleted gives back none.
std::string FreeAttackTokens();

// An armed soldier's own script (a time script of its path): it aims at the
// player on its side of the camera's view (the other one while that player
// is out of play), waits the attack-wait table's first wait at the current
// difficulty, then round after round takes that player's attack token (one
// attacker a player: the shared variables 1024 to 1027; a token whose holder
// is no longer awake is taken as free), shows its attack
// marker closing for the marker's frames, attacks with attack type 0, gives
// the token back and waits the table's second wait. It stops when the
// soldier is beaten or put to sleep; while the soldier reels from a hit it
// waits.
std::string SoldierAttacks();

// The end of a stage: the players hold their fire, the stage is graded and
// both players' (or the one player's) stage result shown until it ends;
// then `next` goes into kNextStageVar.
std::string StageResult(int next);

// An object on a straight path from (x0, y, z0) to (x1, y, z1), labelled 0
// at its start and 1 at its end; no time scripts.
OlvObject StraightPathObject(int id, int type, float x0, float y, float z0, float x1, float z1);
// A camera key of the stages' lens (50 degrees, 4:3, clip 0.5 to 1000,
// linear) at the frame, `dist` along a route of one straight curve
// `length` long.
OlvKey LensKey(uint32_t frame, float dist, float length);
// Ground tiles in the scene's coordinates (the stage's z runs along -z):
// columns x rows squares of `tile` from x = x0 and z = 10 on, in two colours.
std::vector<QnSampleBox> Checkered(int columns, int rows, float tile, float x0, Uint32 a, Uint32 b);

// A scenery bank laid out from the bank table's object-name rows of `bank`:
// a model chunk ("DMDL") for each of its rows, in their order, made of the
// boxes of that name, so that the stage scripts' names find their models;
// empty (reported) when a row names a model not given.
std::string SceneryBank(const char* bank, const std::map<std::string, std::vector<QnSampleBox>>& models);
// Writes "kalvret/<name>.olvbin" and its name list "<name>.olvbri".
bool WriteStageFile(const std::filesystem::path& root, const std::string& name, const OlvStage& stage);
// Assembles the source into root/"kalvret"/name; reports a fault.
bool WriteScript(const std::filesystem::path& root, const std::string& name, const std::string& source);

}  // namespace stagescript
