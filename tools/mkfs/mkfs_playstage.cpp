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
// The camera rides 60 units forward over 900 frames; route scripts wake the
// figures in three waves and put the first two to sleep again (each figure
// slows to a walk by a script on its path and walks its path, bending); then
// soldiers of three kinds with an item box at frame 300, a jeep with two
// riders beside the tank at 420 and the flame boss at 600. At 840 the game
// changes to the second location set, "kalvret/play_1_1_2.olvbin" (loaded
// with the first at start-up; its floor "kalvret/play_1_1_2.rcf", its
// lighting "lighting/0_02.lit"): the camera holds still while every kind
// stands and fights in four waves at fixed places (kFightSpots), the
// players shooting them down: the riflemen, the grenadier and an item box;
// the two rocket soldiers and a jeep carrying a rocket rider (firing their
// rockets at player 2 from 500); the tank with
// its track, the helicopter with its mounted gun and the gunship missile;
// the flame boss. Vehicles, the tank and the boss take a few hits (their
// hit points set by the wave) and leave once beaten; the stage ends with
// the total result.
#include "AdtWriter.h"
#include "BankTable.h"
#include "BriAsm.h"
#include "CcdbWriter.h"
#include "ChunkFileWriter.h"
#include "LitWriter.h"
#include "Mkfs.h"
#include "OlvWriter.h"
#include "RcfWriter.h"
#include "qnBinFileWriter.h"
#include "qnHumanoid.h"
#include "qnSampleModels.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kVekkoType = 52, kBottleType = 86;
// The later waves: soldiers of three kinds (two riflemen, a grenadier) with an
// item box, a jeep carrying two riders beside the tank and its track, and the
// flame-thrower boss.
constexpr int kSoldierType = 0, kGrenadierType = 3, kSecondSoldierType = 4, kItemBoxType = 200;
constexpr int kJeepType = 60, kRiderType = 95, kTankType = 58, kTrackType = 59, kBossType = 67;
enum StageId { kSoldierId = 10, kGrenadierId, kSecondSoldierId, kItemBoxId, kJeepId = 20, kRider1Id, kRider2Id, kTankId, kTrackId,
               kBossId = 30 };
constexpr int kPlayArea = 111, kDuskFrame = 240;   // the lighting files' location
constexpr int kFightArea = 112;                     // the second set's
constexpr int kRocketType = 6, kRocket2Type = 11, kRocketRiderType = 26, kHeliType = 63, kHeliGunType = 84,
              kMissileType = 89;
constexpr const char* kSecondOlv = "kalvret/play_1_1_2.olvbin";
constexpr const char* kSecondRcf = "kalvret/play_1_1_2.rcf";

// Script-name list of the stage, in index order.
enum Script { kWakeFirst, kWakeSecond, kWakeThird, kSleepFirst, kToSecond, kWalk, kWakeSoldiers, kWakeVehicles,
              kWakeBoss, kScriptCount };
constexpr const char* kScriptNames[kScriptCount] = {
    "./jp/stage1/wake_first.bribin",    "./jp/stage1/wake_second.bribin",   "./jp/stage1/wake_third.bribin",
    "./jp/stage1/sleep_first.bribin",   "./jp/stage1/to_second.bribin",     "./jp/stage1/walk.bribin",
    "./jp/stage1/wake_soldiers.bribin", "./jp/stage1/wake_vehicles.bribin", "./jp/stage1/wake_boss.bribin"};

// The second set's script-name list.
enum FightScript { kFightWave1, kFightAttack1, kFightWave2, kFightAttack2, kFightWave3, kFightWave4, kFightFinal,
                   kFightScriptCount };
constexpr const char* kFightScriptNames[kFightScriptCount] = {
    "./jp/stage1/fight_wave1.bribin", "./jp/stage1/fight_attack1.bribin", "./jp/stage1/fight_wave2.bribin",
    "./jp/stage1/fight_attack2.bribin", "./jp/stage1/fight_wave3.bribin", "./jp/stage1/fight_wave4.bribin",
    "./jp/stage1/final.bribin"};

