// The soldiers' sample stages, each over a flat floor "kalvret/<name>_1_0_2.rcf"
// in front of a high camera that looks down on its figures, with a start-up
// script "<name>/startup.bribin" that sets the stage; the object banks are the
// power-on ones (stageplay --bank). Route scripts wake every figure at frame
// 1, each walks four units toward the camera, then each attacks with its
// attack type 0 at the stage's attack frames; the last script ends the run.
//   "soldier": one soldier of every kind of the family and the armed story
//     character, in three rows; attacks at frames 165 and 315 (between the
//     lines stageplay prints every 30 frames, so that an attack is seen).
//   "kinds2": the grenadier, the rocket soldiers, the flame soldier and its
//     boss, kind 11 and its two boss forms, in two rows; attacks at 165 and
//     345, the grenadier's 40 frames earlier, so that a grenade and a rocket
//     are in flight together some frames later.
//   "test": three soldiers for the object sandbox, in "kalvret/test_stage.*".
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

struct Place {
    float x, z;
};

struct FigureStage {
    std::string        name;      // the scripts' folder and the files' prefix
    std::vector<int>   types;     // one figure of each, IDs 1 up
    std::vector<Place> places;    // in type order, repeated past the end
    std::vector<uint32_t> attacks;   // route frames
    uint32_t           final;
    std::vector<int>   leaders = {};   // figures (by index) that attack lead frames before the others
    uint32_t           lead = 0;
    std::string        file = {};      // the stage files' base name; empty: "<name>_1_0_2"
};

enum Script { kWake, kAttack, kFinal, kWalk, kLeadAttack, kScriptCount };
constexpr const char* kScriptFiles[kScriptCount] = {"wake.bribin", "attack.bribin", "final.bribin", "walk.bribin",
                                                    "lead.bribin"};

std::string ScriptName(const FigureStage& s, int script) { return s.name + "/" + kScriptFiles[script]; }
std::string StagePath(const FigureStage& s, const char* ext)
{
    return "kalvret/" + (s.file.empty() ? s.name + "_1_0_2" : s.file) + "." + ext;
}

bool Leads(const FigureStage& s, size_t index)
{
    for (int i : s.leaders)
        if (size_t(i) == index) return true;
    return false;
}

// Every figure by its ID (1 up), or those that lead or do not.
enum Which { kAll, kLeaders, kFollowers };
std::string ForEach(const FigureStage& s, const char* call, const char* extra = "", Which which = kAll)
{
    std::string r;
    for (size_t i = 0; i < s.types.size(); ++i) {
        if (which != kAll && Leads(s, i) != (which == kLeaders)) continue;
        r += "push " + std::to_string(i + 1) + "\n" + extra + "call " + call + "\npop\n";
    }
    return r;
}

