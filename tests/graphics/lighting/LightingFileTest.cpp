// Lighting files: reading what the writer tool writes, the reader's rules
// and its refusal of bad input, writing a record and reading it back,
// applying a scene to the managers, capturing it and re-applying it equal,
// saving and overwriting files, and the lighting scene task's loading and
// route matching.
#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "KalvretNativeData.h"
#include "LightSettingFile.h"
#include "LightingFile.h"
#include "LightingFixture.h"
#include "LightingScript.h"
#include "LitWriter.h"
#include "MeshMgr.h"
#include "ShaderParam.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using litwrite::LitFile;
namespace Res = Kalvret::NativeData::Resource;

// What one read of a lighting text yields: the record, a flag for each group and the blend frames
// that LoadLightingFile returned. The members start at zero, so anything else in them was put
// there by the reader.
struct Parsed {
    LightingParam p{};
    unsigned mask[LIGHTING_MASK_MAX] = {};
    int lerp = 0;
};

// Runs the reader on a text held in memory. A lerp of -1 asks for the file's own "Lerp" value,
// while 0 overrides it: a file with Lerp 12 read with 0 gives 0.
std::unique_ptr<Parsed> Parse(const std::string& text, int lerp = -1)
{
    auto r = std::make_unique<Parsed>();
    // The text goes in as a C string, so reading stops at the first NUL whatever the length of the
    // std::string.
    r->lerp = LoadLightingFile(text.c_str(), lerp, r->mask, &r->p);
    return r;
}

// Lists the set groups by index, always ascending. Expected lists must therefore follow the order
// of the LIT_ constants, not the order of the chunks in the text.
std::vector<int> Flags(const Parsed& r)
{
    std::vector<int> on;
    for (int i = 0; i < LIGHTING_MASK_MAX; ++i)
        if (r.mask[i]) on.push_back(i);
    return on;
}

}  // namespace

// One text holds every group, and the flags are compared with the full range up to
// LIGHTING_MASK_MAX. A new group constant makes this test fail until its chunk is added here.
TEST(LightingFileRead, ReadsEveryGroupTheWriterWrites)
{
    LitFile f;
    f.Lerp(30).Location(111, 2, 45);
    f.Floats("OffsetFactor", {3.5f}).Floats("OffsetUnits", {1.25f});
    // The nine values are Top, Bottom, Left, Right, Back, Front, DebugDisp, Size and Offset, with
    // Back before Front. The one true stands at the seventh, DebugDisp, which is an integer; the
    // last, 120, is the Offset checked below.
    f.Values("ShadowBoundingBox", {2, -2, -3, 3, -4, 4, 1, 80, 120}, {false, false, false, false, false, false, true});
    f.Floats("ShadowNear", {2}).Floats("ShadowFar", {500}).Ints("ShadowFov", {60});
    f.Floats("ShadowPosition", {1, 2, 3}).Floats("ShadowRotation", {12, -7}).Ints("ShadowKind", {1});
    f.Ints("ShadowClipMode", {2}).Floats("CircleShadow", {0.6f}).Ints("SelfShadow ON/OFF", {1, 0, 0, 1});
    f.Floats("SelfShadow Color", {0.2f, 0.3f, 0.4f}).Floats("Bloom", {0.7f, 6, 1.5f});
    f.Floats("Bright", {1.1f}).Floats("Contrast", {1.2f}).Floats("Saturation", {0.8f});
    f.Floats("ColorFilter", {0.5f, 0.5f, 0.6f});
    f.Values("Fog", {1, 0.5f, 0.6f, 0.7f, 10, 200, 0, 1}, {true});
    f.Values("Add Fog", {1, 1, 0, 100, 200, 0, 0.5f, 1, 1, 1, 1}, {true, true});
    f.Floats("Chara Ambient", {0.1f, 0.2f, 0.3f});
    // Each pair is a slot and its switch: slot 0 is turned on and slot 3 off.
    f.Switches("Chara Light Sw", {{0, 1}, {3, 0}});
    // A light record has 14 values: id, enable, type, three for colour, three for direction, three
    // for position, then near and far. Type 2 is a parallel light and type 4 a point light. The
    // two records here thus set both the parallel and the point flag of the characters.
    f.Lights("Chara Light Param", {{0, 1, 2, 1, 0.5f, 0.25f, 0, -1, 0, 0, 0, 0, 10, 20},
                                   {3, 1, 4, 0.2f, 0.2f, 0.9f, 0, 0, 0, 5, 6, 7, 11, 22}});
    f.Floats("Bg Ambient", {0.4f, 0.5f, 0.6f});
    f.Switches("Bg Light", {{1, 1}});
    // Record 2 is disabled, yet its type 4 must still set the point flag, because the flag list
    // below expects every group.
    f.Lights("Bg Light Param", {{1, 1, 2, 0.9f, 0.8f, 0.7f, 1, 0, 0, 0, 0, 0, 10, 20},
                                {2, 0, 4, 0.9f, 0.8f, 0.7f, 0, 0, 0, 1, 1, 1, 10, 20}});
    // Two colours of three values each, then the exponent, which lands in pow2.
    f.Floats("Light Uniform", {0.1f, 0.2f, 0.3f, 0.9f, 0.8f, 0.7f, 3});
    f.Ints("Light Scattering Type", {1, 2}).Ints("Light Scattering Time", {6, 21, 18, 30});
    f.Floats("Light Scattering Param", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    const auto r = Parse(f.Text());
    // The blend comes back twice, as the return value and inside the record, and both must agree.
    EXPECT_EQ(r->lerp, 30);
    EXPECT_EQ(r->p.Lerp, 30);
    EXPECT_EQ(r->p.Location.OlvId, 111);
    EXPECT_EQ(r->p.Location.frame, 45);
    std::vector<int> all;
    for (int i = 0; i < LIGHTING_MASK_MAX; ++i) all.push_back(i);
    EXPECT_EQ(Flags(*r), all);
    EXPECT_FLOAT_EQ(r->p.ShadowBoundingBox.Offset, 120);
    EXPECT_EQ(r->p.ShadowBoundingBox.DebugDisp, 1);
    EXPECT_FLOAT_EQ(r->p.ShadowFov, 60.0f);
    EXPECT_EQ(r->p.ShadowRotation.RotX, 12);   // "12.000000" read as an int
    EXPECT_EQ(r->p.ShadowRotation.RotY, -7);
    EXPECT_EQ(r->p.SelfShadowOnOff.ReceiveBg, 1);
    EXPECT_FLOAT_EQ(r->p.Fog.Far, 200);
    EXPECT_EQ(r->p.AddFogParamater.bYFog, 1);
    EXPECT_FLOAT_EQ(r->p.AddFogParamater.ChangeRate, 0.5f);
    EXPECT_EQ(r->p.CharaLightSw[0], 1);
    EXPECT_EQ(r->p.CharaLightSw[3], 0);
    // A slot the file does not name reads -1, which keeps "no switch given" apart from 0, "switch
    // off".
    EXPECT_EQ(r->p.CharaLightSw[1], -1);
    EXPECT_EQ(r->p.BgLightSw[1], 1);
    EXPECT_EQ(r->p.CharaLight[3].type, 4);
    EXPECT_FLOAT_EQ(r->p.CharaLight[3].pos.z, 7);
    EXPECT_FLOAT_EQ(r->p.CharaLight[3].Far, 22);
    // An id of -1 marks a record the file did not fill. Zero could not serve, since it is a valid
    // slot.
    EXPECT_EQ(r->p.CharaLight[1].id, -1);
    EXPECT_FLOAT_EQ(r->p.LightUniform.pow2, 3);
    EXPECT_EQ(r->p.LightScatteringTime.Minute, 30);
    EXPECT_FLOAT_EQ(r->p.LightScatteringParam[13], 14);
}

TEST(LightingFileRead, DefaultsLerpAndTheReadersRules)
{
    // Only "Lerp" and "Location": no flag, the shadow defaults.
    auto r = Parse(LitFile().Lerp(12).Location(211, 0, 3).Text());
    // No group is flagged, yet the values below are filled in. Applying relies on that, because it
    // sends the shadow values even when the file has no shadow chunk.
    EXPECT_TRUE(Flags(*r).empty());
    EXPECT_FLOAT_EQ(r->p.OffsetFactor, 2.0f);
    EXPECT_FLOAT_EQ(r->p.ShadowBoundingBox.Size, 100.0f);
    EXPECT_FLOAT_EQ(r->p.ShadowFar, 1000.0f);
    EXPECT_FLOAT_EQ(r->p.ShadowFov, 60.0f);
    // Blend 0 ignores the file's; -1 on a file without "Lerp" stays -1.
    EXPECT_EQ(Parse(LitFile().Lerp(12).Text(), 0)->lerp, 0);
    EXPECT_EQ(Parse(LitFile().Location(1, 2, 3).Text(), -1)->lerp, -1);

    // Extra values of a chunk are skipped; the next chunk reads normally.
    r = Parse(LitFile().Values("Fog", {1, 1, 1, 1, 10, 20, 0, 1, 99, 98}, {true}).Floats("Bright", {1.5f}).Text());
    // Max is the eighth and last value of the chunk; the 99 and 98 after it must neither replace
    // it nor be taken for the next chunk.
    EXPECT_FLOAT_EQ(r->p.Fog.Max, 1.0f);
    EXPECT_FLOAT_EQ(r->p.Bright, 1.5f);
    // Fog comes first in the text, but the list is in index order, so LIT_BRIGHT stands before
    // LIT_FOG.
    EXPECT_EQ(Flags(*r), (std::vector<int>{LIT_BRIGHT, LIT_FOG}));

    // Same id twice: the later wins. A type 7 record is kept but sets no flag.
    r = Parse(LitFile()
                  .Lights("Bg Light Param", {{2, 1, 2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 2},
                                             {2, 1, 2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2},
                                             {5, 1, 7, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1, 2}})
                  .Text());
    // Only the second record for slot 2 has a green of 1; the first was red.
    EXPECT_FLOAT_EQ(r->p.BgLight[2].col.g, 1.0f);
    EXPECT_EQ(r->p.BgLight[5].type, 7);
    EXPECT_EQ(Flags(*r), (std::vector<int>{LIT_BG_PARALLEL}));

    // Names are exact; unknown chunks and comments are skipped.
    r = Parse("/* [Bright,0,1] 9, */ // [Contrast,0,1]\n[bright,0,1]\n3,\n[Saturation,0,1]\n0.25,\n");
    // Bright and Contrast stand inside comments and "bright" differs in case, which leaves
    // Saturation as the only chunk the reader accepts.
    EXPECT_EQ(Flags(*r), (std::vector<int>{LIT_SATURATION}));
}

TEST(LightingFileRead, BadInputIsBoundedAndRefused)
{
    // Slots outside 0..31, counts that lie and text that ends inside a chunk.
    auto r = Parse("[Chara Light Sw,0,99999999]\n40,1,\n-3,1,\n31,1,\n");
    // The count claims 99999999 entries but three are there. Slots 40 and -3 are dropped, 31 is
    // the last valid slot, and that one good entry is enough to set the flag.
    EXPECT_EQ(r->p.CharaLightSw[31], 1);
    EXPECT_TRUE(r->mask[LIT_CHARA_SW]);
    // Slots 32 and -2 lie just past the range or below it, and the third record ends after 5 of
    // its 14 values. A record cut short is dropped whole, so slot 7 stays empty and no flag is
    // set.
    r = Parse("[Bg Light Param,0,3]\n32,1,2,1,1,1,0,0,1,0,0,0,1,2,\n-2,1,4,1,1,1,0,0,1,0,0,0,1,2,\n7,1,2,1,1\n");
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) EXPECT_EQ(r->p.BgLight[i].id, -1) << i;
    EXPECT_TRUE(Flags(*r).empty());
    // A negative count yields no records, and the reader must still find the next chunk behind the
    // unread values.
    r = Parse("[Chara Light Param,0,-5]\n1,1,2,1,1,1,0,0,1,0,0,0,1,2,\n[Bright,0,1]\n2,\n");
    EXPECT_EQ(r->p.CharaLight[1].id, -1);
    EXPECT_FLOAT_EQ(r->p.Bright, 2.0f);
    // Three of the seven values are not enough: a group that ends early stays unflagged.
    r = Parse("[Light Uniform,0,1]\n1,2,3,");
    EXPECT_FALSE(r->mask[LIT_LIGHT_UNIFORM]);
    // A chunk name longer than a token is cut, not overrun.
    r = Parse("[" + std::string(5000, 'x') + ",0,1]\n1,\n[Contrast,0,1]\n0.5,\n");
    // The chunk after the overlong name must still be found, so cutting the name may not lose the
    // reader's place.
    EXPECT_FLOAT_EQ(r->p.Contrast, 0.5f);
    // A number of 3000 digits is beyond any float. Only the flag is checked, since the value that
    // results is not fixed by this test.
    r = Parse(std::string("[Bright,0,1]\n") + std::string(3000, '9') + ",\n");
    EXPECT_TRUE(r->mask[LIT_BRIGHT]);
    // Nothing is expected of the results; each text only has to be read to its end without a crash
    // or an endless loop. Several stop in the middle of a chunk header or right after one.
    for (const char* junk : {"", "[", "[,", "[a,b,c]", "]]]]", "[Fog,0,1]", "[Lerp,0,1]\n"}) Parse(junk);
}

