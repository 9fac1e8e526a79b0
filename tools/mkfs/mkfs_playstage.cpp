// The sample play stage that the stage host runs (stageplay, the game mode):
// "kalvret/play_1_1_1.olvbin" with its script-name list and scripts under
// "kalvret/jp/stage1/" (where the release start-up preloads them; the stage
// names them "./jp/stage1/<name>"), the start-up script
// "kalvret/jp/stage1/startup.bribin", the flat floor
// "kalvret/play_1_1_1.rcf", the stage banks it loads ("stage04":
// the lit scenery models "bg_ground" and "bg_blocks"; "object_Vekko" and
// "object_FrameBottle": the figure with its motions; "object_Jeep2" and
// "object_Tank"), the action table of the figure kinds,
// "kalvret/object/m0530_vko_no.adt", and the stage's lighting scenes
// "lighting/0_00.lit" (day) and "lighting/0_01.lit" (dusk).
//
// The first stage of the sample game, some two minutes long. The camera
// rides 60 units forward over 900 frames; route scripts wake the figures in
// three waves and put the first two to sleep again (each figure slows to a
// walk by a script on its path and walks its path, bending); soldiers of
// three kinds with an item box walk in at frame 300, a jeep with two riders
// beside the tank at 420, the flame boss at 600. The camera holds from 900
// while riflemen step out in front of it (900, 1200) and a rocket soldier
// (1500), rides on at 1800 past what still stands there, and holds again
// from 2400 before the boss and his guards (2400, 3000, 3600). At 4320 the
// game changes to the second location set, "kalvret/play_1_1_2.olvbin"
// (loaded with the first at start-up; its floor "kalvret/play_1_1_2.rcf",
// its lighting "lighting/0_02.lit"): the camera holds still while every kind
// stands and fights in four waves at fixed places (kFightSpots) from 1,
// 720, 1440 and 2160: the riflemen, the grenadier and an item box; the two
// rocket soldiers and a jeep carrying a rocket rider; the tank with its
// track, the helicopter with its mounted gun, the gunship missile and two
// riflemen; the flame boss with two guards. Vehicles, the tank and the boss
// take a few hits (their hit points set by the wave) and leave once beaten.
// Every armed soldier attacks from 90 frames after it wakes, round after
// round, until it is beaten (stagescript::SoldierAttacks), so that a player
// who does not shoot is hit. At 3000 the stage ends with its result, and
// the second stage (mkfs_secondstage.cpp) follows.
#include "AdtWriter.h"
#include "CcdbWriter.h"
#include "ChunkFileWriter.h"
#include "LitWriter.h"
#include "Mkfs.h"
#include "MkfsStageScript.h"
#include "OlvWriter.h"
#include "RcfWriter.h"
#include "qnBinFileWriter.h"
#include "qnHumanoid.h"
#include "qnSampleModels.h"

#include <cstdio>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using stagescript::Call;
using stagescript::Each;
using stagescript::Frames;
using stagescript::LeaveWhenBeaten;
using stagescript::LensKey;
using stagescript::Stand;
using stagescript::Text;

constexpr int kVekkoType = 52, kBottleType = 86;
// The armed kinds: riflemen of six kinds, the grenadier and the rocket
// soldiers; the item box, a jeep carrying two riders beside the tank and
// its track, and the flame-thrower boss.
constexpr int kSoldierType = 0, kRifle2Type = 1, kRifle3Type = 2, kGrenadierType = 3, kSecondSoldierType = 4,
              kRifle5Type = 5, kRocketType = 6, kRifle7Type = 7, kRocket2Type = 11, kItemBoxType = 200;
constexpr int kJeepType = 60, kRiderType = 95, kTankType = 58, kTrackType = 59, kBossType = 67;
constexpr int kRocketRiderType = 26, kHeliType = 63, kHeliGunType = 84, kMissileType = 89;
// The first location set's objects: the first waves' figures 1 to 5, then
// by ID.
enum StageId { kSoldierId = 10, kGrenadierId, kSecondSoldierId, kItemBoxId, kAmbushLeftId, kAmbushRightId,
               kAmbush2LeftId, kAmbush2RightId, kAmbushRocketId, kJeepId = 20, kRider1Id, kRider2Id, kTankId,
               kTrackId, kGuardLeftId, kGuardRightId, kGuardBoxId, kGuard2LeftId, kGuard2RightId, kBossId = 30,
               kGuard3MiddleId, kGuard3LeftId };
