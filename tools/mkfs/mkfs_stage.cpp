// The sample stage: "kalvret/sample_1_0_1.olvbin" with its script-name list,
// its compiled scripts under "kalvret/sample/" and its floor collision
// "kalvret/sample_1_0_1.rcf". Two routes share their first 60 units; a time
// script changes over to route 1 at frame 201. olvplay plays it.
#include "BriAsm.h"
#include "Mkfs.h"
#include "OlvWriter.h"
#include "RcfWriter.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace {

// Route 0 bends right after 60 units, route 1 left; both look ahead.
constexpr const char* kStage = R"(
version S101
script sample/intro.bribin
script sample/pitch.bribin
script sample/change.bribin
script sample/branch.bribin
script sample/final.bribin
script sample/obj_pos.bribin
script sample/obj_time.bribin
script sample/never.bribin

block 0 0 0 0 0 0 1 1
block 10 0 50 0 0.7071068 0 0.7071068 2

object 1 10
path
curve -5 0 30  -5 0 36.666667  -5 0 43.333333  -5 0 50
curve -5 0 50  -1.666667 0 53.333333  1.666667 0 56.666667  5 0 60
label 0 0
label 20 1
label 34.142136 2
posscript 10 0.5 5 10
timescript 6 30 11

object 2 20
path
curve 5 0 20  5 0 25  5 0 30  5 0 35
label 0 0
label 15 1

route
curve 0 3 0  0 3 20  0 3 40  0 3 60
curve 0 3 60  6.666667 3 73.333333  13.333333 3 86.666667  20 3 100
key 0   0   0   45 1.3333333 0.1 1000  0 0 0 1                     1 1 1 1  0
key 300 60  1   40 1.3333333 0.1 1000  0 0.2588190 0 0.9659258     0 0 1 1  1
key 600 100 2   40 1.3333333 0.1 1000  0 0.2588190 0 0.9659258     1 1 1 1  0
timescript 0 1 1
timescript 1 120 2
timescript 2 200 3
timescript 7 250 4

route
curve 0 3 0  0 3 20  0 3 40  0 3 60
curve 0 3 60  -6.666667 3 73.333333  -13.333333 3 86.666667  -20 3 100
key 0   0   0   45 1.3333333 0.1 1000  0 0 0 1                     1 1 1 1  0
key 300 60  1   40 1.3333333 0.1 1000  0 -0.2588190 0 0.9659258    0 0 1 1  0
key 600 100 2   40 1.3333333 0.1 1000  0 -0.2588190 0 0.9659258    1 1 1 1  0
timescript 7 150 5
timescript 3 201 6
timescript 4 480 7
)";

// One script to assemble: name is the bare file name without folder or extension, source the
// assembler text.
struct Script {
    const char* name;
    const char* source;
};

// The names must match the script lines in kStage, since the stage finds a script by its path; the
// order here does not matter to it. The script "change" pushes 1 and so asks for route 1. It is
// set for frame 200 of route 0, while "never" sits at 250 there and at 150 on route 1, so the run
// passes neither and its text should not appear.
constexpr Script kScripts[] = {
    {"intro", "push \"sample intro\"\ncall DbgPrint\npop\npush 20\ncall Sleep\npop\n"
              "push 2.0\npush 1.0\npush 0.0\npush 0.0\npush 5.0\npush 10.0\npush 0\ncall StartShakeYaw\npop\n"},
    {"pitch", "push 3.0\npush 1.0\npush 0.5\npush 0.2\npush 8.0\npush 40.0\npush 1\ncall StartShakePitch\npop\n"},
    {"change", "push 1\ncall ChangeRoute\npop\n"},
    {"branch", "push \"sample branch\"\ncall DbgPrint\npop\npush 30\ncall Sleep\npop\n"},
    {"final", "push \"sample final\"\ncall DbgPrint\npop\npush 60\ncall Sleep\npop\n"},
    {"obj_pos", "push \"object passed 10\"\ncall DbgPrint\npop\n"},
    {"obj_time", "push \"object frame 30\"\ncall DbgPrint\npop\n"},
    {"never", "push \"never started\"\ncall DbgPrint\npop\n"},
};

// A gentle slope up along z.
float Slope(float, float z, void*) { return z * 0.01f; }

}  // namespace

// Parses the stage text, writes the stage and its name list, then assembles each script and builds
// the floor. A parse or assembly error ends the run at once with false, and files written before
// it stay on disk; a failed write only clears ok and the remaining files are still tried.
bool mkfs::WriteSampleStage(const fs::path& root)
{
    const fs::path dir = root / "kalvret";
    const OlvParseResult stage = OlvParse(kStage);
    if (!stage.ok) {
        fprintf(stderr, "shooter_mkfs: sample stage: %s\n", stage.error.c_str());
        return false;
    }
    std::vector<uint8_t> names;
    OlvWriteScriptNames(stage.stage.scripts, &names);
    const std::vector<uint8_t> olv = OlvWriteStage(stage.stage);
    bool ok = WriteFile(dir / "sample_1_0_1.olvbin", std::string(olv.begin(), olv.end()));
    ok = WriteFile(dir / "sample_1_0_1.olvbri", std::string(names.begin(), names.end())) && ok;
    for (const Script& s : kScripts) {
        const BriAsmResult bin = BriAssemble(s.source);
        if (!bin.ok) {
            fprintf(stderr, "shooter_mkfs: sample script %s: %s\n", s.name, bin.error.c_str());
            return false;
        }
        // The path has to come out as kStage lists it, under "kalvret": "intro" becomes
        // "sample/intro.bribin".
        ok = WriteFile(dir / "sample" / (std::string(s.name) + ".bribin"), std::string(bin.image.begin(), bin.image.end())) && ok;
    }
    RcfFloor floor;
    // 40 cells of 4 units from -80 and -20 cover x -80 to 80 and z -20 to 140, which holds both
    // routes. Slope makes the height run from -0.2 at the near edge to 1.4 at the far one.
    RcfAddGrid(&floor, 40, 40, 4.0f, -80.0f, -20.0f, 1, Slope, nullptr);
    // A raised platform under object 2's path, attribute 3.
    floor.tris.push_back(RcfTriangle{{3, 2, 24, 3, 2, 36, 7, 2, 24}, 3});
    // The second half of the rectangle x 3 to 7, z 24 to 36, sharing the diagonal with the first
    // and wound the same way, so both face up. At height 2 it stands about 1.7 above the slope,
    // which is 0.3 at z 30.
    floor.tris.push_back(RcfTriangle{{7, 2, 24, 3, 2, 36, 7, 2, 36}, 3});
    // A wall along the whole left edge of the grid; its last vector points along +x, in over the
    // floor.
    floor.walls.push_back(RcfWall{{-80, 0, -20}, {-80, 0, 140}, {1, 0, 0}});
    const std::vector<uint8_t> rcf = RcfWriteFloor(floor);
    ok = WriteFile(dir / "sample_1_0_1.rcf", std::string(rcf.begin(), rcf.end())) && ok;
    return ok;
}
