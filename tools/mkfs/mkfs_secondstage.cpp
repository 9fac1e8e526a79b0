// The second stage of the sample game, shorter than the first: the depot.
// "kalvret/play_2_1_1.olvbin" (area 211) with its script-name list, floor
// "kalvret/play_2_1_1.rcf" and scripts under "kalvret/jp/stage2/", its
// scenery bank "stage02" (the sand "bg_sand", the crates and the shed
// "bg_crates") and its lighting "lighting/1_00.lit".
//
// It is played after the first: the first stage's last script shows the
// stage result, then runs SecondStageEntry, which fades out, loads this
// stage's banks and set and changes to it. Its start-up script
// "./jp/stage2/startup.bribin" does the same loading, so that a developer
// (the stage selection) or a run option ("startUpBri") starts a game here.
// Its first route script removes what the first stage left (its sets,
// floors, scenery and the banks this stage does not use), frees the attack
// tokens its enemies may have held, starts stage 1
// (the number the first stage's end left in the shared variable), enters
// the players' gauges and fades in.
//
// The camera rides 40 units over 600 frames and holds: two riflemen at 60,
// a grenadier, a rifleman and an item box at 600, a jeep carrying a rocket
// rider at 1200, the helicopter with its mounted gun and two soldiers at
// 1800 (the stage's boss), the end at 2640 with the total result.
#include "LitWriter.h"
#include "Mkfs.h"
#include "MkfsStageScript.h"
#include "OlvWriter.h"
#include "RcfWriter.h"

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

constexpr const char* kOlv = "kalvret/play_2_1_1.olvbin";
constexpr const char* kRcf = "kalvret/play_2_1_1.rcf";
constexpr int kArea = 211;
// What the first stage loads and this one does not use, freed when it begins.
constexpr const char* kFirstStageOlvs[] = {"kalvret/play_1_1_1.olvbin", "kalvret/play_1_1_2.olvbin"};
constexpr const char* kFirstStageRcfs[] = {"kalvret/play_1_1_1.rcf", "kalvret/play_1_1_2.rcf"};
constexpr const char* kFirstStageScenery[] = {"bg_ground", "bg_blocks"};
constexpr const char* kUnusedBanks[] = {"stage04", "object_Vekko", "object_FrameBottle", "object_Tank",
                                        "object_HeliMissile"};
constexpr const char* kBanks[] = {"stage02", "object_Iroquois2", "object_Jeep2"};

constexpr int kRifleType = 0, kRifle2Type = 1, kGrenadierType = 3, kRifle5Type = 5, kRifle7Type = 7,
              kRocket2Type = 11, kRocketRiderType = 26, kJeepType = 60, kHeliType = 63, kHeliGunType = 84,
              kItemBoxType = 200;
enum Id { kRifleLeft = 1, kRifleRight, kGrenadier, kRifleFar, kItemBox, kJeep, kRider, kHeli, kHeliGun, kRocket,
          kRifleGuard };

enum Script { kBegin, kWalk, kAttack, kWave1, kWave2, kWave3, kWave4, kFinal, kScriptCount };
constexpr const char* kScriptNames[kScriptCount] = {
    "./jp/stage2/begin.bribin", "./jp/stage2/walk.bribin",  "./jp/stage2/attack.bribin",
    "./jp/stage2/wave1.bribin", "./jp/stage2/wave2.bribin", "./jp/stage2/wave3.bribin",
    "./jp/stage2/wave4.bribin", "./jp/stage2/final.bribin"};
constexpr int kWave3Task = 4, kWave4Task = 5;
constexpr uint32_t kRideFrames = 600, kEndFrame = 2640;
constexpr float kRide = 40;
constexpr uint32_t kAttackFrom = 90;

// The banks, the set with its objects asleep, the floor and the scenery shown.
std::string Load()
{
    std::string s;
    for (const char* bank : kBanks) s += Call("StageLoadBank", {Text(bank)});
    s += "banks:\n" + Frames(1) + "call StageIsLoadAllBank\njze banks\n";
    s += Call("StageLoadOlv", {Text(kOlv)}) + Call("StageInitOlv", {Text(kOlv)}) + Call("StageLoadRcf", {Text(kRcf)}) +
         Call("StageSetRcf", {Text(kRcf)});
    for (const char* obj : {"bg_sand", "bg_crates"})
        s += Call("StageLoadBGObject", {Text("stage02"), Text(obj), Text(""), Text("")}) +
             Call("StageShowBGObject", {Text("stage02"), Text(obj), "1"});
    return s;
}