constexpr int kPlayArea = 111, kDuskFrame = 240;   // the lighting files' location
constexpr int kFightArea = 112;                     // the second set's
constexpr const char* kSecondOlv = "kalvret/play_1_1_2.olvbin";
constexpr const char* kSecondRcf = "kalvret/play_1_1_2.rcf";

// The first set's route: the camera rides 60 units over 900 frames, holds
// there while the first ambushes attack, rides on 35 units from 1800 to
// 2400 and holds before the boss and his guards until the change to the
// second set.
constexpr float kFirstHold = 60, kSecondHold = 95;
constexpr uint32_t kToSecondFrame = 4320;
constexpr uint32_t kToSecondTask = 5, kBossFightTask = 13;

// Script-name list of the stage, in index order.
enum Script { kWakeFirst, kWakeSecond, kWakeThird, kSleepFirst, kToSecond, kWalk, kWakeSoldiers, kWakeVehicles,
              kWakeBoss, kAttack, kAmbush1, kAmbush2, kAmbush3, kPassed, kBossFight, kGuards2, kGuards3,
              kScriptCount };
constexpr const char* kScriptNames[kScriptCount] = {
    "./jp/stage1/wake_first.bribin",    "./jp/stage1/wake_second.bribin",   "./jp/stage1/wake_third.bribin",
    "./jp/stage1/sleep_first.bribin",   "./jp/stage1/to_second.bribin",     "./jp/stage1/walk.bribin",
    "./jp/stage1/wake_soldiers.bribin", "./jp/stage1/wake_vehicles.bribin", "./jp/stage1/wake_boss.bribin",
    "./jp/stage1/attack.bribin",        "./jp/stage1/ambush1.bribin",       "./jp/stage1/ambush2.bribin",
    "./jp/stage1/ambush3.bribin",       "./jp/stage1/passed.bribin",        "./jp/stage1/boss_fight.bribin",
    "./jp/stage1/guards2.bribin",       "./jp/stage1/guards3.bribin"};

// The second set's script-name list.
enum FightScript { kFightWave1, kFightWave2, kFightWave3, kFightWave4, kFightFinal, kFightAttack,
                   kFightScriptCount };
constexpr const char* kFightScriptNames[kFightScriptCount] = {
    "./jp/stage1/fight_wave1.bribin", "./jp/stage1/fight_wave2.bribin", "./jp/stage1/fight_wave3.bribin",
    "./jp/stage1/fight_wave4.bribin", "./jp/stage1/final.bribin",       "./jp/stage1/fight_attack.bribin"};

// The route tasks of the waves that watch their vehicles or boss.
constexpr int kWave2Task = 3, kWave3Task = 5, kWave4Task = 6;
// The frames of the second set's waves and of its end.
constexpr uint32_t kFightWaveFrames[4] = {1, 720, 1440, 2160}, kFightEndFrame = 3000;

// The second set's objects by ID.
enum FightId { kF1Rifle = 40, kF1Grenadier, kF1Rifle2, kF1Box, kF2Rocket = 50, kF2Rocket2, kF2Jeep, kF2Rider,
               kF3Tank = 60, kF3Track, kF3Heli, kF3Gun, kF3Missile, kF3RifleLeft, kF3RifleRight, kF4Boss = 70,
               kF4GuardLeft, kF4GuardRight };

// Where the fights stand (stage x, z; the camera holds at (0, 3, 0) looking
// along +z): the soldiers (eighteen units tall) 40 ahead, the first wave's
// wider apart than the rocket soldiers; the jeep nearer in the middle, the
// item box nearer on the left.
struct FightSpot {
    float x, z;
};
constexpr FightSpot kSpotLeft{-12, 40}, kSpotMiddle{0, 40}, kSpotRight{12, 40}, kSpotBox{-3.5f, 12},
                    kSpotRocketLeft{-9, 40}, kSpotRocketRight{9, 40}, kSpotJeep{0, 30}, kSpotFarLeft{-18, 46},
                    kSpotFarRight{18, 46};

std::string Wake(std::initializer_list<int> ids, const char* verb) { return Each(ids, verb); }

// The jeep rolls in with its riders on seats 4 and 5; the tank stands, its track scrolling.
std::string VehicleWave()
{
    std::string s = Wake({kJeepId, kRider1Id, kRider2Id, kTankId, kTrackId}, "AwakeObject");
    for (int i = 0; i < 2; ++i)
        s += Call("ChildObj_AttachParentObj", {std::to_string(kRider1Id + i), std::to_string(kJeepId), std::to_string(4 + i)});
    s += Call("Obj_SetPathTraceSpeed", {std::to_string(kJeepId), "0.03"});
    s += Call("Obj_SetPathTraceSpeed", {std::to_string(kTankId), "0.0"});
    s += Call("Obj_SetPathTraceSpeed", {std::to_string(kTrackId), "0.0"});
    s += Call("Obj_TankPlayMaterialAnim", {std::to_string(kTrackId), "0"});
    s += Call("Obj_TankSetMaterialAnimSpeed", {std::to_string(kTrackId), "2.0"});
    return s;
}