// The route tasks of the waves that watch their vehicles or boss.
constexpr int kWave2Task = 3, kWave3Task = 5, kWave4Task = 6;

// The second set's objects by ID.
enum FightId { kF1Rifle = 40, kF1Grenadier, kF1Rifle2, kF1Box, kF2Rocket = 50, kF2Rocket2, kF2Jeep, kF2Rider,
               kF3Tank = 60, kF3Track, kF3Heli, kF3Gun, kF3Missile, kF4Boss = 70 };

// Where the fights stand (stage x, z; the camera holds at (0, 3, 0) looking
// along +z): the soldiers (eighteen units tall) 40 ahead, the first wave's
// wider apart than the rocket soldiers; the jeep nearer in the middle, the
// item box nearer on the left.
struct FightSpot {
    float x, z;
};
constexpr FightSpot kSpotLeft{-12, 40}, kSpotMiddle{0, 40}, kSpotRight{12, 40}, kSpotBox{-3.5f, 12},
                    kSpotRocketLeft{-9, 40}, kSpotRocketRight{9, 40}, kSpotJeep{0, 30};

std::string Wake(std::initializer_list<int> ids, const char* verb)
{
    std::string s;
    for (int id : ids) s += "push " + std::to_string(id) + "\ncall " + verb + "\npop\n";
    return s;
}

std::string Call(const char* native, std::initializer_list<std::string> args)
{
    std::string s;
    for (const std::string& a : args) s += "push " + a + "\n";
    return s + "call " + native + "\npop\n";
}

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
    return s + "push \"wave vehicles\"\ncall DbgPrint\npop\n";
}

struct ScriptSource {
    const char* name;
    std::string source;
};

std::string Frames(int n) { return "push " + std::to_string(n) + "\ncall Sleep\npop\n"; }

// Stands still, its hit points set to hp (0: the kind's own).
std::string Stand(std::initializer_list<int> ids, float hp = 0)
{
    std::string s;
    for (int id : ids) {
        s += Call("Obj_SetPathTraceSpeed", {std::to_string(id), "0.0"});
        if (hp > 0) s += Call("Obj_SetMaxHP", {std::to_string(id), std::to_string(hp)});
    }
    return s;
}

// Waits until the object is beaten (no hit points left), then puts it and
// the others named to sleep: a vehicle or the boss leaves the fight.
std::string LeaveWhenBeaten(int id, std::initializer_list<int> with)
{
    const std::string l = std::to_string(id);
    std::string s = "beaten" + l + ":\n" + Frames(1) + "push " + l + "\ncall Obj_GetNowHP\npush 0.0\ngreater\njze gone" +
                    l + "\njmp beaten" + l + "\ngone" + l + ":\n";
    s += Call("SleepObject", {l});
    for (int other : with) s += Call("SleepObject", {std::to_string(other)});
    return s;
}

// Attacks the player given (0 player 1, 1 player 2).
std::string FightAttack(std::initializer_list<int> ids, int player)
{
    std::string s;
    for (int id : ids)
        s += Call("Obj_SetAttackTarget", {std::to_string(id), std::to_string(player)}) + Call("Obj_DoAttack", {std::to_string(id), "0"});
    return s;
}

