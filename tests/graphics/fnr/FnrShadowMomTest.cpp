// The shadow map (5003), shadow switch (5004) and scattering profile (10311)
// modules through a trunk: the shadow parameters built from the module
// matrix and the renderable, the box, the map disabled at the window's end,
// and the model renderable's switches, profile bits and user uniform.
#include "fnr/FnrLightMom.h"
#include "GameMomFixture.h"
#include "PxCaptureOutput.h"
#include "QmkQNSpangleObject.h"

#include <cmath>

using namespace fnrtest;

namespace {

class FnrShadowMomTest : public GameMomEngine {
protected:
    // Leaves of type 0 get the real model renderable instead of the recording one.
    void UseModels()
    {
        QmkEraseDefaultSpangleServer();
        delete spangles;
        spangles = new QmkSpangleServer(0);
        spangles->AttachSpangle(QmkQNSpangleObject::SetUp, QmkQNSpangleObject::GetId);
        QmkSetDefaultSpangleServer(spangles);
    }
    QmkQNSpangleObject* Model() { return dynamic_cast<QmkQNSpangleObject*>(Spangle()); }
    // One model leaf (resource type 0) running `moms`.
    void PlayModel(const std::string& moms)
    {
        Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=0\nmomlist id=0\n" + moms);
    }
    // Map 1, the plain kind, 30 degrees, box extents 1..6 around the renderable.
    static std::string Shadow(const std::string& fov = "30.0", int clip = 0, int kind = 0)
    {
        return "mom id=5003 end=2.0 params=1," + fov + ",0.5,80.0,0," + std::to_string(kind) + "," +
               std::to_string(clip) + ",1.0,2.0,3.0,4.0,5.0,6.0\n";
    }
};

}  // namespace

TEST_F(FnrShadowMomTest, ShadowMapFromTheModuleMatrixAndTheRenderablesBox)
{
    Play("mom id=200 params=0.25,0.5,0.75,1.0,0,0\nmom id=0 params=10.0,20.0,30.0,0,0\n" + Shadow());
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"ShadowMatrix", "ShadowBox", "ShadowParam", "ShadowEnable", "ShadowKind"}));
    const auto p = Calls("ShadowParam");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].v[0], 1.0f);    // map
    EXPECT_EQ(p[0].v[1], 1.0f);    // spot for kind 0
    EXPECT_FLOAT_EQ(p[0].v[2], 10.0f);
    EXPECT_FLOAT_EQ(p[0].v[3], 20.0f);
    EXPECT_FLOAT_EQ(p[0].v[4], 30.0f);
    EXPECT_NEAR(p[0].v[7], 1.0f, 1e-6f);   // forward, just off the axis
    EXPECT_NEAR(p[0].v[6], 0.0001f, 1e-6f);
    EXPECT_EQ(p[0].v[8], float(ZtAngle32(30.0f * 182.04443f)));
    EXPECT_FLOAT_EQ(p[0].v[9], 0.5f);
    EXPECT_FLOAT_EQ(p[0].v[10], 80.0f);
    EXPECT_FLOAT_EQ(p[0].v[12], Spangle()->GetMaterialColorG());
    const auto m = Calls("ShadowMatrix");
    const float x = m[0].v[12], y = m[0].v[13], z = m[0].v[14];
    EXPECT_EQ(Calls("ShadowBox")[0].v, (std::vector<float>{y + 1, y - 2, x - 3, x + 4, z + 5, z - 6}));
    EXPECT_EQ(Calls("ShadowKind")[0].v[0], 0.0f);
    // Frames 1 and 2 are inside the window; then the map is disabled once.
    Step();
    Step();
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"ShadowDisable"}));
    EXPECT_EQ(Calls("ShadowDisable")[0].v[0], 1.0f);
    Step();
    EXPECT_TRUE(MgrCalls().empty());
}

TEST_F(FnrShadowMomTest, AutomaticClipSkipsTheBoxAndOtherKindsAreParallel)
{
    Play(Shadow("30.0", 1, 2));
    Step();
    EXPECT_TRUE(Calls("ShadowBox").empty());
    ASSERT_EQ(Calls("ShadowParam").size(), 1u);
    EXPECT_EQ(Calls("ShadowParam")[0].v[1], 0.0f);
    EXPECT_EQ(Calls("ShadowParam")[0].v[14], 1.0f);
    EXPECT_EQ(Calls("ShadowKind")[0].v[0], 2.0f);
}