struct ScriptSource {
    const char* name;
    std::string source;
};

// The stage ends: the fight's watches end, whoever still stands leaves (an
// attack token an enemy holds goes back as it sleeps; the change to the
// next stage deletes the objects without it, and the tokens are kept into
// that stage), the players hold fire, the stage is graded and its result
// shown; then the second stage comes in.
std::string FinalScript()
{
    return Call("Route_KillBriVMTask", {std::to_string(kWave2Task)}) +
           Call("Route_KillBriVMTask", {std::to_string(kWave3Task)}) +
           Call("Route_KillBriVMTask", {std::to_string(kWave4Task)}) + Frames(60) +
           Each({kF1Rifle, kF1Grenadier, kF1Rifle2, kF1Box, kF2Rocket, kF2Rocket2, kF2Jeep, kF2Rider, kF3Tank, kF3Track,
                 kF3Heli, kF3Gun, kF3Missile, kF3RifleLeft, kF3RifleRight, kF4Boss, kF4GuardLeft, kF4GuardRight},
                "SleepObject") +
           Frames(1) + stagescript::StageResult(1) + mkfs::SecondStageEntry();
}

std::vector<ScriptSource> Scripts()
{
    return {
        {"./jp/stage1/startup.bribin",
         Call("StageStart", {"0"}) +
         Call("StageLoadBank", {Text("stage04")}) + Call("StageLoadBank", {Text("object_Vekko")}) +
         Call("StageLoadBank", {Text("object_FrameBottle")}) + Call("StageLoadBank", {Text("object_Jeep2")}) +
         Call("StageLoadBank", {Text("object_Tank")}) + Call("StageLoadBank", {Text("object_Iroquois2")}) +
         Call("StageLoadBank", {Text("object_HeliMissile")}) +
         "wait:\npush 1\ncall Sleep\npop\ncall StageIsLoadAllBank\njze wait\n"
         // The second location set and its floor are loaded now; the route changes to them.
         + Call("StageLoadOlv", {Text(kSecondOlv)}) + Call("StageInitOlv", {Text(kSecondOlv)}) +
         Call("StageLoadRcf", {Text(kSecondRcf)}) +
         Call("StageLoadOlv", {Text("kalvret/play_1_1_1.olvbin")}) + Call("StageInitOlv", {Text("kalvret/play_1_1_1.olvbin")}) +
         Call("StageSetOlv", {Text("kalvret/play_1_1_1.olvbin")}) + Call("StageLoadRcf", {Text("kalvret/play_1_1_1.rcf")}) +
         Call("StageSetRcf", {Text("kalvret/play_1_1_1.rcf")}) +
         Call("StageLoadBGObject", {Text("stage04"), Text("bg_ground"), Text(""), Text("")}) +
         Call("StageLoadBGObject", {Text("stage04"), Text("bg_blocks"), Text(""), Text("")}) +
         Call("StageShowBGObject", {Text("stage04"), Text("bg_ground"), "1"}) +
         Call("StageShowBGObject", {Text("stage04"), Text("bg_blocks"), "1"}) + Call("HoldFireEnable", {"1"}) +
         // Out of the black the game starts in, over half a second.
         Call("SetFade", {"0.0", "0.0", "0.0", "0.0", "30", "0", "0"})},
        {kScriptNames[kWakeFirst], Wake({1, 2}, "AwakeObject")},
        {kScriptNames[kWakeSecond], Wake({3, 4}, "AwakeObject")},
        {kScriptNames[kWakeThird], Wake({5}, "AwakeObject")},
        {kScriptNames[kSleepFirst], Wake({1, 2}, "SleepObject")},
        // The location changes: the watch of the boss ends first (a task
        // ends at the end of the frame it is killed in, and would see the
        // new set's objects), whoever still stands before the boss leaves
        // and the attack tokens are freed (a set left behind is no longer
        // run: a token its enemy held would stay taken), then the second
        // set's floor, then the set (its route starts and this route's
        // scripts end).
        {kScriptNames[kToSecond],
         Call("Route_KillBriVMTask", {std::to_string(kBossFightTask)}) + Frames(1) +
             Wake({kTankId, kTrackId, kGuardLeftId, kGuardRightId, kGuardBoxId, kGuard2LeftId, kGuard2RightId, kBossId,
                   kGuard3MiddleId, kGuard3LeftId},
                  "SleepObject") +
             Frames(1) + stagescript::FreeAttackTokens() + Call("StageSetRcf", {Text(kSecondRcf)}) +
             Call("StageSetOlv", {Text(kSecondOlv)})},
        {kFightScriptNames[kFightFinal], FinalScript()},
        // The fights: each wave wakes its objects, lets them wake (two
        // frames), stands them and gives vehicles and the boss their hit points.
        {kFightScriptNames[kFightWave1],
         Wake({kF1Rifle, kF1Grenadier, kF1Rifle2, kF1Box}, "AwakeObject") + Frames(2) +
             Stand({kF1Rifle, kF1Grenadier, kF1Rifle2})},
        {kFightScriptNames[kFightWave2],
         Wake({kF2Rocket, kF2Rocket2, kF2Jeep, kF2Rider}, "AwakeObject") +
             Call("ChildObj_AttachParentObj", {std::to_string(kF2Rider), std::to_string(kF2Jeep), "4"}) + Frames(2) +
             Stand({kF2Rocket, kF2Rocket2}) + Stand({kF2Jeep}, 3) + Stand({kF2Rider}) +
             LeaveWhenBeaten(kF2Jeep, {})},
        {kFightScriptNames[kFightWave3],
         Wake({kF3Tank, kF3Track, kF3Heli, kF3Gun, kF3Missile, kF3RifleLeft, kF3RifleRight}, "AwakeObject") +
             Call("ChildObj_AttachParentObj", {std::to_string(kF3Gun), std::to_string(kF3Heli), "3"}) +
             Call("Obj_TankPlayMaterialAnim", {std::to_string(kF3Track), "0"}) +
             Call("MissileObj_SetScale", {std::to_string(kF3Missile), "200", "0.8", "1.2"}) + Frames(2) +
             Stand({kF3Track, kF3Missile, kF3RifleLeft, kF3RifleRight}) + Stand({kF3Tank}, 6) + Stand({kF3Heli}, 4) +
             Stand({kF3Gun}, 2) + Call("Obj_SetMaxHP", {std::to_string(kF3Missile), "1.0"}) +
             Call("VehicleObj_SetFlashEnable", {std::to_string(kF3Gun), "1"}) +
             Call("Obj_SetPathTraceSpeed", {std::to_string(kF3Missile), "0.01"}) +
             LeaveWhenBeaten(kF3Tank, {kF3Track}) + LeaveWhenBeaten(kF3Heli, {kF3Gun})},
        {kFightScriptNames[kFightWave4],
         Wake({kF4Boss, kF4GuardLeft, kF4GuardRight}, "AwakeObject") + Frames(2) +
             Stand({kF4GuardLeft, kF4GuardRight}) + Stand({kF4Boss}, 4) + LeaveWhenBeaten(kF4Boss, {})},
        // The soldiers of the fight stand where their wave put them and attack.
        {kFightScriptNames[kFightAttack], stagescript::SoldierAttacks()},
        // On its own path: the figure walks at a tenth of a unit a frame.
        {kScriptNames[kWalk], "call GetMyObjID\npush 0.1\ncall Obj_SetPathTraceSpeed\npop\n"},
        {kScriptNames[kAttack], stagescript::SoldierAttacks()},
        {kScriptNames[kWakeSoldiers], Wake({kSoldierId, kGrenadierId, kSecondSoldierId, kItemBoxId}, "AwakeObject")},
        {kScriptNames[kWakeVehicles], VehicleWave()},
        {kScriptNames[kWakeBoss], Wake({kBossId}, "AwakeObject")},
        // The camera holds: two riflemen step out close by, two more behind
        // them, then a rocket soldier on the right.
        {kScriptNames[kAmbush1], Wake({kAmbushLeftId, kAmbushRightId}, "AwakeObject")},
        {kScriptNames[kAmbush2], Wake({kAmbush2LeftId, kAmbush2RightId}, "AwakeObject")},
        {kScriptNames[kAmbush3], Wake({kAmbushRocketId}, "AwakeObject")},
        // The camera rides on past them: whoever still stands there is left behind.
        {kScriptNames[kPassed],
         Wake({3, 4, 5, kSoldierId, kGrenadierId, kSecondSoldierId, kItemBoxId, kAmbushLeftId, kAmbushRightId,
               kAmbush2LeftId, kAmbush2RightId, kAmbushRocketId, kJeepId, kRider1Id, kRider2Id},
              "SleepObject")},
        // Before the boss: his guards and an item box; he takes a few hits and goes down.
        {kScriptNames[kBossFight],
         Wake({kGuardLeftId, kGuardRightId, kGuardBoxId}, "AwakeObject") + Frames(2) + Stand({kBossId}, 4) +
             LeaveWhenBeaten(kBossId, {})},
        {kScriptNames[kGuards2], Wake({kGuard2LeftId, kGuard2RightId}, "AwakeObject")},
        {kScriptNames[kGuards3], Wake({kGuard3MiddleId, kGuard3LeftId}, "AwakeObject")},
    };
}