std::string Begin()
{
    std::string s;
    for (const char* olv : kFirstStageOlvs) s += Call("StageRemoveOlv", {Text(olv)});
    for (const char* rcf : kFirstStageRcfs) s += Call("StageRemoveRcf", {Text(rcf)});
    for (const char* obj : kFirstStageScenery)
        s += Call("StageRemoveBGObject", {Text("stage04"), Text(obj), Text(""), Text("")});
    // Only a bank the first stage loaded is freed (a game may start here).
    int n = 0;
    for (const char* bank : kUnusedBanks) {
        const std::string kept = "kept" + std::to_string(n++);
        s += "push " + Text(bank) + "\ncall StageIsLoadBank\njze " + kept + "\n" + Call("StageRemoveBank", {Text(bank)}) +
             kept + ":\n";
    }
    s += stagescript::FreeAttackTokens();   // the first stage's enemies are gone
    s += "push " + std::to_string(stagescript::kNextStageVar) + "\npush global\ncall StageStart\npop\n";
    s += stagescript::ForPlayersInPlay("EntryPlayerGauge") + Call("HoldFireEnable", {"1"});
    return s + Call("SetFade", {"0.0", "0.0", "0.0", "0.0", "30", "0", "0"});
}

// The end: whoever still stands leaves, the players hold their fire, the
// stage and the game are graded and the total result shown (the name
// entry and the game over follow).
std::string Final()
{
    std::string s = Call("Route_KillBriVMTask", {std::to_string(kWave3Task)}) +
                    Call("Route_KillBriVMTask", {std::to_string(kWave4Task)}) + Frames(60);
    s += Each({kRifleLeft, kRifleRight, kGrenadier, kRifleFar, kJeep, kRider, kHeli, kHeliGun, kRocket, kRifleGuard},
              "SleepObject");
    s += Call("HoldFireEnable", {"0"}) + Call("StageEnd") + stagescript::ForPlayersInPlay("TotalResultStart");
    return s + "result:\n" + Frames(1) + "call ResultEnded\njze result\n";
}

struct ScriptSource {
    const char* name;
    std::string source;
};

std::vector<ScriptSource> Scripts()
{
    const std::string heli = std::to_string(kHeli), jeep = std::to_string(kJeep);
    return {
        {"./jp/stage2/startup.bribin",
         stagescript::SetGlobal(stagescript::kNextStageVar, "push 1\n") + Load() + Call("StageSetOlv", {Text(kOlv)})},
        {kScriptNames[kBegin], Begin()},
        {kScriptNames[kWalk], "call GetMyObjID\npush 0.1\ncall Obj_SetPathTraceSpeed\npop\n"},
        {kScriptNames[kAttack], stagescript::SoldierAttacks()},
        {kScriptNames[kWave1], Each({kRifleLeft, kRifleRight}, "AwakeObject")},
        {kScriptNames[kWave2], Each({kGrenadier, kRifleFar, kItemBox}, "AwakeObject")},
        // The jeep rolls in from the left with its rider and stops in front of the shed.
        {kScriptNames[kWave3], Each({kJeep, kRider}, "AwakeObject") +
                                   Call("ChildObj_AttachParentObj", {std::to_string(kRider), jeep, "4"}) + Frames(2) +
                                   Call("Obj_SetPathTraceSpeed", {jeep, "0.05"}) + Call("Obj_SetMaxHP", {jeep, "3.0"}) +
                                   Stand({kRider}) + LeaveWhenBeaten(kJeep, {kRider})},
        // The boss: the helicopter hangs over the yard with its gun, two soldiers below.
        {kScriptNames[kWave4], Call("BossStart") + Each({kHeli, kHeliGun, kRocket, kRifleGuard}, "AwakeObject") +
                                   Call("ChildObj_AttachParentObj", {std::to_string(kHeliGun), heli, "3"}) +
                                   Frames(2) + Stand({kHeli}, 6) + Stand({kHeliGun}, 2) +
                                   Call("VehicleObj_SetFlashEnable", {std::to_string(kHeliGun), "1"}) +
                                   LeaveWhenBeaten(kHeli, {kHeliGun}) + Call("BossEnd", {"1"})},
        {kScriptNames[kFinal], Final()},
    };
}

OlvObject Path(int id, int type, float x0, float y, float z0, float x1, float z1)
{
    return stagescript::StraightPathObject(id, type, x0, y, z0, x1, z1);
}

// A soldier walking in that attacks from 90 frames after it wakes.
OlvObject Soldier(int id, int type, float x0, float z0, float x1, float z1)
{
    OlvObject obj = Path(id, type, x0, 0, z0, x1, z1);
    obj.paths[0].timeScripts = {OlvTimeScript{kWalk, 1, uint32_t(100 + id)},
                                OlvTimeScript{kAttack, kAttackFrom, uint32_t(300 + id)}};
    return obj;
}