// Reading alone publishes the values: nothing is applied to the managers here. Variable 42 holds
// the blue of the background ambient and 43 the red of the character ambient.
TEST(LightingFileRead, PublishesAmbientsAndFirstLightsToTheGlobalScriptVariables)
{
    // The variables need storage before the reader can write to them, and clearing them keeps
    // values left by an earlier test out of the checks.
    Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
    Res::g_GlobalBriVMVarMgr.ClearVariable();
    LitFile f;
    f.Floats("Bg Ambient", {0.1f, 0.2f, 0.3f}).Floats("Chara Ambient", {0.4f, 0.5f, 0.6f});
    f.Lights("Chara Light Param", {{1, 1, 2, 0.7f, 0.8f, 0.9f, 0, -1, 0, 0, 0, 0, 1, 2}});
    Parse(f.Text());
    EXPECT_FLOAT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(42).GetFloatVal(), 0.3f);
    EXPECT_FLOAT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(43).GetFloatVal(), 0.4f);
    EXPECT_FLOAT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(57).GetFloatVal(), 0.9f);   // record 1's blue
    EXPECT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(46).GetIntVal(), 0);               // no BG parallel record
}

// Writes a hand-made record under a chosen set of flags, checks the text itself, then reads it
// back. Values that the format narrows, such as ShadowFov, come back as written in the text and
// not as they were in the source.
TEST(LightingFileWrite, WritesChunksInOrderAndReadsBackEqual)
{
    auto src = std::make_unique<LightingParam>();
    // The record starts at zero, and an id of 0 would name slot 0. Setting every id to -1 first
    // leaves only the slots filled below as real records.
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) src->CharaLight[i].id = src->BgLight[i].id = -1;
    // Likewise -1 means no switch; a zero left here would read as "switch off" for that slot.
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) src->CharaLightSw[i] = src->BgLightSw[i] = -1;
    src->Lerp = 20;
    src->Location = {111, 0, 5};
    // The fraction is there to show that the field of view is written as an integer: 45.9 becomes
    // "45" and reads back as 45.0.
    src->ShadowFov = 45.9f;
    // The rotation is kept as integers but written in float form, so 12 becomes "12.000000" and
    // must turn into 12 again on reading.
    src->ShadowRotation = {12, 3};
    src->ColorFilter = {0.5f, 0.5f, 0.6f};
    src->Fog = {1, 0.25f, 0.5f, 0.75f, 10, 300, 0, 1};
    src->CharaLightSw[2] = 1;
    src->CharaLight[2] = {2, 1, 2, ZtColorQNGL(1, 0.5f, 0, 1), ZtVectorQNGL(0, -1, 0), ZtVectorQNGL(0, 0, 0), 10, 20};
    src->CharaLight[4] = {4, 1, 4, ZtColorQNGL(0, 0, 1, 1), ZtVectorQNGL(0, 0, 0), ZtVectorQNGL(1, 2, 3), 5, 9};
    src->CharaLight[6] = {6, 0, 7, ZtColorQNGL(0, 1, 0, 1), ZtVectorQNGL(0, 0, 0), ZtVectorQNGL(0, 0, 0), 1, 2};
    src->LightUniform = {0.1f, 0.2f, 0.3f, 1, 1, 1, 4};
    unsigned mask[LIGHTING_MASK_MAX] = {};
    for (int f : {LIT_SHADOW_FOV, LIT_SHADOW_ROTATION, LIT_COLOR_FILTER, LIT_FOG, LIT_CHARA_PARALLEL, LIT_CHARA_SW,
                  LIT_LIGHT_UNIFORM})
        mask[f] = 1;
    LightExp out;
    // A fixed date makes the header predictable. The hour is written without padding while minutes
    // and seconds take two digits: 9, 5, 7 gives "9:05:07".
    WriteLightingParam(&out, mask, src.get(), {2026, 12, 17, 9, 5, 7});
    // The length is passed on purpose: the buffer's size counts the closing NUL, which a string
    // built from the pointer alone would lose.
    const std::string text(out.GetBuf(), out.GetBufSize());
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), std::string(",\n\0", 3));
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // text begins with the header, the blend and the location.
    EXPECT_EQ(text.rfind("// date:2026 12/17\n// time: 9:05:07\n[Lerp,0,1]\n20,\n[Location,0,1]\n111,0,5,\n", 0), 0u);
    EXPECT_NE(text.find("[ShadowFov,0,1]\n45,\n"), std::string::npos);
    EXPECT_NE(text.find("[ShadowRotation,0,1]\n12.000000,3.000000,\n"), std::string::npos);
    EXPECT_NE(text.find("[ColorFilter,0,1]\n0.500000,0.500000,0.600000,\n"), std::string::npos);
    // The light count is 2 although three character records exist: slot 2 is parallel and flagged,
    // slot 6 has another type, and slot 4 is a point light whose group is not flagged. The count
    // has to match the records really written.
    EXPECT_NE(text.find("[Chara Light Sw,0,1]\n2,1,\n[Chara Light Param,0,2]\n2,1,2,"), std::string::npos);
    EXPECT_EQ(text.find("[Bg Light"), std::string::npos);   // no BG group flagged, no records
    EXPECT_LT(text.find("[Fog,"), text.find("[Chara Light Sw,"));

    const auto back = Parse(text.c_str());
    EXPECT_EQ(back->lerp, 20);
    EXPECT_FLOAT_EQ(back->p.ShadowFov, 45.0f);
    EXPECT_EQ(back->p.ShadowRotation.RotX, 12);
    EXPECT_FLOAT_EQ(back->p.Fog.b, 0.75f);
    EXPECT_FLOAT_EQ(back->p.CharaLight[2].col.g, 0.5f);
    EXPECT_EQ(back->p.CharaLight[4].id, -1);   // point records not flagged: not written
    EXPECT_EQ(back->p.CharaLight[6].type, 7);  // other types always are
    EXPECT_EQ(back->p.CharaLightSw[2], 1);
    EXPECT_FLOAT_EQ(back->p.LightUniform.pow2, 4);
    // The flags read back equal the flags written. The type 7 record in slot 6 survives the trip
    // but adds no flag of its own.
    EXPECT_EQ(Flags(*back), (std::vector<int>{LIT_SHADOW_FOV, LIT_SHADOW_ROTATION, LIT_COLOR_FILTER, LIT_FOG,
                                              LIT_CHARA_PARALLEL, LIT_CHARA_SW, LIT_LIGHT_UNIFORM}));
}