// The platform (stage x0, z0, x1, z1) under the second wave's paths, and its top.
constexpr float kPlatform[4] = {-8, 38, 8, 58};
constexpr float kPlatformTop = 1.0f;

// A figure walking a straight path, slowed by the walk script on its first frame.
OlvObject Walker(int id, int type, float x0, float z0, float x1, float z1, float y = 0)
{
    OlvObject obj = stagescript::StraightPathObject(id, type, x0, y, z0, x1, z1);
    obj.paths[0].timeScripts.push_back(OlvTimeScript{kWalk, 1, uint32_t(100 + id)});
    return obj;
}

// An armed soldier walking in: from 90 frames after it wakes it attacks.
constexpr uint32_t kAttackFrom = 90;
OlvObject Soldier(int id, int type, float x0, float z0, float x1, float z1)
{
    OlvObject obj = Walker(id, type, x0, z0, x1, z1);
    obj.paths[0].timeScripts.push_back(OlvTimeScript{kAttack, kAttackFrom, uint32_t(300 + id)});
    return obj;
}

// An object on a path it does not walk by itself (a vehicle, a rider, a box).
OlvObject Still(int id, int type, float x0, float z0, float x1 = 0, float z1 = 0)
{
    if (x1 == 0 && z1 == 0) x1 = x0, z1 = z0 - 1;
    return stagescript::StraightPathObject(id, type, x0, 0, z0, x1, z1);
}