std::vector<ScriptSource> Scripts()
{
    return {
        {"./jp/stage1/startup.bribin",
         "push \"play startup\"\ncall DbgPrint\npop\n"
         "push 0\ncall StageStart\npop\n"
         "push \"stage04\"\ncall StageLoadBank\npop\n"
         "push \"object_Vekko\"\ncall StageLoadBank\npop\n"
         "push \"object_FrameBottle\"\ncall StageLoadBank\npop\n"
         "push \"object_Jeep2\"\ncall StageLoadBank\npop\n"
         "push \"object_Tank\"\ncall StageLoadBank\npop\n"
         "push \"object_Iroquois2\"\ncall StageLoadBank\npop\n"
         "push \"object_HeliMissile\"\ncall StageLoadBank\npop\n"
         "wait:\npush 1\ncall Sleep\npop\ncall StageIsLoadAllBank\njze wait\n"
         // The second location set and its floor are loaded now; the route changes to them.
         "push \"kalvret/play_1_1_2.olvbin\"\ncall StageLoadOlv\npop\n"
         "push \"kalvret/play_1_1_2.olvbin\"\ncall StageInitOlv\npop\n"
         "push \"kalvret/play_1_1_2.rcf\"\ncall StageLoadRcf\npop\n"
         "push \"kalvret/play_1_1_1.olvbin\"\ncall StageLoadOlv\npop\n"
         "push \"kalvret/play_1_1_1.olvbin\"\ncall StageInitOlv\npop\n"
         "push \"kalvret/play_1_1_1.olvbin\"\ncall StageSetOlv\npop\n"
         "push \"kalvret/play_1_1_1.rcf\"\ncall StageLoadRcf\npop\n"
         "push \"kalvret/play_1_1_1.rcf\"\ncall StageSetRcf\npop\n"
         "push \"stage04\"\npush \"bg_ground\"\npush \"\"\npush \"\"\ncall StageLoadBGObject\npop\n"
         "push \"stage04\"\npush \"bg_blocks\"\npush \"\"\npush \"\"\ncall StageLoadBGObject\npop\n"
         "push \"stage04\"\npush \"bg_ground\"\npush 1\ncall StageShowBGObject\npop\n"
         "push \"stage04\"\npush \"bg_blocks\"\npush 1\ncall StageShowBGObject\npop\n"
         "push 1\ncall HoldFireEnable\npop\n"
         // Out of the black the game starts in, over half a second.
         "push 0.0\npush 0.0\npush 0.0\npush 0.0\npush 30\npush 0\npush 0\ncall SetFade\npop\n"
         "push \"play ready\"\ncall DbgPrint\npop\n"},
        {kScriptNames[kWakeFirst], Wake({1, 2}, "AwakeObject")},
        {kScriptNames[kWakeSecond], Wake({3, 4}, "AwakeObject")},
        {kScriptNames[kWakeThird], Wake({5}, "AwakeObject")},
        {kScriptNames[kSleepFirst], Wake({1, 2}, "SleepObject")},
        // The location changes: the second set's floor, then the set (its
        // route starts and this route's scripts end).
        {kScriptNames[kToSecond],
         "push \"play second set\"\ncall DbgPrint\npop\n"
         "push \"" + std::string(kSecondRcf) + "\"\ncall StageSetRcf\npop\n"
         "push \"" + std::string(kSecondOlv) + "\"\ncall StageSetOlv\npop\n"},
        // The stage ends: the players hold fire, the grades are evaluated and the
        // total result shown (the name entry and the game over follow).
        {kFightScriptNames[kFightFinal],
         // The waves' watches of the vehicles and the boss end with the fight.
         Call("Route_KillBriVMTask", {std::to_string(kWave2Task)}) + Call("Route_KillBriVMTask", {std::to_string(kWave3Task)}) +
         Call("Route_KillBriVMTask", {std::to_string(kWave4Task)}) +
         "push \"play final\"\ncall DbgPrint\npop\npush 60\ncall Sleep\npop\n"
         "push 0\ncall HoldFireEnable\npop\ncall StageEnd\npop\n"
         "push 2\ncall TotalResultStart\npop\n"
         "result:\npush 1\ncall Sleep\npop\ncall ResultEnded\njze result\n"
         "push \"play clear\"\ncall DbgPrint\npop\n"},
        // The fights: each wave wakes its objects, lets them wake (two
        // frames), stands them and gives vehicles and the boss their hit points.
        {kFightScriptNames[kFightWave1],
         Wake({kF1Rifle, kF1Grenadier, kF1Rifle2, kF1Box}, "AwakeObject") + Frames(2) +
             Stand({kF1Rifle, kF1Grenadier, kF1Rifle2})},
        {kFightScriptNames[kFightAttack1], FightAttack({kF1Rifle, kF1Grenadier, kF1Rifle2}, 0)},
        {kFightScriptNames[kFightWave2],
         Wake({kF2Rocket, kF2Rocket2, kF2Jeep, kF2Rider}, "AwakeObject") +
             Call("ChildObj_AttachParentObj", {std::to_string(kF2Rider), std::to_string(kF2Jeep), "4"}) + Frames(2) +
             Stand({kF2Rocket, kF2Rocket2}) + Stand({kF2Jeep}, 3) + Stand({kF2Rider}) +
             LeaveWhenBeaten(kF2Jeep, {})},
        {kFightScriptNames[kFightAttack2], FightAttack({kF2Rocket, kF2Rocket2, kF2Rider}, 1)},
        {kFightScriptNames[kFightWave3],
         Wake({kF3Tank, kF3Track, kF3Heli, kF3Gun, kF3Missile}, "AwakeObject") +
             Call("ChildObj_AttachParentObj", {std::to_string(kF3Gun), std::to_string(kF3Heli), "3"}) +
             Call("Obj_TankPlayMaterialAnim", {std::to_string(kF3Track), "0"}) +
             Call("MissileObj_SetScale", {std::to_string(kF3Missile), "200", "0.8", "1.2"}) + Frames(2) +
             Stand({kF3Track, kF3Missile}) + Stand({kF3Tank}, 6) + Stand({kF3Heli}, 4) + Stand({kF3Gun}, 2) +
             Call("Obj_SetMaxHP", {std::to_string(kF3Missile), "1.0"}) +
             Call("VehicleObj_SetFlashEnable", {std::to_string(kF3Gun), "1"}) +
             Call("Obj_SetPathTraceSpeed", {std::to_string(kF3Missile), "0.01"}) +
             LeaveWhenBeaten(kF3Tank, {kF3Track}) + LeaveWhenBeaten(kF3Heli, {kF3Gun})},
        {kFightScriptNames[kFightWave4],
         Wake({kF4Boss}, "AwakeObject") + Frames(2) + Stand({kF4Boss}, 4) + LeaveWhenBeaten(kF4Boss, {})},
        // On its own path: the figure walks at a tenth of a unit a frame.
        {kScriptNames[kWalk], "call GetMyObjID\npush 0.1\ncall Obj_SetPathTraceSpeed\npop\n"},
        {kScriptNames[kWakeSoldiers],
         Wake({kSoldierId, kGrenadierId, kSecondSoldierId, kItemBoxId}, "AwakeObject") + "push \"wave soldiers\"\ncall DbgPrint\npop\n"},
        {kScriptNames[kWakeVehicles], VehicleWave()},
        {kScriptNames[kWakeBoss], Wake({kBossId}, "AwakeObject") + "push \"wave boss\"\ncall DbgPrint\npop\n"},
    };
}