// ---- applying, capturing, saving -------------------------------------------------------
namespace {

// The arguments of one fogSet call, in the order they were passed.
struct FogCall {
    float r, g, b, n, f;
    PxBool interpolate;
    float frames;
};
// The manager tables hold plain function pointers, which cannot carry captured state, so the fakes
// record into globals. SetUp empties them for each test.
std::vector<FogCall> g_fogSets;
std::vector<int> g_fogEnable, g_peffectOn, g_peffectOff;
// Serves as the effect manager's state as well as a record: getBright answers what setBright last
// stored.
float g_bright = 1.0f;
// Built once by a lambda called on the spot; functions not assigned stay null. The table has to
// outlive the tests, because the peer is handed its address.
const LightingPeer::FogMgrFuncs kFog = [] {
    LightingPeer::FogMgrFuncs f{};
    f.setFogEnable = [](PxBool on) { g_fogEnable.push_back(on); };
    f.fogSet = [](float r, float g, float b, float n, float fa, PxBool i, float fr) { g_fogSets.push_back({r, g, b, n, fa, i, fr}); };
    return f;
}();
const LightingPeer::PEffectMgrFuncs kPEffect = [] {
    LightingPeer::PEffectMgrFuncs f{};
    f.setBright = [](float v) { g_bright = v; };
    f.getBright = [](float* v) { *v = g_bright; };
    f.onEach = [](int t) { g_peffectOn.push_back(t); };
    f.offEach = [](int t) { g_peffectOff.push_back(t); };
    return f;
}();

// What the shadow manager was handed, and what it answers.
struct ShadowCalls {
    // Holds a copy of each ShadowParam with the id passed beside it, so a test can look at it
    // after the call has returned.
    std::vector<std::pair<ShadowParam, PxSint32>> params;
    std::vector<PxSint32> kinds, clipModes;
    std::vector<float> factors, units, sizes, offsets;
    std::vector<std::vector<float>> clips;   // top, bottom, left, right, front, back
} g_shadow;
// The setters only record and the getters answer fixed numbers, so a setter never changes what a
// getter returns. The answers differ from one another in nearly every case, which makes a mixed-up
// field show in the capture test.
const LightingPeer::ShadowMgrFuncs kShadow = [] {
    LightingPeer::ShadowMgrFuncs f{};
    f.setParam = [](const ShadowParam* p, PxSint32 id) { g_shadow.params.push_back({*p, id}); };
    f.setShadowMapKind = [](PxSint32 k) { g_shadow.kinds.push_back(k); };
    f.setPolygonOffsetFactor = [](float v) { g_shadow.factors.push_back(v); };
    f.setPolygonOffsetUnits = [](float v) { g_shadow.units.push_back(v); };
    f.setClipParam = [](float t, float b, float l, float r, float fr, float bk) {
        g_shadow.clips.push_back({t, b, l, r, fr, bk});
    };
    f.setClipSize = [](float v) { g_shadow.sizes.push_back(v); };
    f.setClipCamOffset = [](float v) { g_shadow.offsets.push_back(v); };
    f.setClipMode = [](PxSint32 m) { g_shadow.clipModes.push_back(m); };
    f.getPolygonOffsetFactor = [] { return 1.5f; };
    f.getPolygonOffsetUnits = [] { return 2.5f; };
    // Here the back distance comes before the front one, the opposite of setClipParam, where front
    // comes first. With the fixed answers Back is 5 and Front 6.
    f.getBoundingBox = [](float* t, float* b, float* l, float* r, float* bk, float* fr, PxSint32* d, float* sz,
                          float* off) { *t = 1, *b = 2, *l = 3, *r = 4, *bk = 5, *fr = 6, *d = 7, *sz = 8, *off = 9; };
    f.getNear = [] { return 3.0f; };
    f.getFar = [] { return 300.0f; };
    f.getFov = [] { return 40.0f; };
    f.getPositionX = [] { return 11.0f; };
    f.getPositionY = [] { return 12.0f; };
    f.getPositionZ = [] { return 13.0f; };
    // The two rotations have fractions and opposite signs to tell truncation from rounding down:
    // -30.75 must become -30, not -31.
    f.getRotateX = [] { return 20.75f; };
    f.getRotateY = [] { return -30.75f; };
    f.getShadowKind = [] { return 3; };
    f.getClipMode = [] { return 2; };
    return f;
}();

// Adds recording fog, effect and shadow managers to the lighting fixture, together with the shader
// parameter task that blended values such as Bright need.
class LightingApplyTest : public LightingFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since the task created next is attached to root_.
        LightingFixture::SetUp();
        params_ = New_ShaderParamControlerSet(root_);
        g_fogSets.clear(), g_fogEnable.clear(), g_peffectOn.clear(), g_peffectOff.clear();
        g_bright = 1.0f;
        LightingPeer::SetFogMgr(&kFog);
        LightingPeer::SetPEffectMgr(&kPEffect);
        g_shadow = {};
        LightingPeer::SetShadowMgr(&kShadow);
    }
    void TearDown() override
    {
        // The fakes are unhooked before the base is torn down, so nothing reaches the recorders
        // afterwards and no later test inherits them.
        LightingPeer::SetFogMgr(nullptr);
        LightingPeer::SetPEffectMgr(nullptr);
        LightingPeer::SetShadowMgr(nullptr);
        LightingFixture::TearDown();
    }
    // Takes the path a real file takes: text, reader, then managers. The flags and the defaults
    // are thus the reader's own. The blend passed on is the one the reader returned, which for -1
    // is the file's "Lerp".
    void Apply(const LitFile& f, int lerp = -1)
    {
        const auto r = Parse(f.Text(), lerp);
        auto p = std::make_unique<LightingParam>(r->p);
        ApplyLightingParam(const_cast<unsigned*>(r->mask), p.get(), r->lerp);
    }
    ShaderParamTask* params_ = nullptr;
};

}  // namespace

