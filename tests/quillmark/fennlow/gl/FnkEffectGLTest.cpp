// Sample effects played through the real graphics binding: their packs'
// textures become resources, their primitive leaves draw textured quads that
// land on the pixels, and everything they made is gone once they end.
#include "../../../fuzz/FuzzExact.h"
#include "../../kernel/QmkRuntimeFixture.h"
#include "FbdaSamples.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmGeometry.h"
#include "FnmParamRegister.h"
#include "Prim/qnPrimitive.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkPrimitive.h"
#include "QmkRBLSystem.h"
#include "QmkServer.h"
#include "QmkSpangleBase.h"
#include "qnGLFixture.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Sets up what a trunk needs to draw for real: a GL context from the base fixture, a view of 8 by
// 8 units, the essence and spangle servers, and a momentum server that knows the geometry and
// parameter modules. The test plays each sample to its end and compares heap counts around it.
class FnkEffectGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        // The base may skip the test. Nothing below is created then, and TearDown makes the same
        // check before it releases anything.
        if (IsSkipped()) return;
        qnMakeOrthoMatrix(&proj_, -4, 4, -4, 4, 0.1f, 100.0f);
        qnSetProjection(&proj_, QNE_PROJECTION_TYPE_ORTHO);
        QmMatrix view;
        QmkMatrixUnit(&view);
        // Moves the scene 10 units in front of the eye, between the near plane at 0.1 and the far
        // plane at 100.
        view.m[14] = -10.0f;
        QmkEnv* env = QmkEnvGet();
        env->SetCurrentMatrix(&view);
        env->SetScreenSize(kSize, kSize);
        QmMatrix p;
        std::memcpy(p.m, proj_.m, sizeof p.m);
        env->SetProjectionMatrix(&p);
        essences_ = new QmkEssenceServer();
        spangles_ = new QmkSpangleServer(0);
        QmkSetupQuillmarkRBLSystem(essences_, spangles_);
        moms_ = new FnkMomServer();
        FnmAttachGeometryMomentum(moms_);
        FnmRegisterParamMomentums(moms_);
        FnkSetDefaultMomentumServer(moms_);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // Teardown runs against the order of SetUp: the default is withdrawn before its server
            // is deleted, and the RBL system exits while the two servers it was given still exist.
            FnkEraseDefaultMomentumServer();
            delete moms_;
            QmkExitQuillmarkRBLSystem();
            delete spangles_;
            delete essences_;
        }
        QnGLTest::TearDown();
    }
    long Lit()
    {
        std::vector<uint8_t> px(size_t(4 * kSize * kSize));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        long n = 0;
        // Alpha is left out, so a black pixel counts as unlit whatever its alpha.
        for (size_t i = 0; i < px.size(); i += 4) n += (px[i] | px[i + 1] | px[i + 2]) != 0;
        return n;
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlives the
    // servers created in between.
    QmkRuntime runtime_{8u << 20};
    QNS_MATRIX44 proj_;
    QmkEssenceServer* essences_ = nullptr;
    QmkSpangleServer* spangles_ = nullptr;
    FnkMomServer* moms_ = nullptr;
};

// Image bytes in an aligned block of exactly their size.
struct Aligned {
    explicit Aligned(const fbda::Bytes& b) : store(b), size(QmUint32(b.size())) {}
    QmChunk* Chunk() { return store.As<QmChunk>(); }
    fuzzsupport::Exact store;
    QmUint32 size;
};

// A coordinate model for the samples that follow nodes: node n on a turning ring.
class RingModel : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32 node) override
    {
        QmkMatrixUnit(out);
        // The step is an eighth of a turn, so nodes 0 to 7 spread evenly round the ring and node 8
        // would land on node 0 again.
        const float a = turn + 0.785398f * float(node);
        out->m[12] = 1.5f * std::cos(a), out->m[13] = 1.5f * std::sin(a);
        return 1;
    }
    float turn = 0.0f;
};

}  // namespace

TEST_F(FnkEffectGLTest, TheSampleEffectsDrawTheirQuadsAndLeaveNothingBehind)
{
    for (const fbda::SampleEffect& sample : fbda::SampleEffects()) {
        SCOPED_TRACE(sample.name);
        // Taken before the inner block and compared after it, when trunk, model and instance have
        // been destroyed in that order. The image blocks are declared outside because the instance
        // works on their chunks.
        const QmSint32 heapBefore = QmkHeapGetAllocNumber();
        Aligned data(fbda::Write(*fbda::Parse(sample.text, nullptr)));
        Aligned pack(fbda::WritePack(sample.pack));
        {
            FnkDataInst inst(data.Chunk(), data.size, 0, 0);
            ASSERT_EQ(inst.GetTrunkDataNum(), 1u);
            ASSERT_EQ(inst.AttachResource(pack.Chunk(), pack.size), 1u);
            ASSERT_EQ(inst.GetErrorCode(), FNK_ERR_NONE);
            ASSERT_NE(inst.GetResourcePtr(0), nullptr);
            RingModel model;
            FnkTrunk trunk(1.0f);
            ASSERT_TRUE(trunk.Start(&inst, 0, &model, nullptr, nullptr));
            long lit = 0;
            int frames = 0;
            // Carried round a small circle, so trailing effects have a path.
            QmMatrix place;
            QmkMatrixUnit(&place);
            // The cap of 400 frames ends the loop for an effect that never finishes, which the
            // CheckFinish expectation then reports instead of the test hanging.
            while (!trunk.CheckFinish() && frames < 400) {
                place.m[12] = 1.5f * std::cos(0.3f * float(frames)), place.m[13] = 1.5f * std::sin(0.3f * float(frames));
                trunk.SetMasterMatrix(&place);
                model.turn = 0.2f * float(frames);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                trunk.ServerExec(1.0f);
                trunk.ServerDraw();
                trunk.ServerPostExec();
                // Samples the ninth frame, after its draw and before the next clear. An effect
                // that ends earlier leaves the count at 0 and fails.
                if (frames == 8) lit = Lit();
                ++frames;
            }
            EXPECT_GT(lit, 200) << "the first quads are on the screen";
            EXPECT_TRUE(trunk.CheckFinish()) << "the effect reached its end time";
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
        EXPECT_EQ(QmkHeapGetAllocNumber(), heapBefore);
    }
}