// The platform (stage x0, z0, x1, z1) under the second wave's paths, and its top.
constexpr float kPlatform[4] = {-8, 38, 8, 58};
constexpr float kPlatformTop = 1.0f;

// A figure walking a straight path, slowed by the walk script on its first frame.
OlvObject Walker(int id, int type, float x0, float z0, float x1, float z1, float y = 0)
{
    OlvObject obj;
    obj.id = id;
    obj.type = type;
    OlvPath path;
    path.curves.push_back(OlvStraightCurve(x0, y, z0, x1, y, z1));
    path.labels.push_back(OlvLabel{0, 0});
    path.labels.push_back(OlvLabel{std::hypot(x1 - x0, z1 - z0), 1});   // the walk ends here
    path.timeScripts.push_back(OlvTimeScript{kWalk, 1, uint32_t(100 + id)});
    obj.paths.push_back(path);
    return obj;
}

// An object on a path it does not walk by itself (a vehicle, a rider, a box).
OlvObject Still(int id, int type, float x0, float z0, float x1 = 0, float z1 = 0)
{
    if (x1 == 0 && z1 == 0) x1 = x0, z1 = z0 - 1;
    OlvObject obj;
    obj.id = id;
    obj.type = type;
    OlvPath path;
    path.curves.push_back(OlvStraightCurve(x0, 0, z0, x1, 0, z1));
    path.labels.push_back(OlvLabel{0, 0});
    path.labels.push_back(OlvLabel{std::hypot(x1 - x0, z1 - z0), 1});
    obj.paths.push_back(path);
    return obj;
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
        Walker(kSoldierId, kSoldierType, -12, 92, -12, 88), Walker(kGrenadierId, kGrenadierType, 0, 96, 0, 92),
        Walker(kSecondSoldierId, kSecondSoldierType, 12, 92, 12, 88), Still(kItemBoxId, kItemBoxType, -5, 78),
        Still(kJeepId, kJeepType, -14, 100, -4, 100),     Still(kRider1Id, kRiderType, -14, 100, -14, 99),
        Still(kRider2Id, kRiderType, -14, 100, -14, 99),  Still(kTankId, kTankType, 10, 104, 10, 106),
        Still(kTrackId, kTrackType, 10, 104, 10, 106),    Walker(kBossId, kBossType, 5, 124, 5, 118),
    };
    OlvKey lens = OlvLensKey(50, 1.3333334f, 0.5f, 1000);
    lens.posBias1 = lens.posBias2 = lens.dirBias1 = lens.dirBias2 = 1;
    OlvRoute route = OlvOneCurveRoute(OlvStraightCurve(0, 3, 0, 0, 3, 60), 60, 900, lens);
    route.timeScripts = {{kWakeFirst, 1, 1},        {kWakeSecond, 120, 2},   {kWakeThird, 240, 3},
                         {kWakeSoldiers, 300, 6},   {kSleepFirst, 420, 4},   {kWakeVehicles, 420, 7},
                         {kWakeBoss, 600, 8},       {kToSecond, 840, 5}};
    st.routes.push_back(route);
    return st;
}