TEST_F(FnrShadowMomTest, AFieldOfViewBelowOneAngleUnitDisablesTheMapAndASentOneReplacesIt)
{
    Play(Shadow("0.005"));
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"ShadowDisable"}));
    Play("mom id=700 params=[[0]],45.0\nmom id=700 params=[[2]],9.0\n" + Shadow("0.005"));
    Step();
    ASSERT_EQ(Calls("ShadowParam").size(), 1u);
    EXPECT_EQ(Calls("ShadowParam")[0].v[8], float(ZtAngle32(45.0f * 182.04443f)));
    EXPECT_FLOAT_EQ(Calls("ShadowParam")[0].v[10], 9.0f);
}

TEST_F(FnrShadowMomTest, AHugeFieldOfViewSaturatesAndANaNOneDisablesTheMap)
{
    Play(Shadow("1.0e30"));
    Step();
    ASSERT_EQ(Calls("ShadowParam").size(), 1u);
    EXPECT_EQ(Calls("ShadowParam")[0].v[8], float(INT32_MAX));
    Play(Shadow("0x7FC00000"));  // the bit pattern of a NaN
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"ShadowDisable"}));
}

TEST_F(FnrShadowMomTest, ShadowMapIsRefusedWithoutTheShadowManager)
{
    Running()[FNR_MGR_SHADOW] = false;
    PxCaptureOutput out;
    Play(Shadow());
    Step();
    Step();
    Step();
    Step();
    EXPECT_TRUE(MgrCalls().empty());
    EXPECT_NE(out.Text().find("FNR: module 5003 needs the shadow manager, which is not running"), std::string::npos);
}

TEST_F(FnrShadowMomTest, ShadowSwitchesOfAModelFromWordsOrSentValues)
{
    UseModels();
    struct Row {
        std::string moms;
        QmBool enable, disable, self;
    };
    const Row rows[] = {
        {"mom id=5004 params=1,0,7\n", 1, 0, 1},
        {"mom id=700 params=[[0]],0.5\nmom id=700 params=[[1]],1.0\nmom id=5004 params=1,0,1\n", 0, 1, 1},
        {"mom id=700 params=[[2]],-1.0\nmom id=5004 params=0,0,1\n", 0, 0, 1},   // the marker: own word
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.moms);
        PlayModel(r.moms);
        Step();
        ASSERT_NE(Model(), nullptr);
        EXPECT_EQ(Model()->m_ShadowEnable, r.enable);
        EXPECT_EQ(Model()->m_ShadowDisable, r.disable);
        EXPECT_EQ(Model()->m_ShadowSelfDisable, r.self);
    }
}

TEST_F(FnrShadowMomTest, ScatteringProfileBitsAndTheirMessage)
{
    struct Row {
        int ground, selection;
        unsigned profile;
    };
    const Row rows[] = {{0, 1, 0x43}, {1, 1, 0x63}, {0, 0, 0x03}, {0, 2, 0x41}, {0, 3, 0x00}, {1, 3, 0x20}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.profile);
        PxCaptureOutput out;
        Play("mom id=10311 params=" + std::to_string(r.ground) + "," + std::to_string(r.selection) + "\n");
        Step();
        ASSERT_NE(Mom<_fnmLightScatteringAssist>(), nullptr);
        EXPECT_EQ(unsigned(Mom<_fnmLightScatteringAssist>()->m_profile), r.profile);
        char line[64];
        std::snprintf(line, sizeof line, "LS_Assist profile 0x%0x", r.profile);
        EXPECT_NE(out.Text().find(line), std::string::npos) << out.Text();
    }
}

TEST_F(FnrShadowMomTest, ScatteringProfileReachesOnlyModelsWithTheGroundOrSkyUniform)
{
    // A leaf of another resource type: nothing is asked of the manager.
    Play("mom id=10311 params=1,1\n");
    Step();
    EXPECT_TRUE(MgrCalls().empty());
    // A model leaf whose renderable is not a model: nothing either.
    PlayModel("mom id=10311 params=1,1\n");
    Step();
    EXPECT_TRUE(MgrCalls().empty());

    UseModels();
    PlayModel("mom id=10311 params=1,1\n");
    Step();
    ASSERT_NE(Model(), nullptr);
    Model()->SetShaderDrawUserProfile(0x100);
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"LSGround"}));
    EXPECT_EQ(Model()->GetShaderDrawUserProfile(), 0x163u);
    PlayModel("mom id=10311 params=0,2\n");
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"LSSky"}));
    EXPECT_EQ(Model()->GetShaderDrawUserProfile(), 0x41u);
}
