// The effect engine of the parameter-module tests with the game's modules
// registered, and a recording stand-in for the managers they drive: every
// call with its arguments, each manager running unless a test stops it.
#pragma once
#include "FnmParamTestSupport.h"
#include "fnr/FnrGameMom.h"
#include "DynamicEnvmapMgr.h"
#include "GlareMgr.h"
#include "PEffectMgr.h"

#include <string>
#include <vector>

namespace fnrtest {

// Puts a recording table in place of the manager functions that the game modules call, so that
// tests can compare what a module asked for. GameMomEngine installs the table and resets the
// record; Step runs a frame, the modules call the lambdas in Recorder, these append to MgrCalls
// through Note, and Calls or Names read the result. Running holds a flag for each manager kind,
// which a test can switch off before it plays an effect. The stores are function statics, shared
// by the whole test program.
struct MgrCall {
    std::string what;
    // The arguments as floats, in the order the Recorder entry lists them. Flags become 0 or 1,
    // and a call without arguments leaves this empty.
    std::vector<float> v;
};

// The vector grows with each Note, so a reference to one of its elements holds only until the next
// call or clear.
inline std::vector<MgrCall>& MgrCalls()
{
    static std::vector<MgrCall> calls;
    return calls;
}
// Indexed by manager kind. The flags start false and the fixture's constructor turns them on; a
// test stops one manager with Running()[kind] = false.
inline bool* Running()
{
    static bool running[FNR_MGR_KIND_NUM];
    return running;
}

// What the recording dynamic environment map holds.
inline DynamicEnvmapParam& DEnvmap()
{
    // Lives as long as the program: the DEnvmapSet entry writes it and DEnvmapGet hands it back.
    static DynamicEnvmapParam p{};
    return p;
}

inline void Note(const char* what, std::vector<float> v = {}) { MgrCalls().push_back({what, std::move(v)}); }

// The lambdas fill the table by position, so their order must follow the member order of
// FnrGameMgrCalls. Several share a signature (Mono, Sepia and ToneRate take one float), and the
// compiler would accept two of them exchanged. Only the first entry and GetAmbient look at
// Running; the others record whatever the flags say.
inline const FnrGameMgrCalls& Recorder()
{
    static const FnrGameMgrCalls calls = {
        [](PxSint32 kind) -> PxBool { return kind >= 0 && kind < FNR_MGR_KIND_NUM && Running()[kind]; },
        [] { Note("PEffectOn"); },
        [](PxSint32 t) { Note("PEffectOnEach", {float(t)}); },
        [] { Note("PEffectOffAll"); },
        [](BlurParam* p) { Note("Blur", {p->BlurWidth, p->BlurRate}); },
        [](PxFloat32 r) { Note("Mono", {r}); },
        [](PxFloat32 r) { Note("Sepia", {r}); },
        [](PxFloat32 r, PxFloat32 g, PxFloat32 b) { Note("Solarization", {r, g, b}); },
        [](PxFloat32 d) { Note("Postarization", {d}); },
        [](PxFloat32 w, PxFloat32 h) { Note("Mosaic", {w, h}); },
        [](LightScatteringParam* p) {
            // Sixteen values: Ray at 0 to 2, Mie at 3 to 5, Color at 6 to 8, Vector at 9 to 11,
            // then Mg, LightScale, Depth and DebugFlag at 12 to 15.
            Note("LightScattering", {p->Ray.r, p->Ray.g, p->Ray.b, p->Mie.r, p->Mie.g, p->Mie.b, p->Color.r, p->Color.g,
                                     p->Color.b, p->Vector.x, p->Vector.y, p->Vector.z, p->Mg, p->LightScale, p->Depth,
                                     p->DebugFlag});
        },
        [](const DoFParam* p) {
            Note("DoF", {p->BlurWidth, p->FocusNearStart, p->FocusNearEnd, p->FocusFarStart, p->FocusFarEnd});
        },
        [](GlareParam* p) { Note("GlareOn", {p ? 1.0f : 0.0f}); },
        [] { Note("GlareOff"); },
        [](GlareParam* p) { Note("ToneGlareOn", {p ? 1.0f : 0.0f}); },
        [] { Note("ToneGlareOff"); },
        [](GlareParam* p) { Note("GlareParam", {p->GlareWidth, p->GlarePower, p->GlareLimit}); },
        [](PxFloat32 v) { Note("ToneRate", {v}); },
        [](PxFloat32 v) { Note("Tint", {v}); },
        [](PxSint32 scene, PxSint32 id, PxFloat32 r, PxFloat32 g, PxFloat32 b, const PxVector* pos, PxFloat32 range,
           PxFloat32 rangeFar, PxFloat32 interp) -> PxBool {
            // The position is copied out of the pointer now, since the caller's vector may be gone
            // when the test reads the record. It lands at 5 to 7, after scene, id and colour.
            Note("PointLight", {float(scene), float(id), r, g, b, pos->x, pos->y, pos->z, range, rangeFar, interp});
            return 1;
        },
        [](PxSint32 scene, PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 interp) -> PxBool {
            Note("Ambient", {float(scene), r, g, b, interp});
            return 1;
        },
        []() -> PxBool {
            Note("FogOff");
            return 1;
        },
        [](PxBool on) { Note("FogEnable", {float(on)}); },
        [](PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 n, PxFloat32 f, PxBool interp, PxFloat32 frames) -> PxBool {
            Note("FogSet", {r, g, b, n, f, float(interp), frames});
            return 1;
        },
        [](float v) { Note("LSSolar", {v}); },
        [](float v) { Note("LSRayleigh", {v}); },
        [](float s, float g) { Note("LSMie", {s, g}); },
        [](float v) { Note("LSTurbidity", {v}); },
        [](float v) { Note("LSIn", {v}); },
        [](float v) { Note("LSOut", {v}); },
        [](PxSint32 m, PxSint32 d) -> PxSint32 {
            Note("LSMonthDay", {float(m), float(d)});
            return 0;
        },
        [](PxSint32 h, PxSint32 m) { Note("LSHourMinute", {float(h), float(m)}); },
        [](float la, float lo) { Note("LSLatLon", {la, lo}); },
        [](float v) { Note("LSStdLon", {v}); },
        [](float r, float g, float b) { Note("LSWave", {r, g, b}); },
        [](float r, float g, float b) { Note("LSVisual", {r, g, b}); },
        [](float v) { Note("LSNorth", {v}); },
        [](ZtVectorQNGL& u) -> PxBool {
            Note("LSSky");
            // Sky gives 1 to 4 and ground 5 to 8, so a test can tell which of the two reached a
            // uniform.
            u = ZtVectorQNGL(1.0f, 2.0f, 3.0f, 4.0f);
            return 1;
        },
        [](ZtVectorQNGL& u) -> PxBool {
            Note("LSGround");
            u = ZtVectorQNGL(5.0f, 6.0f, 7.0f, 8.0f);
            return 1;
        },
        [](PxSint32 id) -> PxBool {
            Note("ShadowEnable", {float(id)});
            return 1;
        },
        [](PxSint32 id) -> PxBool {
            Note("ShadowDisable", {float(id)});
            return 1;
        },
        [](const PxMatrix* m) { Note("ShadowMatrix", std::vector<float>(m->m, m->m + 16)); },
        [](PxFloat32 top, PxFloat32 bottom, PxFloat32 left, PxFloat32 right, PxFloat32 front, PxFloat32 back) {
            Note("ShadowBox", {top, bottom, left, right, front, back});
        },
        [](const LightingPeer::ShadowParam* p, PxSint32 id) -> PxBool {
            // The id is noted first although it is the second argument; the fields of the
            // parameter block follow from index 1.
            Note("ShadowParam", {float(id), float(p->Type), p->Pos.x, p->Pos.y, p->Pos.z, p->Dir.x, p->Dir.y, p->Dir.z,
                                 float(p->FoV), p->zNear, p->zFar, p->ShadowR, p->ShadowG, p->ShadowB,
                                 float(p->auto_shadow_clip)});
            return 1;
        },
        [](PxSint32 kind) { Note("ShadowKind", {float(kind)}); },
        [](PxSint32 env, PxSint32 n, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w) {
            Note("EnvUniform", {float(env), float(n), x, y, z, w});
        },
        [](PxSint32 env, PxFloat32 bias) { Note("EnvLodBias", {float(env), bias}); },
        [](const DynamicEnvmapParam* p) {
            // The whole block is kept but only the switch and target are noted. A module that gets
            // the block, changes a field and sets it again therefore finds its earlier changes.
            DEnvmap() = *p;
            Note("DEnvmapSet", {float(p->m_bSwitch), p->m_TargetPos.x, p->m_TargetPos.y, p->m_TargetPos.z});
        },
        [](DynamicEnvmapParam* p) -> PxBool {
            *p = DEnvmap();
            Note("DEnvmapGet");
            return 1;
        },
        [](PxSint32 scene, PxSint32 id, PxFloat32 r, PxFloat32 g, PxFloat32 b, const PxVector* v, PxFloat32 interp,
           PxSint32 ts, PxSint32 ti) -> PxBool {
            Note("Parallel", {float(scene), float(id), r, g, b, v->x, v->y, v->z, interp, float(ts), float(ti)});
            return 1;
        },
        [](PxSint32 scene, PxFloat32* r, PxFloat32* g, PxFloat32* b) -> PxBool {
            Note("GetAmbient", {float(scene)});
            *r = *g = *b = 0.5f;
            // The colour is filled in even when the light manager is stopped; only the answer
            // changes, so a module has to go by the return value.
            return Running()[FNR_MGR_LIGHT];
        },
        [](PxSint32 scene, PxSint32 id, PxFloat32* r, PxFloat32* g, PxFloat32* b, PxVector* v) -> PxBool {
            // Answers for any scene and id with white light straight down, a direction of length
            // 1.
            Note("GetParallel", {float(scene), float(id)});
            *r = *g = *b = 1.0f;
            *v = PxVector(0.0f, -1.0f, 0.0f);
            return 1;
        },
    };
    return calls;
}

// Base for tests that play game modules: built on the parameter engine, it has the recorder in
// place from construction to destruction.
class GameMomEngine : public fnktest::ParamEngine {
protected:
    GameMomEngine()
    {
        // A registry takes these modules once and a second attach returns false, so a derived
        // fixture must not attach them again.
        EXPECT_TRUE(FnrAttachGameMomentums(moms));
        // Record and flags outlive a test, so both are reset here; otherwise calls or a stopped
        // manager from the test before would carry over.
        MgrCalls().clear();
        for (int k = 0; k < FNR_MGR_KIND_NUM; ++k) Running()[k] = true;
        FnrSetGameMgrCalls(&Recorder());
    }
    // Takes the recorder out again, so tests without this fixture do not write into the record.
    ~GameMomEngine() override { FnrSetGameMgrCalls(nullptr); }

    // The calls named `what` since the last clear.
    std::vector<MgrCall> Calls(const std::string& what) const
    {
        // Copies the matches, so the result stays good after the next Step clears the record.
        std::vector<MgrCall> out;
        for (const MgrCall& c : MgrCalls())
            if (c.what == what) out.push_back(c);
        return out;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        // Keeps the order of the calls, which lets a test check sequence as well as presence.
        for (const MgrCall& c : MgrCalls()) out.push_back(c.what);
        return out;
    }
    // One frame with the record cleared first.
    void Step(float rate = 1.0f)
    {
        // Clearing before the frame leaves just this frame's calls; a test that needs calls from
        // several frames must use Frame directly.
        MgrCalls().clear();
        Frame(rate);
    }
    // Null while there is no leaf, so tests check it before use.
    QmkSpangleBase* Spangle() { return Leaf() ? Leaf()->_getSpangle() : nullptr; }
};

}  // namespace fnrtest