OlvStage Stage()
{
    OlvStage st;
    st.version = "S101";
    st.scripts.assign(std::begin(kScriptNames), std::end(kScriptNames));
    st.blocks.push_back(OlvBlock{{0, 0, 0}, {0, 0, 0, 1}, 1});
    OlvObject rider = Path(kRider, kRocketRiderType, -16, 0, 84, -16, 83);
    rider.paths[0].timeScripts = {OlvTimeScript{kAttack, kAttackFrom, 300 + kRider}};
    st.objects = {
        Soldier(kRifleLeft, kRifleType, -10, 80, -10, 74),   Soldier(kRifleRight, kRifle5Type, 10, 80, 10, 74),
        Soldier(kGrenadier, kGrenadierType, 0, 88, 0, 84),   Soldier(kRifleFar, kRifle7Type, -15, 78, -15, 72),
        Path(kItemBox, kItemBoxType, 5, 0, 60, 5, 59),       Path(kJeep, kJeepType, -16, 0, 84, 4, 84),
        rider,                                               Path(kHeli, kHeliType, 6, 9, 86, 7, 86),
        Path(kHeliGun, kHeliGunType, 6, 9, 86, 6, 85),       Soldier(kRocket, kRocket2Type, -12, 90, -12, 86),
        Soldier(kRifleGuard, kRifle2Type, 14, 88, 14, 82),
    };
    OlvRoute route;
    route.curves.push_back(OlvStraightCurve(0, 3, 0, 0, 3, kRide));
    route.keys = {LensKey(0, 0, kRide), LensKey(kRideFrames, kRide, kRide), LensKey(kEndFrame + 120, kRide, kRide)};
    route.timeScripts = {{kBegin, 1, 1},    {kWave1, 60, 2},   {kWave2, 600, 3},
                         {kWave3, 1200, kWave3Task}, {kWave4, 1800, kWave4Task}, {kFinal, kEndFrame, 6}};
    st.routes.push_back(route);
    return st;
}

// The scenery in the scene's coordinates (the stage's z runs along -z): a
// sand yard in two shades, crates in stacks on both sides and a shed at its end.
std::vector<QnSampleBox> Sand() { return stagescript::Checkered(8, 14, 10, -40, 0xFF5AA0D2u, 0xFF4688B4u); }

std::vector<QnSampleBox> Crates()
{
    std::vector<QnSampleBox> boxes;
    for (int k = 0; k < 8; ++k) {
        const float z = -8.0f - 16.0f * float(k), h = 3.0f + 2.0f * float(k % 2);
        boxes.push_back({{-26, 0, z - 6}, {-20, h, z}, 0xFF2860A0u});        // brown crates on the left
        boxes.push_back({{20, 0, z - 8}, {27, h + 1, z - 2}, 0xFF3070B0u});   // and on the right
    }
    boxes.push_back({{-24, 0, -116}, {24, 14, -104}, 0xFF706050u});           // the shed, slate blue
    boxes.push_back({{-6, 0, -104.5f}, {6, 9, -104}, 0xFF303030u});           // its door
    return boxes;
}

}  // namespace

std::string mkfs::SecondStageEntry()
{
    std::string s = Call("SetFade", {"0.0", "0.0", "0.0", "1.0", "30", "0", "0"}) + Frames(30) + Load();
    for (const char* obj : kFirstStageScenery) s += Call("StageShowBGObject", {Text("stage04"), Text(obj), "0"});
    return s + Call("StageSetOlv", {Text(kOlv)});
}

bool mkfs::WriteSecondStage(const fs::path& root)
{
    bool ok = stagescript::WriteStageFile(root, "play_2_1_1", Stage());
    for (const ScriptSource& s : Scripts()) ok = stagescript::WriteScript(root, s.name, s.source) && ok;
    RcfFloor floor;
    RcfAddGrid(&floor, 20, 35, 4.0f, -40.0f, -20.0f, 1, [](float, float, void*) { return 0.0f; }, nullptr);
    const std::vector<uint8_t> rcf = RcfWriteFloor(floor);
    ok = WriteFile(root / kRcf, std::string(rcf.begin(), rcf.end())) && ok;
    const std::string scenery = stagescript::SceneryBank("stage02", {{"bg_sand", Sand()}, {"bg_crates", Crates()}});
    ok = !scenery.empty() && WriteFile(root / "bank" / "stage02.bnk", scenery) && ok;
    const std::vector<uint8_t> day = litwrite::DayScene(kArea, 0, 0).Bytes();
    return WriteFile(root / "lighting" / "1_00.lit", std::string(day.begin(), day.end())) && ok;
}