TEST_F(LightingApplyTest, AppliesLightsAmbientsUniformAndSwitches)
{
    const PxVector down(0, -1, 0);
    // Gives the slot a white light pointing straight down first, so the colour and direction found
    // below can only come from the scene.
    LightMgr_SetParallelLight(LIGHT_SCENE_BG, 0, 1, 1, 1, &down, 0, -1, -1);
    Apply(litwrite::DuskScene(111, 0, 0));
    PxFloat32 r, g, b;
    PxVector v;
    ASSERT_TRUE(LightMgr_GetParallelLight(LIGHT_SCENE_BG, 0, &r, &g, &b, &v));
    EXPECT_FLOAT_EQ(r, 0.9f);
    EXPECT_FLOAT_EQ(b, 0.18f);
    EXPECT_FLOAT_EQ(v.x, -0.8f);
    EXPECT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, 1));
    ASSERT_TRUE(LightMgr_GetGlobalAmbient(LIGHT_SCENE_CHARA, &r, &g, &b));
    EXPECT_FLOAT_EQ(g, 0.12f);
    // The order is that of the "Light Uniform" chunk: two colours, then the exponent at index 6.
    PxFloat32 u[7];
    LightMgr_GetLightUniform(&u[0], &u[1], &u[2], &u[3], &u[4], &u[5], &u[6]);
    EXPECT_FLOAT_EQ(u[0], 0.1f);
    EXPECT_FLOAT_EQ(u[6], 2.0f);
}

TEST_F(LightingApplyTest, BlendsLightsThatAreOnAndSetsTheOthersAtOnce)
{
    LightMgr_SetLightOff(LIGHT_SCENE_BG, 1);
    Apply(litwrite::DayScene(111, 0, 0));
    Apply(litwrite::DuskScene(111, 0, 10));   // slot 0 is on: blended; slot 1 on too now
    // interon tells that a slot is in the middle of a blend. Slot 0 was on when the second scene
    // arrived, so its change is spread over the 10 frames.
    EXPECT_TRUE(mgr_->GetInter(LIGHT_SCENE_BG, 0)->interon);
    // A light that is off takes its values at once and stays off without a switch of 1.
    LightMgr_SetLightOff(LIGHT_SCENE_CHARA, 5);
    // A blend of 30 frames is asked for, yet the slot is off, so the values must arrive at once:
    // red is 0.3 without a single frame being run.
    Apply(LitFile().Lights("Chara Light Param", {{5, 1, 2, 0.3f, 0.3f, 0.3f, 1, 0, 0, 0, 0, 0, 1, 2}}), 30);
    EXPECT_FALSE(mgr_->GetInter(LIGHT_SCENE_CHARA, 5)->interon);
    EXPECT_FALSE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, 5));
    EXPECT_FLOAT_EQ(Colour(mgr_->GetpLight(LIGHT_SCENE_CHARA, 5)).r, 0.3f);
    // A point record while the file held only parallel lights of the scene is not applied.
    LightingParam* p = new LightingParam{};
    unsigned mask[LIGHTING_MASK_MAX] = {};
    // Reading an empty text fills in the reader's defaults, above all the id of -1 in each record.
    // Slot 7, set next, is then the only light there is to apply.
    LoadLightingFile("", 0, mask, p);
    p->CharaLight[7] = {7, 1, 4, ZtColorQNGL(1, 0, 0, 1), ZtVectorQNGL(0, 0, 0), ZtVectorQNGL(1, 1, 1), 1, 2};
    // Only the parallel group is flagged while the record is of type 4. A record is applied when
    // the flag of its own type is set, so this one must be passed over.
    mask[LIT_CHARA_PARALLEL] = 1;
    ApplyLightingParam(mask, p, 0);
    EXPECT_NE(mgr_->GetpLight(LIGHT_SCENE_CHARA, 7)->GetLightType(), DV_LIGHT_TYPE_POINT);
    delete p;
}