OlvStage Stage(const FigureStage& s)
{
    OlvStage st;
    st.version = "S101";
    const int scripts = s.leaders.empty() ? kLeadAttack : kScriptCount;
    for (int k = 0; k < scripts; ++k) st.scripts.push_back(ScriptName(s, k));
    st.blocks.push_back(OlvBlock{{0, 0, 0}, {0, 0, 0, 1}, 1});
    for (size_t i = 0; i < s.types.size(); ++i) {
        OlvObject obj;
        obj.id = uint32_t(i + 1);
        obj.type = uint32_t(s.types[i]);
        const Place at = s.places[i % s.places.size()];
        OlvPath path;   // toward the camera
        path.curves.push_back(OlvStraightCurve(at.x, 0, at.z + 4, at.x, 0, at.z));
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
    uint32_t id = 1;
    route.timeScripts = {{kWake, 1, id++}};
    for (uint32_t frame : s.attacks) {
        if (!s.leaders.empty()) route.timeScripts.push_back({kLeadAttack, frame - s.lead, id++});
        route.timeScripts.push_back({kAttack, frame, id++});
    }
    route.timeScripts.push_back({kFinal, s.final, id++});
    st.routes.push_back(route);
    return st;
}

bool WriteFigureStage(const fs::path& root, const FigureStage& s)
{
    const OlvStage stage = Stage(s);
    std::vector<uint8_t> names;
    if (!OlvWriteScriptNames(stage.scripts, &names)) return false;
    const std::vector<uint8_t> olv = OlvWriteStage(stage);
    bool ok = mkfs::WriteFile(root / StagePath(s, "olvbin"), std::string(olv.begin(), olv.end()));
    ok = mkfs::WriteFile(root / StagePath(s, "olvbri"), std::string(names.begin(), names.end())) && ok;
    std::string startup = "push \"" + s.name + " startup\"\ncall DbgPrint\npop\npush 0\ncall StageStart\npop\n";
    for (const char* call : {"StageLoadOlv", "StageInitOlv", "StageSetOlv"})
        startup += "push \"" + StagePath(s, "olvbin") + "\"\ncall " + call + "\npop\n";
    for (const char* call : {"StageLoadRcf", "StageSetRcf"})
        startup += "push \"" + StagePath(s, "rcf") + "\"\ncall " + call + "\npop\n";
    startup += "push \"" + s.name + " ready\"\ncall DbgPrint\npop\n";
    const struct {
        std::string name;
        std::string source;
    } scripts[] = {
        {s.name + "/startup.bribin", startup},
        {ScriptName(s, kWake), ForEach(s, "AwakeObject")},
        {ScriptName(s, kAttack), ForEach(s, "Obj_DoAttack", "push 0\n", kFollowers)},
        {ScriptName(s, kLeadAttack), ForEach(s, "Obj_DoAttack", "push 0\n", kLeaders)},
        {ScriptName(s, kFinal), "push \"" + s.name + " final\"\ncall DbgPrint\npop\npush 60\ncall Sleep\npop\n"},
        // On its own path: a walk at a tenth of a unit a frame.
        {ScriptName(s, kWalk), "call GetMyObjID\npush 0.1\ncall Obj_SetPathTraceSpeed\npop\n"},
    };
    for (const auto& script : scripts) {
        if (script.source.empty()) continue;   // no leaders
        const BriAsmResult bin = BriAssemble(script.source);
        if (!bin.ok) {
            fprintf(stderr, "shooter_mkfs: %s script %s: %s\n", s.name.c_str(), script.name.c_str(),
                    bin.error.c_str());
            return false;
        }
        ok = mkfs::WriteFile(root / "kalvret" / script.name, std::string(bin.image.begin(), bin.image.end())) && ok;
    }
    RcfFloor floor;
    RcfAddGrid(&floor, 30, 30, 4.0f, -60.0f, -10.0f, 1, [](float, float, void*) { return 0.0f; }, nullptr);
    const std::vector<uint8_t> rcf = RcfWriteFloor(floor);
    return mkfs::WriteFile(root / StagePath(s, "rcf"), std::string(rcf.begin(), rcf.end())) && ok;
}

}  // namespace

bool mkfs::WriteSoldierStage(const fs::path& root)
{
    FigureStage soldiers{"soldier", {}, {}, {165, 315}, 480};
    for (const SoldierKind& kind : SoldierKinds()) soldiers.types.push_back(kind.type);
    // Rows of four at 38, 58 and 80 ahead, spread so that from the camera no
    // figure stands before another (the middle row between the others on the
    // screen).
    soldiers.places = {{-17.6f, 38}, {-5.9f, 38}, {5.9f, 38},  {17.6f, 38},  {-16.4f, 58}, {0, 58},
                       {16.4f, 58},  {32.9f, 58}, {-27, 80},   {-5.4f, 80},  {16.2f, 80},  {37.8f, 80}};
    // Kinds 04, 07, 12, 09 and its boss, 11 and its stage-one and stage-three bosses.
    // The grenadier throws 40 frames before the others attack: its grenade
    // leaves the hand just after the rockets, both in flight over frame 200.
    FigureStage kinds2{"kinds2", {3, 6, 11, 8, 67, 10, 81, 129}, {}, {165, 345}, 480, {0}, 40};
    kinds2.places = {{-17.6f, 38}, {-5.9f, 38}, {5.9f, 38}, {17.6f, 38},
                     {-22.0f, 58}, {-7.3f, 58}, {7.3f, 58}, {22.0f, 58}};
    // The object sandbox's stage "kalvret/test_stage.olvbin": three soldiers
    // in a row that wake at frame 1, walk and attack once at frame 165.
    FigureStage test{"test", {1, 5, 7}, {{-8.0f, 40}, {0, 40}, {8.0f, 40}}, {165}, 300};
    test.file = "test_stage";
    return WriteFigureStage(root, soldiers) && WriteFigureStage(root, kinds2) && WriteFigureStage(root, test);
}