// The second set: the objects at their spots (a path of one unit toward
// the camera that they do not walk), the camera holding still over the
// waves at 1, 420, 780 and 1140 and the end at 1500.
OlvStage FightStage()
{
    OlvStage st;
    st.version = "S101";
    st.scripts.assign(std::begin(kFightScriptNames), std::end(kFightScriptNames));
    st.blocks.push_back(OlvBlock{{0, 0, 0}, {0, 0, 0, 1}, 1});
    const auto at = [](int id, int type, FightSpot spot) { return Still(id, type, spot.x, spot.z); };
    st.objects = {
        at(kF1Rifle, kSoldierType, kSpotLeft),     at(kF1Grenadier, kGrenadierType, kSpotMiddle),
        at(kF1Rifle2, kSecondSoldierType, kSpotRight), at(kF1Box, kItemBoxType, kSpotBox),
        at(kF2Rocket, kRocketType, kSpotRocketLeft), at(kF2Rocket2, kRocket2Type, kSpotRocketRight),
        at(kF2Jeep, kJeepType, kSpotJeep),         at(kF2Rider, kRocketRiderType, kSpotJeep),
        Still(kF3Tank, kTankType, 0, 24, 0, 26),   Still(kF3Track, kTrackType, 0, 24, 0, 26),
        Walker(kF3Heli, kHeliType, -7, 24, -6, 24, 7), Walker(kF3Gun, kHeliGunType, -7, 24, -7, 23, 7),
        Walker(kF3Missile, kMissileType, 7, 20, 6, 18, 5), at(kF4Boss, kBossType, kSpotMiddle),
    };
    // Without the walk script: the heli, its gun and the missile stand where
    // the wave puts them (their paths hold them up in the air).
    for (OlvObject& obj : st.objects) obj.paths[0].timeScripts.clear();
    OlvKey lens = OlvLensKey(50, 1.3333334f, 0.5f, 1000);
    lens.posBias1 = lens.posBias2 = lens.dirBias1 = lens.dirBias2 = 1;
    OlvRoute route = OlvOneCurveRoute(OlvStraightCurve(0, 3, 0, 0, 3, 0.5f), 0.5f, 1800, lens);
    route.timeScripts = {{kFightWave1, 1, 1},           {kFightAttack1, 90, 2},  {kFightWave2, 420, kWave2Task},
                         {kFightAttack2, 500, 4},        {kFightWave3, 840, kWave3Task},
                         {kFightWave4, 1320, kWave4Task}, {kFightFinal, 1680, 7}};
    st.routes.push_back(route);
    return st;
}