// Every application sends the shadow groups, the reader's defaults where the
// file held none, and the file's shadow kind after the fixed kind 2.
TEST_F(LightingApplyTest, EveryApplicationSendsTheShadowGroups)
{
    const struct {
        const char*        name;
        LitFile            file;
        float              zNear, zFar;
        // Angles are expected in units of 65536 to the full turn, cut to an integer: 60 degrees is
        // 60 * 65536 / 360 = 10922.67, so 10922, and 45 degrees is exactly 8192.
        ZtAngle32          fov;
        PxVector           pos;
        std::vector<int>   kinds;
        float              factor, units;
        std::vector<float> clip;   // top, bottom, left, right, front, back
        float              size, offset;
        int                clipMode;
    } cases[] = {
        {"no shadow chunk", LitFile().Floats("Bright", {1.0f}), 1.0f, 1000.0f, ZtAngle32(10922), PxVector(0, 0, 0),
         {2}, 2.0f, 0.0f, {1, -1, -1, 1, 1, -1}, 100.0f, 140.0f, 0},
        {"every shadow chunk",
         LitFile()
             .Floats("OffsetFactor", {3.0f})
             .Floats("OffsetUnits", {4.0f})
             .Values("ShadowBoundingBox", {10, 20, 30, 40, 50, 60, 1, 70, 80},
                     {false, false, false, false, false, false, true, false, false})
             .Floats("ShadowNear", {2.0f})
             .Floats("ShadowFar", {500.0f})
             .Floats("ShadowFov", {45.0f})
             .Floats("ShadowPosition", {1, 2, 3})
             .Ints("ShadowKind", {1})
             .Ints("ShadowClipMode", {2}),
         2.0f, 500.0f, ZtAngle32(8192), PxVector(1, 2, 3), {2, 1}, 3.0f, 4.0f, {10, 20, 30, 40, 60, 50}, 70.0f,
         80.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, or the counts below would include the calls of the case before.
        g_shadow = {};
        Apply(c.file, 0);
        // One application hands over exactly one ShadowParam. Its id, type, grey of 0.1 and
        // automatic clipping are the same in both cases, as no chunk changes them.
        ASSERT_EQ(g_shadow.params.size(), 1u);
        const ShadowParam& sp = g_shadow.params[0].first;
        EXPECT_EQ(g_shadow.params[0].second, 0);
        EXPECT_EQ(sp.Type, SHADOWMGR_SHADOW_PARAREL);
        EXPECT_EQ(sp.ShadowR, 0.1f);
        EXPECT_EQ(sp.ShadowG, 0.1f);
        EXPECT_EQ(sp.ShadowB, 0.1f);
        EXPECT_EQ(sp.auto_shadow_clip, 1);
        EXPECT_EQ(sp.zNear, c.zNear);
        EXPECT_EQ(sp.zFar, c.zFar);
        EXPECT_EQ(sp.FoV, c.fov);
        EXPECT_EQ(sp.Pos.x, c.pos.x);
        EXPECT_EQ(sp.Pos.y, c.pos.y);
        EXPECT_EQ(sp.Pos.z, c.pos.z);
        EXPECT_EQ(g_shadow.kinds, c.kinds);
        EXPECT_EQ(g_shadow.factors, std::vector<float>{c.factor});
        EXPECT_EQ(g_shadow.units, std::vector<float>{c.units});
        // The file lists back before front and the manager takes front before back, so the pair
        // changes places: 50, 60 in the chunk arrives as 60, 50.
        EXPECT_EQ(g_shadow.clips, std::vector<std::vector<float>>{c.clip});
        EXPECT_EQ(g_shadow.sizes, std::vector<float>{c.size});
        EXPECT_EQ(g_shadow.offsets, std::vector<float>{c.offset});
        EXPECT_EQ(g_shadow.clipModes, std::vector<int>{c.clipMode});
    }
}

// The blob shadow, the self-shadow switches in their order and a switch that
// is neither 0 nor 1, which leaves its slot as it is.
TEST_F(LightingApplyTest, SelfShadowSwitchesKeepTheirOrderAndOtherSlotSwitchesLeaveTheSlot)
{
    // The two slots start in opposite states. If a switch of 2 were taken for on or for off, one
    // of them would change.
    LightMgr_SetLightOn(LIGHT_SCENE_CHARA, 3);
    LightMgr_SetLightOff(LIGHT_SCENE_CHARA, 4);
    Apply(LitFile()
              .Floats("CircleShadow", {0.4f})
              .Ints("SelfShadow ON/OFF", {0, 1, 0, 1})
              .Switches("Chara Light Sw", {{3, 2}, {4, 2}}),
          0);
    EXPECT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, 3));
    EXPECT_FALSE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, 4));
    ASSERT_NE(g_pShaderParamCircleShadow, nullptr);
    EXPECT_FLOAT_EQ(g_pShaderParamCircleShadow->IsDensity(), 0.4f);
    ASSERT_NE(g_pShaderParamSwitchSelfShadow, nullptr);
    // Starting at -1 shows up an answer that was never filled in. The file's 0, 1, 0, 1 has to
    // come out as cast for characters, cast for background, receive for characters, receive for
    // background.
    int castChara = -1, castBg = -1, receiveChara = -1, receiveBg = -1;
    g_pShaderParamSwitchSelfShadow->Get(&castChara, &castBg, &receiveChara, &receiveBg);
    EXPECT_EQ(castChara, 0);
    EXPECT_EQ(castBg, 1);
    EXPECT_EQ(receiveChara, 0);
    EXPECT_EQ(receiveBg, 1);
}

TEST_F(LightingApplyTest, ScatteringTypesGoToTheMeshManagerAndComeBack)
{
    CMeshManager meshes;
    // The global points at a local object, which is why it is set back to null before the test
    // returns; otherwise later code would find a dangling pointer.
    g_pMeshMan = &meshes;
    Apply(LitFile().Ints("Light Scattering Type", {2, 3}), 0);
    EXPECT_EQ(meshes.GetScattering(0), 2);
    EXPECT_EQ(meshes.GetScattering(1), 3);
    // Changes the ground type behind the back of the applied scene. Capturing must ask the mesh
    // manager and find 5, not repeat the 2 from the file, while the sky keeps its 3.
    meshes.SetScattering(0, 5);
    unsigned mask[LIGHTING_MASK_MAX] = {};
    mask[LIT_SCATTERING] = 1;
    auto p = std::make_unique<LightingParam>();
    GatherLightingParam(mask, p.get());
    EXPECT_EQ(p->LightScatteringType.TypeGround, 5);
    EXPECT_EQ(p->LightScatteringType.TypeSky, 3);
    g_pMeshMan = nullptr;
}

// Flags the shadow groups and one ambient, then checks that each captured field holds the matching
// fixed answer of the fake shadow manager.
TEST_F(LightingApplyTest, CaptureReadsTheShadowManagerAndTheBackgroundAmbient)
{
    LightMgr_SetGlobalAmbient(LIGHT_SCENE_BG, 0.25f, 0.5f, 0.75f, 0);
    unsigned mask[LIGHTING_MASK_MAX] = {};
    for (int f : {LIT_OFFSET_FACTOR, LIT_OFFSET_UNITS, LIT_SHADOW_BOX, LIT_SHADOW_NEAR, LIT_SHADOW_FAR, LIT_SHADOW_FOV,
                  LIT_SHADOW_POSITION, LIT_SHADOW_ROTATION, LIT_SHADOW_KIND, LIT_SHADOW_CLIP_MODE, LIT_BG_AMBIENT})
        mask[f] = 1;
    auto p = std::make_unique<LightingParam>();
    GatherLightingParam(mask, p.get());
    EXPECT_EQ(p->OffsetFactor, 1.5f);
    EXPECT_EQ(p->OffsetUnits, 2.5f);
    // The expected numbers are the fake's answers 1 to 9 in the file's order. The 7 is missing
    // from the list because DebugDisp is an integer and is checked on its own.
    const auto& b = p->ShadowBoundingBox;
    EXPECT_EQ((std::vector<float>{b.Top, b.Bottom, b.Left, b.Right, b.Back, b.Front, b.Size, b.Offset}),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 8, 9}));
    EXPECT_EQ(b.DebugDisp, 7);
    EXPECT_EQ(p->ShadowNear, 3.0f);
    EXPECT_EQ(p->ShadowFar, 300.0f);
    EXPECT_EQ(p->ShadowFov, 40.0f);
    EXPECT_EQ(p->ShadowPosition.PosX, 11.0f);
    EXPECT_EQ(p->ShadowPosition.PosY, 12.0f);
    EXPECT_EQ(p->ShadowPosition.PosZ, 13.0f);
    EXPECT_EQ(p->ShadowRotation.RotX, 20);   // truncated
    EXPECT_EQ(p->ShadowRotation.RotY, -30);
    EXPECT_EQ(p->ShadowKind, 3);
    EXPECT_EQ(p->ShadowClipMode, 2);
    EXPECT_FLOAT_EQ(p->BgAmbient.r, 0.25f);
    EXPECT_FLOAT_EQ(p->BgAmbient.g, 0.5f);
    EXPECT_FLOAT_EQ(p->BgAmbient.b, 0.75f);
}

