// The render-pass and model parameter modules through a trunk: the pinned
// translation, a model's uniform, profile and sampler, the dynamic
// environment map, the render passes' uniform and level-of-detail bias, and
// the two inactive modules.
#include "fnr/FnrRenderParamMom.h"
#include "EnvMgr.h"
#include "GameMomFixture.h"
#include "Node/qnObject.h"
#include "PxCaptureOutput.h"
#include "QmkDataTransfer.h"
#include "QmkQNSpangleObject.h"
#include "Shader/qnShader.h"

#include <unistd.h>

using namespace fnrtest;

namespace {

class FnrRenderParamMomTest : public GameMomEngine {
protected:
    void UseModels()
    {
        QmkEraseDefaultSpangleServer();
        delete spangles;
        spangles = new QmkSpangleServer(0);
        spangles->AttachSpangle(QmkQNSpangleObject::SetUp, QmkQNSpangleObject::GetId);
        QmkSetDefaultSpangleServer(spangles);
    }
    void PlayModel(const std::string& moms)
    {
        Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=0\nmomlist id=0\n" + moms);
    }
    QmkQNSpangleObject* Model() { return dynamic_cast<QmkQNSpangleObject*>(Spangle()); }
};

// Reads the model's protected sampler names (through a member pointer: the
// model is no SamplerPeek to cast to).
struct SamplerPeek : QmkQNSpangleObject {
    static QmUint32 Get(QmkQNSpangleObject* m, int slot) { return (m->*&SamplerPeek::m_UserSampler)[slot]; }
    static const ObjectUserUniformElement& Uniform(QmkQNSpangleObject* m, int n)
    {
        return (m->*&SamplerPeek::m_pUserUniform)[n];
    }
};

}  // namespace

TEST_F(FnrRenderParamMomTest, TranslateErasePinsTheNamedComponentsToTheOrigin)
{
    struct Row {
        int   which;
        float x, y, z;
    };
    const Row rows[] = {{3, 1, 2, 0}, {1, 0, 2, 3}, {2, 1, 0, 3}, {4, 0, 0, 3}, {5, 1, 0, 0}, {6, 0, 2, 0},
                        {0, 0, 0, 0}, {9, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.which);
        Play("mom id=0 params=1.0,2.0,3.0,0,0\nmom id=5080 params=" + std::to_string(r.which) + ",0\n");
        Step();
        Step();
        const QmVector p = Pos();
        EXPECT_FLOAT_EQ(p.x, r.x);
        EXPECT_FLOAT_EQ(p.y, r.y);
        EXPECT_FLOAT_EQ(p.z, r.z);
    }
}

TEST_F(FnrRenderParamMomTest, RenderPassUniformAndLodBiasTakeSentValuesForThatFrame)
{
    Play("mom id=700 end=0.0 params=[[1]],5.0\nmom id=10153 params=3,1.0,2.0,3.0,4.0\n"
         "mom id=700 end=0.0 params=[[0]],-2.0\nmom id=10154 params=0.5\n");
    Step();
    EXPECT_EQ(Calls("EnvUniform")[0].v, (std::vector<float>{float(ENV_ID_GAME), 3, 1, 5, 3, 4}));
    auto lod = Calls("EnvLodBias");
    ASSERT_EQ(lod.size(), 3u);
    EXPECT_EQ(lod[0].v, (std::vector<float>{float(ENV_ID_GAME), -2.0f}));
    EXPECT_EQ(lod[1].v, (std::vector<float>{float(ENV_ID_SHADOW0), -2.0f}));
    EXPECT_EQ(lod[2].v, (std::vector<float>{float(ENV_ID_SHADOW1), -2.0f}));
    Step();
    EXPECT_EQ(Calls("EnvUniform")[0].v, (std::vector<float>{float(ENV_ID_GAME), 3, 1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(Calls("EnvLodBias")[2].v[1], 0.5f);
}

TEST_F(FnrRenderParamMomTest, RenderPassModulesAreRefusedWithoutTheRenderPasses)
{
    Running()[FNR_MGR_ENV] = false;
    PxCaptureOutput out;
    Play("mom id=10154 params=0.5\n");
    Step();
    EXPECT_TRUE(MgrCalls().empty());
    EXPECT_NE(out.Text().find("FNR: module 10154 needs the render pass manager, which is not running"), std::string::npos);
}

TEST_F(FnrRenderParamMomTest, DynamicEnvmapTargetInTheModuleSpaceFollowsIt)
{
    DEnvmap() = {};
    Play("mom id=0 params=2.0,0.0,0.0,0,0\nmom id=10152 params=1,1,0.0,5.0,0.0\n");
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"DEnvmapSet", "DEnvmapGet", "DEnvmapSet"}));
    EXPECT_EQ(DEnvmap().m_bSwitch, 1);
    EXPECT_FLOAT_EQ(DEnvmap().m_TargetPos.x, 2.0f);   // the module's translation applied
    EXPECT_FLOAT_EQ(DEnvmap().m_TargetPos.y, 5.0f);
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"DEnvmapGet", "DEnvmapSet"}));
    EXPECT_EQ(DEnvmap().m_bSwitch, 1);   // the switch read back is kept

    // A world target is set once, at the start.
    Play("mom id=1 params=1.0,0.0,0.0,0,0\nmom id=10152 params=0,0,7.0,8.0,9.0\n");
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"DEnvmapSet"}));
    EXPECT_EQ(Calls("DEnvmapSet")[0].v, (std::vector<float>{0, 7, 8, 9}));
    Step();
    EXPECT_TRUE(MgrCalls().empty());
}

