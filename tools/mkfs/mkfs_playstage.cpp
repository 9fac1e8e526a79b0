// The sample play stage that the stage host runs (stageplay, the game mode):
// "kalvret/play_1_1_1.olvbin" with its script-name list and scripts under
// "kalvret/play/", the start-up script "kalvret/play/startup.bribin", the
// flat floor "kalvret/play_1_1_1.rcf", the stage banks it loads ("stage04":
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
// riders beside the tank at 420 and the flame boss at 600; the stage ends
// at 840.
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

// Script-name list of the stage, in index order.
enum Script { kWakeFirst, kWakeSecond, kWakeThird, kSleepFirst, kFinal, kWalk, kWakeSoldiers, kWakeVehicles,
              kWakeBoss, kScriptCount };
constexpr const char* kScriptNames[kScriptCount] = {
    "play/wake_first.bribin", "play/wake_second.bribin",   "play/wake_third.bribin",
    "play/sleep_first.bribin", "play/final.bribin",        "play/walk.bribin",
    "play/wake_soldiers.bribin", "play/wake_vehicles.bribin", "play/wake_boss.bribin"};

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

std::vector<ScriptSource> Scripts()
{
    return {
        {"play/startup.bribin",
         "push \"play startup\"\ncall DbgPrint\npop\n"
         "push 0\ncall StageStart\npop\n"
         "push \"stage04\"\ncall StageLoadBank\npop\n"
         "push \"object_Vekko\"\ncall StageLoadBank\npop\n"
         "push \"object_FrameBottle\"\ncall StageLoadBank\npop\n"
         "push \"object_Jeep2\"\ncall StageLoadBank\npop\n"
         "push \"object_Tank\"\ncall StageLoadBank\npop\n"
         "wait:\npush 1\ncall Sleep\npop\ncall StageIsLoadAllBank\njze wait\n"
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
        // The stage ends: the players hold fire, the grades are evaluated and the
        // total result shown (the name entry and the game over follow).
        {kScriptNames[kFinal],
         "push \"play final\"\ncall DbgPrint\npop\npush 60\ncall Sleep\npop\n"
         "push 0\ncall HoldFireEnable\npop\ncall StageEnd\npop\n"
         "push 2\ncall TotalResultStart\npop\n"
         "result:\npush 1\ncall Sleep\npop\ncall ResultEnded\njze result\n"
         "push \"play clear\"\ncall DbgPrint\npop\n"},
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
                         {kWakeBoss, 600, 8},       {kFinal, 840, 5}};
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

// "stage04": model chunks in the order of the bank's name rows.
std::string SceneryBank()
{
    const auto ground = qnMakeSampleBoxes(Ground(), true);
    const auto blocks = qnMakeSampleBoxes(Blocks(), true);
    const chunkfile::Bytes bytes = chunkfile::Pxca(
        {{chunkfile::Chunk("DMDL", ModelChunk(*ground)), chunkfile::Chunk("DMDL", ModelChunk(*blocks))}});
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
    const OlvStage stage = Stage();
    std::vector<uint8_t> names;
    if (!OlvWriteScriptNames(stage.scripts, &names)) return false;
    const std::vector<uint8_t> olv = OlvWriteStage(stage);
    bool ok = WriteFile(dir / "play_1_1_1.olvbin", std::string(olv.begin(), olv.end()));
    ok = WriteFile(dir / "play_1_1_1.olvbri", std::string(names.begin(), names.end())) && ok;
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

    const AdtParseResult adt = AdtParse(kFigureActions);
    if (!adt.ok) {
        fprintf(stderr, "shooter_mkfs: figure action table: %s\n", adt.error.c_str());
        return false;
    }
    const std::vector<uint8_t> adtBytes = AdtWriteTable(adt.table);
    ok = WriteFile(dir / "object/m0530_vko_no.adt", std::string(adtBytes.begin(), adtBytes.end())) && ok;

    ok = WriteFile(root / BankFile("stage04"), SceneryBank()) && ok;
    const std::string figure = ModelBank();
    ok = WriteFile(root / BankFile("object_Vekko"), figure) && ok;
    ok = WriteFile(root / BankFile("object_FrameBottle"), figure) && ok;

    // The stage's lighting scenes (stage 0, area 111): day from the first
    // route frame, dusk reached over 90 frames from route frame 240.
    const std::vector<uint8_t> day = litwrite::DayScene(kPlayArea, 0, 0).Bytes();
    const std::vector<uint8_t> dusk = litwrite::DuskScene(kPlayArea, kDuskFrame, 90).Bytes();
    ok = WriteFile(root / "lighting" / "0_00.lit", std::string(day.begin(), day.end())) && ok;
    ok = WriteFile(root / "lighting" / "0_01.lit", std::string(dusk.begin(), dusk.end())) && ok;
    return ok;
}