TEST_F(LightingApplyTest, FogAndShaderParametersFollowTheBlend)
{
    // The first value of the chunk is the fog switch. With 0 the manager is told to turn fog off
    // and receives nothing else.
    Apply(LitFile().Values("Fog", {0, 1, 1, 1, 1, 2, 0, 1}, {true}), 0);
    EXPECT_EQ(g_fogEnable, (std::vector<int>{0}));
    EXPECT_TRUE(g_fogSets.empty());   // switched off: no colour sent
    Apply(LitFile().Values("Fog", {1, 1, 0.5f, 0, 10, 20, 0, 1}, {true}).Floats("Bright", {1.6f}), 0);
    ASSERT_EQ(g_fogSets.size(), 1u);
    EXPECT_EQ(g_fogSets[0].interpolate, 0);
    EXPECT_FLOAT_EQ(g_bright, 1.6f);   // at once
    // The same fog with 10 frames. The fog manager is given the frame count and blends for itself,
    // whereas the brightness is moved by the shader parameter task, one step for each Frame.
    Apply(LitFile().Values("Fog", {1, 1, 0.5f, 0, 10, 20, 0, 1}, {true}).Floats("Bright", {0.6f}), 10);
    EXPECT_EQ(g_fogSets.back().interpolate, 1);
    EXPECT_FLOAT_EQ(g_fogSets.back().frames, 10.0f);
    EXPECT_FLOAT_EQ(g_bright, 1.6f);   // not before the task's steps
    // Ten steps for a blend of 10 must land on the target, not just near it.
    for (int k = 0; k < 10; ++k) Frame();
    EXPECT_FLOAT_EQ(g_bright, 0.6f);
    // The leading 1 switches the added fog on, and that shows as the fog effect being turned on in
    // the effect manager.
    Apply(LitFile().Values("Add Fog", {1, 0, 1, 2, 3, 0, 0.5f, 1, 1, 1, 1}, {true, true}), 0);
    EXPECT_EQ(g_peffectOn, (std::vector<int>{LightingPeer::PEFFECT_TYPE_FOG}));
}

TEST_F(LightingApplyTest, CaptureFillsAllRecordsAndFogColourBytes)
{
    auto p = std::make_unique<LightingParam>();
    // With no flag set the light records are still captured, all 32 slots of both scenes, each
    // with its own index as id. The flags decide about the other groups and about what is written
    // later.
    unsigned none[LIGHTING_MASK_MAX] = {};
    GatherLightingParam(none, p.get());
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) {
        EXPECT_EQ(p->CharaLight[i].id, i);
        EXPECT_EQ(p->BgLight[i].id, i);
    }
    EXPECT_EQ(p->BgLight[0].enable, 1);
    EXPECT_EQ(p->BgLight[1].enable, 0);
    // The colour is packed as red, green, blue from the high byte down, and each byte is divided
    // by 255: FF gives 1.0, 80 gives 128 / 255 or about 0.502, and 00 gives 0.
    Game()->SetFogColor(0x00FF8000u);
    Game()->SetFogEnable(1);
    unsigned fog[LIGHTING_MASK_MAX] = {};
    fog[LIT_FOG] = 1;
    GatherLightingParam(fog, p.get());
    EXPECT_EQ(p->Fog.Enable, 1);
    EXPECT_FLOAT_EQ(p->Fog.r, 1.0f);
    EXPECT_FLOAT_EQ(p->Fog.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->Fog.b, 0.0f);
}

// A scene applied, captured, written, read and applied to a fresh state
// gives back the same lights.
TEST_F(LightingApplyTest, CapturedSceneReappliesEqual)
{
    Apply(litwrite::DuskScene(111, 0, 0));
    const PxVector at(4, 5, 6);
    // Adds a point light in a slot of its own, so that both light types make the trip. It is
    // switched on separately because a light that is off would be skipped by the value checks
    // below.
    LightMgr_SetPointLight(LIGHT_SCENE_BG, 9, 0.3f, 0.6f, 0.9f, &at, 3, 8, 0);
    LightMgr_SetLightOn(LIGHT_SCENE_BG, 9);
    unsigned mask[LIGHTING_MASK_MAX] = {};
    for (int f : {LIT_CHARA_AMBIENT, LIT_CHARA_PARALLEL, LIT_CHARA_POINT, LIT_CHARA_SW, LIT_BG_AMBIENT,
                  LIT_BG_PARALLEL, LIT_BG_POINT, LIT_BG_SW, LIT_LIGHT_UNIFORM})
        mask[f] = 1;
    auto first = std::make_unique<LightingParam>();
    GatherLightingParam(mask, first.get());
    LightExp out;
    WriteLightingParam(&out, mask, first.get(), {2026, 1, 1, 0, 0, 0});

    // Wipes the lights and sets the uniform to other values. What the second capture finds can
    // then only have come through the written text.
    LightMgr_InitLight();
    LightMgr_SetLightUniform(0, 0, 0, 1, 1, 1, 4, 0);
    // Read with a blend of 0, so the scene is in place at once and the second capture does not
    // catch it halfway through a blend.
    const auto back = Parse(out.GetBuf(), 0);
    auto applied = std::make_unique<LightingParam>(back->p);
    ApplyLightingParam(const_cast<unsigned*>(back->mask), applied.get(), 0);
    auto second = std::make_unique<LightingParam>();
    GatherLightingParam(mask, second.get());
    for (int i = 0; i < LIGHTING_SLOT_MAX; ++i) {
        for (const auto* pair : {&first->BgLight[i], &first->CharaLight[i]}) {
            const LIGHT_STAT& a = *pair;
            // The address tells which scene the record came from, so that it is compared with the
            // same scene in the second capture.
            const LIGHT_STAT& b = pair == &first->BgLight[i] ? second->BgLight[i] : second->CharaLight[i];
            // Only parallel and point lights are compared; for other types the checks below have
            // no meaning.
            if (a.type != 2 && a.type != 4) continue;
            EXPECT_EQ(a.enable, b.enable) << i;
            // For a light that is off, only the fact that it is off has to survive.
            if (!a.enable) continue;
            EXPECT_EQ(a.type, b.type) << i;
            // The text holds six decimals, so a value may differ by up to about half a millionth
            // after the trip.
            EXPECT_NEAR(a.col.r, b.col.r, 1e-6f) << i;
            EXPECT_NEAR(a.col.b, b.col.b, 1e-6f) << i;
            if (a.type == 2) {
                // A parallel light is known by its direction and a point light by its position, so
                // each type is checked on the field it uses.
                EXPECT_NEAR(a.vec.x, b.vec.x, 1e-6f) << i;
            } else {
                EXPECT_NEAR(a.pos.z, b.pos.z, 1e-6f) << i;
            }
        }
        EXPECT_EQ(first->BgLightSw[i], second->BgLightSw[i]) << i;
    }
    EXPECT_FLOAT_EQ(first->CharaAmbient.g, second->CharaAmbient.g);
    EXPECT_FLOAT_EQ(first->LightUniform.pow2, second->LightUniform.pow2);
    // Makes sure the point light came back at all, as a type outside the two compared would have
    // been skipped in silence.
    EXPECT_EQ(second->BgLight[9].type, DV_LIGHT_TYPE_POINT);
}