OlvStage Stage()
{
    OlvStage st;
    st.version = "S101";
    st.scripts.assign(std::begin(kScriptNames), std::end(kScriptNames));
    st.blocks.push_back(OlvBlock{{0, 0, 0}, {0, 0, 0, 1}, 1});
    st.objects = {
        Walker(1, kBottleType, -12, 25, 12, 25), Walker(2, kBottleType, 12, 35, -12, 35),
        Walker(3, kVekkoType, -4, 50, 4, 40, kPlatformTop), Walker(4, kVekkoType, 6, 45, -6, 55, kPlatformTop),
        Walker(5, kVekkoType, 0, 75, 0, 50),
        Soldier(kSoldierId, kSoldierType, -12, 92, -12, 88), Soldier(kGrenadierId, kGrenadierType, 0, 96, 0, 92),
        Soldier(kSecondSoldierId, kSecondSoldierType, 12, 92, 12, 88), Still(kItemBoxId, kItemBoxType, -5, 78),
        Still(kJeepId, kJeepType, -14, 100, -4, 100),     Still(kRider1Id, kRiderType, -14, 100, -14, 99),
        Still(kRider2Id, kRiderType, -14, 100, -14, 99),  Still(kTankId, kTankType, 10, 104, 10, 106),
        Still(kTrackId, kTrackType, 10, 104, 10, 106),    Walker(kBossId, kBossType, 5, 124, 5, 114),
        Soldier(kAmbushLeftId, kRifle2Type, -10, 80, -10, 76), Soldier(kAmbushRightId, kRifle5Type, 10, 80, 10, 76),
        Soldier(kAmbush2LeftId, kRifle7Type, -5, 88, -5, 84), Soldier(kAmbush2RightId, kRifle3Type, 5, 88, 5, 84),
        Soldier(kAmbushRocketId, kRocketType, 15, 100, 15, 96),
        Soldier(kGuardLeftId, kSoldierType, -9, 112, -9, 108), Soldier(kGuardRightId, kSecondSoldierType, 12, 114, 12, 110),
        Still(kGuardBoxId, kItemBoxType, -4, 103),
        Soldier(kGuard2LeftId, kRocket2Type, -15, 120, -15, 116), Soldier(kGuard2RightId, kRifle2Type, 16, 118, 16, 114),
        Soldier(kGuard3MiddleId, kGrenadierType, -3, 126, -3, 122), Soldier(kGuard3LeftId, kRifle5Type, -12, 116, -12, 112),
    };
    OlvRoute route;
    route.curves.push_back(OlvStraightCurve(0, 3, 0, 0, 3, kSecondHold));
    route.keys = {LensKey(0, 0, kSecondHold), LensKey(900, kFirstHold, kSecondHold),
                  LensKey(1800, kFirstHold, kSecondHold), LensKey(2400, kSecondHold, kSecondHold),
                  LensKey(kToSecondFrame, kSecondHold, kSecondHold)};
    route.timeScripts = {{kWakeFirst, 1, 1},       {kWakeSecond, 120, 2},   {kWakeThird, 240, 3},
                         {kWakeSoldiers, 300, 6},  {kSleepFirst, 420, 4},   {kWakeVehicles, 420, 7},
                         {kWakeBoss, 600, 8},      {kAmbush1, 900, 9},      {kAmbush2, 1200, 10},
                         {kAmbush3, 1500, 11},     {kPassed, 1860, 12},     {kBossFight, 2400, kBossFightTask},
                         {kGuards2, 3000, 14},     {kGuards3, 3600, 15},    {kToSecond, kToSecondFrame, kToSecondTask}};
    st.routes.push_back(route);
    return st;
}

