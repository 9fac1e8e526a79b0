// The soldiers' sample stage "kalvret/soldier_1_0_2.olvbin": one soldier of
// every kind of the family and the armed story character, in three rows in
// front of a high camera that looks down on them, over a flat floor
// "kalvret/soldier_1_0_2.rcf". Its start-up script "soldier/startup.bribin"
// sets the stage; the object banks are the power-on ones (stageplay --bank).
// Route scripts wake every figure at frame 1, each walks four units toward
// the camera, then each attacks with its attack type 0 at frame 165 and again
// at 315 (between the lines stageplay prints every 30 frames, so that an
// attack is seen); the last script ends the run at frame 480.
#include "BriAsm.h"
#include "Mkfs.h"
#include "MkfsSoldiers.h"
#include "OlvWriter.h"
#include "RcfWriter.h"

#include <cmath>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum Script { kWake, kAttack, kFinal, kWalk, kScriptCount };
constexpr const char* kScriptNames[kScriptCount] = {"soldier/wake.bribin", "soldier/attack.bribin",
                                                    "soldier/final.bribin", "soldier/walk.bribin"};

// Every figure by its ID, 1 to the number of kinds.
std::string ForEach(const char* call, const char* extra = "")
{
    std::string s;
    for (size_t id = 1; id <= mkfs::SoldierKinds().size(); ++id)
        s += "push " + std::to_string(id) + "\n" + extra + "call " + call + "\npop\n";
    return s;
}

// The figures' places on the stage (x, z), in kind order: rows of four at
// 38, 58 and 80 ahead, spread so that from the camera no figure stands before
// another (the middle row between the others on the screen).
constexpr float kPlaces[][2] = {
    {-17.6f, 38}, {-5.9f, 38}, {5.9f, 38},  {17.6f, 38},  {-16.4f, 58}, {0, 58},
    {16.4f, 58},  {32.9f, 58}, {-27, 80},   {-5.4f, 80},  {16.2f, 80},  {37.8f, 80},
};

OlvStage Stage()
{
    OlvStage st;
    st.version = "S101";
    st.scripts.assign(std::begin(kScriptNames), std::end(kScriptNames));
    st.blocks.push_back(OlvBlock{{0, 0, 0}, {0, 0, 0, 1}, 1});
    const auto& kinds = mkfs::SoldierKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        OlvObject obj;
        obj.id = uint32_t(i + 1);
        obj.type = uint32_t(kinds[i].type);
        const float x = kPlaces[i % std::size(kPlaces)][0], z = kPlaces[i % std::size(kPlaces)][1];
        OlvPath path;   // toward the camera
        path.curves.push_back(OlvStraightCurve(x, 0, z + 4, x, 0, z));
        path.labels.push_back(OlvLabel{0, 0});
        path.labels.push_back(OlvLabel{4, 1});
        path.timeScripts.push_back(OlvTimeScript{kWalk, 1, uint32_t(100 + i)});
        obj.paths.push_back(path);
        st.objects.push_back(obj);
    }
    OlvKey lens = OlvLensKey(50, 1.3333334f, 0.5f, 1000);
    lens.posBias1 = lens.posBias2 = lens.dirBias1 = lens.dirBias2 = 1;
    // Looking 30 degrees down.
    lens.q[0] = 0.25881904f, lens.q[1] = 0, lens.q[2] = 0, lens.q[3] = 0.96592583f;
    OlvRoute route = OlvOneCurveRoute(OlvStraightCurve(0, 36, 0, 0, 36, 6), 6, 600, lens);
    route.timeScripts = {{kWake, 1, 1}, {kAttack, 165, 2}, {kAttack, 315, 3}, {kFinal, 480, 4}};
    st.routes.push_back(route);
    return st;
}

}  // namespace

bool mkfs::WriteSoldierStage(const fs::path& root)
{
    const fs::path dir = root / "kalvret";
    const OlvStage stage = Stage();
    std::vector<uint8_t> names;
    if (!OlvWriteScriptNames(stage.scripts, &names)) return false;
    const std::vector<uint8_t> olv = OlvWriteStage(stage);
    bool ok = WriteFile(dir / "soldier_1_0_2.olvbin", std::string(olv.begin(), olv.end()));
    ok = WriteFile(dir / "soldier_1_0_2.olvbri", std::string(names.begin(), names.end())) && ok;
    const struct {
        const char* name;
        std::string source;
    } scripts[] = {
        {"soldier/startup.bribin",
         "push \"soldier startup\"\ncall DbgPrint\npop\n"
         "push 0\ncall StageStart\npop\n"
         "push \"kalvret/soldier_1_0_2.olvbin\"\ncall StageLoadOlv\npop\n"
         "push \"kalvret/soldier_1_0_2.olvbin\"\ncall StageInitOlv\npop\n"
         "push \"kalvret/soldier_1_0_2.olvbin\"\ncall StageSetOlv\npop\n"
         "push \"kalvret/soldier_1_0_2.rcf\"\ncall StageLoadRcf\npop\n"
         "push \"kalvret/soldier_1_0_2.rcf\"\ncall StageSetRcf\npop\n"
         "push \"soldier ready\"\ncall DbgPrint\npop\n"},
        {kScriptNames[kWake], ForEach("AwakeObject")},
        {kScriptNames[kAttack], ForEach("Obj_DoAttack", "push 0\n")},
        {kScriptNames[kFinal], "push \"soldier final\"\ncall DbgPrint\npop\npush 60\ncall Sleep\npop\n"},
        // On its own path: a walk at a tenth of a unit a frame.
        {kScriptNames[kWalk], "call GetMyObjID\npush 0.1\ncall Obj_SetPathTraceSpeed\npop\n"},
    };
    for (const auto& s : scripts) {
        const BriAsmResult bin = BriAssemble(s.source);
        if (!bin.ok) {
            fprintf(stderr, "shooter_mkfs: soldier script %s: %s\n", s.name, bin.error.c_str());
            return false;
        }
        ok = WriteFile(dir / s.name, std::string(bin.image.begin(), bin.image.end())) && ok;
    }
    RcfFloor floor;
    RcfAddGrid(&floor, 30, 30, 4.0f, -60.0f, -10.0f, 1, [](float, float, void*) { return 0.0f; }, nullptr);
    const std::vector<uint8_t> rcf = RcfWriteFloor(floor);
    return WriteFile(dir / "soldier_1_0_2.rcf", std::string(rcf.begin(), rcf.end())) && ok;
}