// Numbers of a lighting file (or a script) that are not finite: the value
// before is kept, and a later blend lands on its target instead of staying
// not a number for good.
TEST_F(LightingApplyTest, NumbersThatAreNotFiniteKeepTheValueBeforeAndLaterBlendsLandOnTheirTargets)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    using litwrite::Light;
    // Each kind of bad number runs the whole cycle on the same managers: good values, bad ones,
    // then good targets again. A value spoilt in one round would therefore also show in the next.
    for (float bad : {nan, -nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        // Sets the values that must survive, with a blend of 0 so they are in place before the bad
        // file arrives.
        Apply(LitFile()
                  .Floats("Bright", {1.6f})
                  .Lights("Chara Light Param", {Light{5, 1, 2, 0.3f, 0.3f, 0.3f, 1, 0, 0, 0, 0, 0, 1, 2},
                                                Light{6, 1, 4, 0.2f, 0.2f, 0.2f, 0, 0, 0, 1, 2, 3, 10, 50}}),
              0);
        Apply(LitFile()
                  .Floats("Bright", {bad})
                  .Lights("Chara Light Param", {Light{5, 1, 2, bad, 0.3f, 0.3f, 1, 0, 0, 0, 0, 0, 1, 2},
                                                Light{6, 1, 4, 0.2f, 0.2f, 0.2f, 0, 0, 0, 1, 2, 3, bad, 50}}),
              10);
        // Runs the full blend of 10 frames. The bad number was a brightness, a red and a near
        // range, and each must still have its earlier value at the end.
        for (int k = 0; k < 10; ++k) Frame();
        EXPECT_FLOAT_EQ(g_bright, 1.6f);
        EXPECT_FLOAT_EQ(Colour(mgr_->GetpLight(LIGHT_SCENE_CHARA, 5)).r, 0.3f);
        EXPECT_EQ(mgr_->GetpLight(LIGHT_SCENE_CHARA, 6)->GetRangeNear(), 10.0f);
        // A script's light the same way.
        const PxVector down(0, -1, 0);
        LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, 5, 0.3f, bad, 0.3f, &down, 0, -1, -1);
        EXPECT_FLOAT_EQ(Colour(mgr_->GetpLight(LIGHT_SCENE_CHARA, 5)).g, 0.3f);
        // Blending computes from the current value, so one that had become not a number would give
        // the same at every step and never reach 0.7. Landing on the new targets shows that the
        // stored state stayed usable.
        Apply(LitFile()
                  .Floats("Bright", {0.6f})
                  .Lights("Chara Light Param", {Light{5, 1, 2, 0.7f, 0.3f, 0.3f, 1, 0, 0, 0, 0, 0, 1, 2},
                                                Light{6, 1, 4, 0.2f, 0.2f, 0.2f, 0, 0, 0, 1, 2, 3, 20, 50}}),
              10);
        // Two frames more than the blend needs, which also checks that the values stay on their
        // targets once it is over.
        for (int k = 0; k < 12; ++k) Frame();
        EXPECT_FLOAT_EQ(g_bright, 0.6f);
        EXPECT_FLOAT_EQ(Colour(mgr_->GetpLight(LIGHT_SCENE_CHARA, 5)).r, 0.7f);
        EXPECT_FLOAT_EQ(mgr_->GetpLight(LIGHT_SCENE_CHARA, 6)->GetRangeNear(), 20.0f);
    }
}

// ---- saving and the lighting scene task ---------------------------------------------------
namespace {
// Adds a real directory to the apply fixture, with helpers to place files in it and load them.
// Reading goes through the "SYS+" device and writing through the write root, and both lead to the
// same directory.
class LightSettingTest : public LightingApplyTest {
protected:
    void SetUp() override
    {
        LightingApplyTest::SetUp();
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (drive_->Dir().string() + "/").c_str(),
                                       PXFS_TYPE_STDIO));
        // An output stream does not create directories, so this one has to exist before Write
        // opens a file in it.
        std::filesystem::create_directories(drive_->Dir() / "lighting");
        LightingFile_SetWriteRoot(drive_->Dir().c_str());
    }
    void TearDown() override
    {
        // Takes the directory back from the writer, so no later test saves into it.
        LightingFile_SetWriteRoot(nullptr);
        LightingApplyTest::TearDown();
    }
    // Puts a scene where the loader looks for it. The scene number has two digits, so stage 1,
    // scene 2 becomes lighting/1_02.lit.
    void Write(int stage, int scene, const LitFile& f)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "lighting/%d_%02d.lit", stage, scene);
        const std::vector<uint8_t> bytes = f.Bytes(scene % 2 == 0);   // odd scenes without the NUL
        // Binary mode keeps the bytes as they are. The stream is a temporary that closes at the
        // end of the statement, so the file is complete before anything reads it.
        std::ofstream(drive_->Dir() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Creates the task and calls the loader until it reports 100 percent. Files must be written
    // before this, and a later change on disk is not picked up by it.
    CLightSettingFile* LoadAll()
    {
        CLightSettingFile* task = new_LightSettingFileMgr(root_);
        while (LightSettingFileMgr_IncrementalLoad() < 100) {
        }
        return task;
    }
};

// The place the readers below report. A test sets these before calling Frame, and a change takes
// effect at the next question.
PxSint32 g_olv = 0, g_route = 0, g_frame = 0;
// Only the last two readers are supplied: the location and the stage. The stage is the hundreds
// digit less one, so 111 gives 0, 211 gives 1 and 511 gives 4.
const LightMgrReaders kLocation = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                   [](PxSint32* o, PxSint32* r, PxSint32* f) -> PxBool {
                                       // A chain of comma expressions: it fills the three outputs
                                       // and returns the final 1, meaning that a location is
                                       // known.
                                       return *o = g_olv, *r = g_route, *f = g_frame, 1;
                                   },
                                   [] { return g_olv / 100 - 1; }};
}  // namespace

TEST_F(LightSettingTest, LoadsOneFileACallAndReportsProgress)
{
    Write(0, 0, litwrite::DayScene(111, 0, 0));
    Write(4, 99, litwrite::DuskScene(511, 10, 0));
    new_LightSettingFileMgr(root_);
    std::vector<int> got;
    // Five stages of 100 scenes make 500 calls, and the result is the whole percentage done. The
    // first call gives 1 / 500 = 0, the fifth 1, the 499th 99 and the 500th 100; a call after the
    // end stays at 100. Missing files count as well, since only two exist.
    for (int k = 0; k < 501; ++k) got.push_back(LightSettingFileMgr_IncrementalLoad());
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[4], 1);
    EXPECT_EQ(got[498], 99);
    EXPECT_EQ(got[499], 100);
    EXPECT_EQ(got[500], 100);
    ASSERT_NE(g_pLightSettingFile->GetImage(0, 0), nullptr);
    ASSERT_NE(g_pLightSettingFile->GetImage(4, 99), nullptr);   // a file without its NUL
    // A scene without a file has no image, and the same null answers a stage or scene just past
    // the range.
    EXPECT_EQ(g_pLightSettingFile->GetImage(0, 1), nullptr);
    EXPECT_EQ(g_pLightSettingFile->GetImage(5, 0), nullptr);
    EXPECT_EQ(g_pLightSettingFile->GetImage(0, 100), nullptr);
    EXPECT_EQ(g_pLightSettingFile->GetLocation(4, 99).OlvId, 511);
    int o = -1, r = -1, f = -1;
    LoadLightingFileLocation(4, 99, &o, &r, &f);
    EXPECT_EQ(f, 10);
}