// The second set: the objects at their spots (a path of one unit toward
// the camera that they do not walk; the soldiers attack from 90 frames
// after they wake), the camera holding still over the waves and the end.
OlvStage FightStage()
{
    OlvStage st;
    st.version = "S101";
    st.scripts.assign(std::begin(kFightScriptNames), std::end(kFightScriptNames));
    st.blocks.push_back(OlvBlock{{0, 0, 0}, {0, 0, 0, 1}, 1});
    const auto at = [](int id, int type, FightSpot spot) { return Still(id, type, spot.x, spot.z); };
    const auto armed = [&at](int id, int type, FightSpot spot) {
        OlvObject obj = at(id, type, spot);
        obj.paths[0].timeScripts.push_back(OlvTimeScript{kFightAttack, kAttackFrom, uint32_t(300 + id)});
        return obj;
    };
    st.objects = {
        armed(kF1Rifle, kSoldierType, kSpotLeft),     armed(kF1Grenadier, kGrenadierType, kSpotMiddle),
        armed(kF1Rifle2, kSecondSoldierType, kSpotRight), at(kF1Box, kItemBoxType, kSpotBox),
        armed(kF2Rocket, kRocketType, kSpotRocketLeft), armed(kF2Rocket2, kRocket2Type, kSpotRocketRight),
        at(kF2Jeep, kJeepType, kSpotJeep),            armed(kF2Rider, kRocketRiderType, kSpotJeep),
        Still(kF3Tank, kTankType, 0, 24, 0, 26),      Still(kF3Track, kTrackType, 0, 24, 0, 26),
        Still(kF3Heli, kHeliType, -7, 24, -6, 24),    Still(kF3Gun, kHeliGunType, -7, 24, -7, 23),
        Still(kF3Missile, kMissileType, 7, 20, 6, 18),
        armed(kF3RifleLeft, kRifle7Type, kSpotFarLeft), armed(kF3RifleRight, kRifle3Type, kSpotFarRight),
        at(kF4Boss, kBossType, kSpotMiddle),
        armed(kF4GuardLeft, kRifle2Type, kSpotRocketLeft), armed(kF4GuardRight, kRifle5Type, kSpotRocketRight),
    };
    // The heli, its gun and the missile hang in the air where the wave puts them.
    for (OlvObject& obj : st.objects) {
        if (obj.id != kF3Heli && obj.id != kF3Gun && obj.id != kF3Missile) continue;
        const float y = obj.id == kF3Missile ? 5 : 7;
        for (int k = 0; k < 4; ++k) obj.paths[0].curves[0].p[3 * k + 1] = y;
    }
    OlvRoute route = OlvOneCurveRoute(OlvStraightCurve(0, 3, 0, 0, 3, 0.5f), 0.5f, kFightEndFrame + 120,
                                      LensKey(0, 0, 0));
    route.timeScripts = {{kFightWave1, kFightWaveFrames[0], 1}, {kFightWave2, kFightWaveFrames[1], kWave2Task},
                         {kFightWave3, kFightWaveFrames[2], kWave3Task}, {kFightWave4, kFightWaveFrames[3], kWave4Task},
                         {kFightFinal, kFightEndFrame, 7}};
    st.routes.push_back(route);
    return st;
}

// The scenery in the scene's coordinates (the stage's z runs along -z): a
// checkered ground ahead of the camera, blocks along both sides.
std::vector<QnSampleBox> Ground() { return stagescript::Checkered(10, 26, 8, -40, 0xFF3C8C50u, 0xFF285F3Cu); }   // two greens