// The scenery in the scene's coordinates (the stage's z runs along -z): a
// checkered ground ahead of the camera, blocks along both sides.
std::vector<QnSampleBox> Ground()
{
    std::vector<QnSampleBox> tiles;
    constexpr float kTile = 8.0f;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 20; ++j) {
            const float x = -40.0f + kTile * float(i), z = 10.0f - kTile * float(j + 1);
            const Uint32 colour = (i + j) % 2 ? 0xFF3C8C50u : 0xFF285F3Cu;   // two greens
            tiles.push_back({{x, -0.5f, z}, {x + kTile, 0.0f, z + kTile}, colour});
        }
    return tiles;
}

std::vector<QnSampleBox> Blocks()
{
    std::vector<QnSampleBox> blocks;
    for (int k = 0; k < 6; ++k) {
        const float z = -10.0f - 22.0f * float(k), h = 4.0f + 3.0f * float(k % 3);
        blocks.push_back({{-30, 0, z - 10}, {-18, h, z}, k % 2 ? 0xFF4070C8u : 0xFF90A0B0u});   // left: ochre, grey
        blocks.push_back({{18, 0, z - 14}, {28, h + 2, z - 2}, k % 2 ? 0xFF8050A0u : 0xFF6090D0u});   // right
    }
    blocks.push_back({{kPlatform[0], 0, -kPlatform[3]}, {kPlatform[2], kPlatformTop, -kPlatform[1]}, 0xFF507890u});
    return blocks;
}

chunkfile::Bytes ModelChunk(const QnSampleModel& model)
{
    const std::vector<Uint8> bytes = qnMakeModelBinFile(model.obj, nullptr);
    return chunkfile::Bytes(bytes.begin(), bytes.end());
}

// "stage04": a model chunk for each of the bank's rows of the object-name
// list, in their order, so the stage scripts' names find their models; empty
// when a row names a model the writer does not make.
std::string SceneryBank()
{
    const auto ground = qnMakeSampleBoxes(Ground(), true);
    const auto blocks = qnMakeSampleBoxes(Blocks(), true);
    const std::map<std::string, const QnSampleModel*> models = {{"bg_ground", ground.get()}, {"bg_blocks", blocks.get()}};
    chunkfile::List list;
    for (PxSint32 i = 0; i < banknamelistNum; ++i) {
        if (std::strcmp(banknamelist[i].bank, "stage04") != 0) continue;
        const auto model = models.find(banknamelist[i].name);
        if (model == models.end()) {
            fprintf(stderr, "shooter_mkfs: stage04: no model %s\n", banknamelist[i].name);
            return {};
        }
        list.push_back(chunkfile::Chunk("DMDL", ModelChunk(*model->second)));
    }
    const chunkfile::Bytes bytes = chunkfile::Pxca({list});
    return std::string(bytes.begin(), bytes.end());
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
    bool ok = true;
    for (const auto& [name, stage] : {std::pair{"play_1_1_1", Stage()}, std::pair{"play_1_1_2", FightStage()}}) {
        std::vector<uint8_t> names;
        if (!OlvWriteScriptNames(stage.scripts, &names)) return false;
        const std::vector<uint8_t> olv = OlvWriteStage(stage);
        ok = WriteFile(dir / (std::string(name) + ".olvbin"), std::string(olv.begin(), olv.end())) && ok;
        ok = WriteFile(dir / (std::string(name) + ".olvbri"), std::string(names.begin(), names.end())) && ok;
    }
    for (const ScriptSource& s : Scripts()) {
        const BriAsmResult bin = BriAssemble(s.source);
        if (!bin.ok) {
            fprintf(stderr, "shooter_mkfs: play script %s: %s\n", s.name, bin.error.c_str());
            return false;
        }
        ok = WriteFile(dir / s.name, std::string(bin.image.begin(), bin.image.end())) && ok;
    }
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

    const std::string scenery = SceneryBank();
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
