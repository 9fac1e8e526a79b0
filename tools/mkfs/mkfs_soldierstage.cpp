// The soldiers' sample stage "kalvret/soldier_1_0_2.olvbin": one soldier of
// every kind of the family and the armed story character, in three staggered
// rows in front of a high camera that looks down on them, over a flat floor
// "kalvret/soldier_1_0_2.rcf". Its start-up script "soldier/startup.bribin"
// sets the stage; the object banks are the power-on ones (stageplay --bank).
// Route scripts wake every figure at frame 1, each walks four units toward
// the camera, then each attacks with its attack type 0 at frame 150 and again
// at 300; the last script ends the run at frame 480.
#include "BriAsm.h"
#include "Mkfs.h"
#include "MkfsSoldiers.h"
#include "OlvWriter.h"
#include "RcfWriter.h"

#include <cmath>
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

// The figures' places on the stage (x, z), in kind order: three rows of four,
// each row shifted so that no figure stands behind another.
void Place(size_t i, float* x, float* z)
{
    const int row = int(i / 4), col = int(i % 4);
    *x = -21.0f + 14.0f * float(col) + 4.5f * float(row);
    *z = 40.0f + 16.0f * float(row);
}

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
        float x = 0, z = 0;
        Place(i, &x, &z);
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
    route.timeScripts = {{kWake, 1, 1}, {kAttack, 150, 2}, {kAttack, 300, 3}, {kFinal, 480, 4}};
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