std::vector<QnSampleBox> Blocks()
{
    std::vector<QnSampleBox> blocks;
    for (int k = 0; k < 9; ++k) {
        const float z = -10.0f - 22.0f * float(k), h = 4.0f + 3.0f * float(k % 3);
        blocks.push_back({{-30, 0, z - 10}, {-18, h, z}, k % 2 ? 0xFF4070C8u : 0xFF90A0B0u});   // left: ochre, grey
        blocks.push_back({{18, 0, z - 14}, {28, h + 2, z - 2}, k % 2 ? 0xFF8050A0u : 0xFF6090D0u});   // right
    }
    blocks.push_back({{kPlatform[0], 0, -kPlatform[3]}, {kPlatform[2], kPlatformTop, -kPlatform[1]}, 0xFF507890u});
    return blocks;
}

// The figure kinds: action 0 stands swaying, action 1 walks bending (its path
// trace action) with a footstep on each ground.
constexpr const char kFigureActions[] = R"(
action idle 1 1
set
action walk 0 1
set
sound 5 SND_E_FS_SAND
sound 20 SND_E_FS_SAND
)";

std::string BankFile(const char* name) { return std::string("bank/") + name + ".bnk"; }

std::string Text(const chunkfile::Bytes& b) { return std::string(b.begin(), b.end()); }

chunkfile::Bytes Bytes(const std::vector<Uint8>& v) { return chunkfile::Bytes(v.begin(), v.end()); }

// A figure: the humanoid model up to its motion entry, then the humanoid's
// motions (the kinds' tables play motion 0).
std::string FigureBank(Uint32 colour, int motionEntry)
{
    const auto model = qnMakeSampleHumanoid(colour);
    const chunkfile::Bytes modelBytes = Bytes(qnMakeModelBinFile(model->obj));
    chunkfile::List list;
    while (int(list.size()) < motionEntry) list.push_back(chunkfile::Chunk("DMDL", modelBytes));
    for (int m = 0; m < kQnHumanoidMotionCount; ++m)
        list.push_back(chunkfile::Chunk("DMOT", Bytes(qnMakeMotionBinFile(qnMakeHumanoidMotion(m)->mot))));
    return Text(chunkfile::Pxca({list}));
}


}  // namespace

// A hand weapon: its model up to its motion entry, then its still motion.
std::string WeaponBank(Float length, Uint32 colour, size_t motionEntry)
{
    const auto model = qnMakeSampleWeapon(length, colour);
    const chunkfile::Bytes modelBytes = Bytes(qnMakeModelBinFile(model->obj));
    chunkfile::List list;
    while (list.size() < motionEntry) list.push_back(chunkfile::Chunk("DMDL", modelBytes));
    list.push_back(chunkfile::Chunk("DMOT", Bytes(qnMakeMotionBinFile(qnMakeWeaponMotion()->mot))));
    return Text(chunkfile::Pxca({list}));
}

// "object_Item", as the boxes and items read it: collisions at entries 0..6
// (a sphere on node 0), material motions at 7..13, models 0..6 at 14..20
// (chains of 10 nodes, for the damage levels' nodes), node motions at 21..27.
std::string ItemBank()
{
    CcdbRecord body;
    body.node = 0;
    body.length[0] = 1.0f;
    const std::string ccdb = CcdbWrite({body});
    auto material = qnMakeSampleMaterialMotion();
    for (auto& key : material->alpha) key = {key.Frame, 1.0f};
    const auto chain = qnMakeSampleChain(10);
    const QNS_MOTION_KEY_TRANSLATION_X keys[2] = {{0.0f, 0.0f}, {30.0f, 0.0f}};
    QNS_SUBMOTION sub{QNF_SUBMOTION_TRANSLATION_X, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_CLAMP, 0, 0.0f, 30.0f,
                      0.0f, 30.0f, 2, sizeof(keys[0]), keys};
    const QNS_MOTION still{QNF_MOTIONTYPE_NODE | QNF_MOTIONTYPE_CLAMP, 0.0f, 30.0f, 1, &sub, 30.0f, 0, 0};
    chunkfile::List list;
    for (int e = 0; e < 7; ++e) list.push_back(chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end())));
    for (int e = 7; e < 14; ++e) list.push_back(chunkfile::Chunk("DMAT", Bytes(qnMakeMotionBinFile(material->mot))));
    for (int e = 14; e < 21; ++e) list.push_back(chunkfile::Chunk("DMDL", Bytes(qnMakeModelBinFile(chain->obj))));
    for (int e = 21; e < 28; ++e) list.push_back(chunkfile::Chunk("DMOT", Bytes(qnMakeMotionBinFile(still))));
    return Text(chunkfile::Pxca({list}));
}