TEST_F(LightSettingTest, SwitchesScenesWhereTheRouteReachesTheirLocation)
{
    // Scenes 3 and 5 share one location, so both must be applied in the same frame. Scene 3 brings
    // a blend of 90 frames, while scene 5 names none.
    Write(0, 3, litwrite::DuskScene(111, 40, 90));
    Write(0, 5, LitFile().Location(111, 0, 40).Floats("Bright", {0.5f}));
    Write(0, 6, litwrite::DayScene(211, 0, 40));   // another stage's area: never matches here
    LoadAll();
    LightMgr_SetReaders(&kLocation);
    g_olv = 111, g_route = 0, g_frame = 40;
    Frame();
    EXPECT_FALSE(mgr_->GetInter(LIGHT_SCENE_BG, 0)->interon);   // frame 39 is no scene's location
    EXPECT_FLOAT_EQ(g_bright, 1.0f);
    g_frame = 41;   // frame - 1 matches
    Frame();
    // Scene 5 has no "Lerp", so its brightness is there after a single frame instead of being
    // blended.
    EXPECT_FLOAT_EQ(g_bright, 0.5f);
    const CLightMgr::LIGHT_INTER* in = mgr_->GetInter(LIGHT_SCENE_BG, 0);
    EXPECT_TRUE(in->interon);   // the dusk scene's 90 frames of blend
    // The blend has only begun, so the dusk blue of 0.18 is checked as the target and not as the
    // present colour.
    EXPECT_FLOAT_EQ(in->tgt.b, 0.18f);
#if PX_DEBUG
    // Both matches are logged, in order of scene number.
    ASSERT_EQ(g_pLightSettingFile->GetLoadLogCnt(), 2);
    EXPECT_EQ(g_pLightSettingFile->GetLoadLog(0).FileId, 3);
    EXPECT_EQ(g_pLightSettingFile->GetLoadLog(1).FileId, 5);
    // Five more frames add two entries each, 12 in all, of which the log keeps the last 10.
    for (int k = 0; k < 5; ++k) Frame();   // the same route frame applies again each frame
    EXPECT_EQ(g_pLightSettingFile->GetLoadLogCnt(), 10);
    EXPECT_EQ(g_pLightSettingFile->GetLoadLog(9).FileId, 5);
    // "DisplayLog" shows the log at the right edge of the screen.
    g_bDisplayLoadLightLog = 1;
    // The flag is set for this one call only, so the printed lines are those of a single pass.
    g_pLightSettingFile->Main();
    g_bDisplayLoadLightLog = 0;
    const std::vector<DvPrintedText> printed = DvSystemRunning::Printed();
    // A heading and ten entries. The two oldest were dropped as a pair, so the list still begins
    // with scene 3 and ends with scene 5.
    ASSERT_EQ(printed.size(), 11u);
    EXPECT_EQ(printed[0].text, "----- Light Load log    -----");
    EXPECT_EQ(printed[1].text, "FileNo:3, Olv:111 Route:0 Frame:40");
    EXPECT_EQ(printed[10].text, "FileNo:5, Olv:111 Route:0 Frame:40");
    EXPECT_EQ(printed[10].x, printed[0].x);   // one column, a line an entry
    EXPECT_GT(printed[10].y, printed[1].y);
    EXPECT_GT(printed[0].x, 0);
#endif
    // The script command applies a scene of the current stage.
    g_frame = 500;
    // The return value is the blend in force. Scene 5 names none, so -1 comes back unchanged, and
    // a scene that was not loaded leaves the 4 it was asked with.
    EXPECT_EQ(LoadLightingFile(0, 5, -1), -1);
    EXPECT_EQ(LoadLightingFile(0, 7, 4), 4);   // no such file
}

#if PX_DEBUG
TEST_F(LightSettingTest, TheEleventhLoggedSceneDropsTheFirst)
{
    // Eleven scenes on route 2, each located at the frame equal to its number, so every step of
    // the route meets exactly one.
    for (int scene = 0; scene < 11; ++scene) Write(0, scene, LitFile().Location(111, 2, scene));
    LoadAll();
    LightMgr_SetReaders(&kLocation);
    g_olv = 111, g_route = 2;
    // The loop counter is the global that the location reader reports. As the frame before it is
    // matched, counting from 1 to 11 meets scenes 0 to 10 in turn.
    for (g_frame = 1; g_frame <= 11; ++g_frame) Frame();
    ASSERT_EQ(g_pLightSettingFile->GetLoadLogCnt(), 10);
    // Scene 0 has been pushed out and the rest moved down by one, so entry 0 is scene 1 and entry
    // 9 is scene 10.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g_pLightSettingFile->GetLoadLog(i).FileId, i + 1) << "entry " << i;
        EXPECT_EQ(g_pLightSettingFile->GetLoadLog(i).frame, i + 1) << "entry " << i;
        EXPECT_EQ(g_pLightSettingFile->GetLoadLog(i).route, 2) << "entry " << i;
    }
}
#endif

// The script command applies a scene of the stage the location is in.
TEST_F(LightSettingTest, TheLoadCommandAppliesASceneOfTheCurrentStage)
{
    Write(1, 5, LitFile().Location(211, 0, 0).Floats("Bright", {0.3f}));
    LoadAll();
    LightMgr_SetReaders(&kLocation);
    // The command is looked up by number in the next step, so the natives have to be registered
    // first.
    LightingRegisterNatives();
    // Calls command 94 as a script would: the scene number goes on the stack, the command runs,
    // and its result is popped. Both results are 0 whether or not a scene was applied, so only the
    // brightness tells the cases apart.
    auto load = [](int scene) {
        BriVMTask vm;
        vm.Stack_.Push(BriVMStackValue(scene));
        EXPECT_EQ(GetBriCallFunc_FromBinHex(94)(vm), 0);
        EXPECT_EQ(vm.Stack_.Pop().GetIntVal(), 0);
    };
    // 611 / 100 - 1 is 5, one past the last stage, 4.
    g_olv = 611;   // no stage: nothing applied
    load(5);
    Frame();
    EXPECT_FLOAT_EQ(g_bright, 1.0f);
    // 211 gives stage 1, so the same scene number now finds the file 1_05.lit.
    g_olv = 211;
    load(5);
    Frame();
    EXPECT_FLOAT_EQ(g_bright, 0.3f);
}

TEST_F(LightSettingTest, SavesAndOverwritesFilesWithTheirImages)
{
    Write(1, 2, LitFile().Lerp(15).Location(211, 1, 9).Floats("Bright", {0.7f}).Floats("Contrast", {1.3f}));
    LoadAll();
    const PxVector down(0, -1, 0);
    // Sets the live light that the overwrite is to capture; the file on disk has no light at all.
    LightMgr_SetParallelLight(LIGHT_SCENE_BG, 0, 0.25f, 0.5f, 0.75f, &down, 0, -1, -1);
    unsigned mask[LIGHTING_MASK_MAX] = {};
    mask[LIT_BG_PARALLEL] = 1;
    // Merges two sources: the flagged group comes from the managers as they are now, the groups
    // the file already had come from the file. The mask is changed in the process, so a caller who
    // needs the original has to keep a copy.
    OverWriteLightingFile(1, 2, mask);
    EXPECT_TRUE(mask[LIT_BRIGHT]);   // widened by what the file held
    std::ifstream in(drive_->Dir() / "lighting" / "1_02.lit", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The blend and the location are carried over from the old file, as the call does not pass
    // any.
    EXPECT_NE(text.find("[Lerp,0,1]\n15,\n[Location,0,1]\n211,1,9,\n"), std::string::npos);
    // The effect manager's brightness is still 1.0 here, so 0.7 shows that the file's own value
    // was kept and not captured anew.
    EXPECT_NE(text.find("[Bright,0,1]\n0.700000,\n"), std::string::npos);
    // All 32 slots are written, because capturing fills every record. The first is slot 0,
    // enabled, type 2, with the colour set above.
    EXPECT_NE(text.find("[Bg Light Param,0,32]\n0,1,2,0.250000,0.500000,0.750000,"), std::string::npos);
    EXPECT_EQ(text.back(), '\0');
    // The image in memory is replaced together with the file, so the saved scene can be applied
    // without loading again.
    EXPECT_EQ(std::string(g_pLightSettingFile->GetImage(1, 2)), text.substr(0, text.size() - 1));
    size_t backups = 0;
    // The old file is copied before it is overwritten, under a name that begins with its own and
    // goes on after an underscore. One overwrite must leave exactly one copy.
    for (const auto& e : std::filesystem::directory_iterator(drive_->Dir() / "lighting_backup"))
        backups += e.path().filename().string().rfind("1_02_", 0) == 0;
    EXPECT_EQ(backups, 1u);

    unsigned fresh[LIGHTING_MASK_MAX] = {};
    fresh[LIT_LIGHT_UNIFORM] = 1;
    // Saves a scene that had no file before. Its location, 311 on route 0 at frame 7, must be
    // known to the task right away, without another load.
    SaveLightingFile(2, 0, 5, 311, 0, 7, fresh);
    EXPECT_EQ(g_pLightSettingFile->GetLocation(2, 0).OlvId, 311);
    EXPECT_EQ(g_pLightSettingFile->GetLocation(2, 0).frame, 7);
    unsigned none[LIGHTING_MASK_MAX] = {};
    OverWriteLightingFile(3, 3, none);   // no image: nothing written
    EXPECT_FALSE(std::filesystem::exists(drive_->Dir() / "lighting" / "3_03.lit"));
}