TEST_F(FnrRenderParamMomTest, ModelProfileUniformAndSamplerReachOnlyModels)
{
    // Not a model: nothing, and no fault.
    PlayModel("mom id=10102 params=0\nmom id=10100 params=0,1.0,2.0,3.0,4.0\n");
    Step();

    UseModels();
    PlayModel("mom id=10311 params=1,1\nmom id=10102 params=0\n");
    Step();
    ASSERT_NE(Model(), nullptr);
    EXPECT_EQ(Model()->GetShaderDrawUserProfile(), 0u);   // the scattering bits are cleared
    PlayModel("mom id=10102 params=2053\nmom id=10100 params=0,1.0,2.0,3.0,4.0\nmom id=10100 params=99,1.0,2.0,3.0,4.0\n");
    Step();
    EXPECT_EQ(Model()->GetShaderDrawUserProfile(), 2053u);

    // The sampler takes the first texture of the render buffer's list.
    QNS_TEXINFO info{};
    info.TexName = 77;
    QNS_TEXLIST list{1, &info};
    _qmkBufferManagerInit();
    QmkBufferManagerAttach(&list, 200, 0);
    ASSERT_EQ(QmkBufferManagerGetData(200, nullptr), &list);
    PlayModel("mom id=10151 params=2,200\nmom id=10151 params=3,201\n");
    Step();
    EXPECT_EQ(SamplerPeek::Get(Model(), 2), 77u);
    EXPECT_EQ(SamplerPeek::Get(Model(), 3), 0u);   // no such buffer
    QmkBufferManagerDetach(200);

    PlayModel("mom id=10151 params=6,200\n");   // past the six samplers: refused
    Step();
    ASSERT_NE(Mom<_fnmTextureAdd>(), nullptr);
    EXPECT_TRUE(Mom<_fnmTextureAdd>()->CheckError());
}

#if PX_DEBUG
TEST_F(FnrRenderParamMomTest, InactiveModulesStopTheProgramWithTheirAssertion)
{
    // The framework's output goes to standard output: joined to the death test's stream.
    Play("mom id=10150\n");
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            Step();
        },
        "ASSERT! \"\"No used.\" && 0\" on file momentum/fnm_water_ctrl, 205 line");
    Play("mom id=10157\n");
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            Step();
        },
        "ASSERT! \"\"No used.\" && 0\" on file momentum/fnm_velocitymap_ctrl, 116 line");
}
#endif

// The model's user uniform P[0] takes P[1] to P[4], or the values sent that
// frame, and is marked set; the others and an index past the count stay.
TEST_F(FnrRenderParamMomTest, ModelUserUniformTakesItsWordsOrTheSentValues)
{
    const Uint32 saved = qngShaderConfig.nUserUniform;
    qngShaderConfig.nUserUniform = 3;
    UseModels();
    PlayModel("mom id=10100 params=1,1.0,2.0,3.0,4.0\nmom id=10100 params=3,9.0,9.0,9.0,9.0\n");
    Step();
    ASSERT_NE(Model(), nullptr);
    const ObjectUserUniformElement& one = SamplerPeek::Uniform(Model(), 1);
    EXPECT_EQ(one.bSetFlag, 1);
    EXPECT_EQ((std::vector<float>{one.Vector.x, one.Vector.y, one.Vector.z, one.Vector.w}),
              (std::vector<float>{1, 2, 3, 4}));
    for (int n : {0, 2}) {
        EXPECT_EQ(SamplerPeek::Uniform(Model(), n).bSetFlag, 0) << n;
        EXPECT_EQ(SamplerPeek::Uniform(Model(), n).Vector.x, 0.0f) << n;
    }

    // A sender before the module replaces y for the frame it sends.
    PlayModel("mom id=700 end=0.0 params=[[1]],-5.0\nmom id=10100 params=2,1.0,2.0,3.0,4.0\n");
    Step();
    const ObjectUserUniformElement& two = SamplerPeek::Uniform(Model(), 2);
    EXPECT_EQ((std::vector<float>{two.Vector.x, two.Vector.y, two.Vector.z, two.Vector.w}),
              (std::vector<float>{1, -5, 3, 4}));
    Step();
    EXPECT_EQ(two.Vector.y, 2.0f);
    qngShaderConfig.nUserUniform = saved;
}