bool mkfs::WritePlayStageKindBanks(const fs::path& root)
{
    // The grenadier (orange) and the flame boss (dark red).
    bool ok = WriteFile(root / BankFile("object_SovietSoldier04"), FigureBank(0xFF2090F0u, 1));
    ok = WriteFile(root / BankFile("object_SovietSoldier09"), FigureBank(0xFF1010A0u, 1)) && ok;
    ok = WriteFile(root / BankFile("object_Grenade01"), WeaponBank(0.6f, 0xFF305030u, 3)) && ok;
    ok = WriteFile(root / BankFile("object_FlameThrower01"), WeaponBank(3.5f, 0xFF404060u, 2)) && ok;
    return WriteFile(root / BankFile("object_Item"), ItemBank()) && ok;
}

bool mkfs::WritePlayStage(const fs::path& root)
{
    const fs::path dir = root / "kalvret";
    bool ok = stagescript::WriteStageFile(root, "play_1_1_1", Stage());
    ok = stagescript::WriteStageFile(root, "play_1_1_2", FightStage()) && ok;
    for (const ScriptSource& s : Scripts()) ok = stagescript::WriteScript(root, s.name, s.source) && ok;
    RcfFloor floor;
    RcfAddGrid(&floor, 40, 40, 4.0f, -80.0f, -20.0f, 1, [](float, float, void*) { return 0.0f; }, nullptr);
    // The platform the figures of the second wave walk on, attribute 3.
    const float x0 = kPlatform[0], z0 = kPlatform[1], x1 = kPlatform[2], z1 = kPlatform[3], y = kPlatformTop;
    floor.tris.push_back(RcfTriangle{{x0, y, z0, x0, y, z1, x1, y, z0}, 3});
    floor.tris.push_back(RcfTriangle{{x1, y, z0, x0, y, z1, x1, y, z1}, 3});
    const std::vector<uint8_t> rcf = RcfWriteFloor(floor);
    ok = WriteFile(dir / "play_1_1_1.rcf", std::string(rcf.begin(), rcf.end())) && ok;
    RcfFloor flat;
    RcfAddGrid(&flat, 20, 20, 4.0f, -40.0f, -20.0f, 1, [](float, float, void*) { return 0.0f; }, nullptr);
    const std::vector<uint8_t> flatRcf = RcfWriteFloor(flat);
    ok = WriteFile(dir / "play_1_1_2.rcf", std::string(flatRcf.begin(), flatRcf.end())) && ok;

    const AdtParseResult adt = AdtParse(kFigureActions);
    if (!adt.ok) {
        fprintf(stderr, "shooter_mkfs: figure action table: %s\n", adt.error.c_str());
        return false;
    }
    const std::vector<uint8_t> adtBytes = AdtWriteTable(adt.table);
    ok = WriteFile(dir / "object/m0530_vko_no.adt", std::string(adtBytes.begin(), adtBytes.end())) && ok;

    const std::string scenery = stagescript::SceneryBank("stage04", {{"bg_ground", Ground()}, {"bg_blocks", Blocks()}});
    ok = !scenery.empty() && WriteFile(root / BankFile("stage04"), scenery) && ok;
    const std::string figure = ModelBank();
    ok = WriteFile(root / BankFile("object_Vekko"), figure) && ok;
    ok = WriteFile(root / BankFile("object_FrameBottle"), figure) && ok;

    // The stage's lighting scenes (stage 0, area 111): day from the first
    // route frame, dusk reached over 90 frames from route frame 240.
    const std::vector<uint8_t> day = litwrite::DayScene(kPlayArea, 0, 0).Bytes();
    const std::vector<uint8_t> dusk = litwrite::DuskScene(kPlayArea, kDuskFrame, 90).Bytes();
    ok = WriteFile(root / "lighting" / "0_00.lit", std::string(day.begin(), day.end())) && ok;
    ok = WriteFile(root / "lighting" / "0_01.lit", std::string(dusk.begin(), dusk.end())) && ok;
    // The second set keeps the dusk from its first frame.
    const std::vector<uint8_t> fight = litwrite::DuskScene(kFightArea, 0, 0).Bytes();
    ok = WriteFile(root / "lighting" / "0_02.lit", std::string(fight.begin(), fight.end())) && ok;
    return ok;
}
