// The data banks' fetch pre-draw against a real GL context: a bank loaded
// while fetch is on draws each new 3-D object under every light pattern and
// draw-flag form (their shader names are registered) and gives the scissor
// and fog back as they were.
#include "DataMgrFetch.h"
#include "DvPrimitiveGLFixture.h"
#include "DvQnShader.h"
#include "MeshBank.h"
#include "Shader/qnShader.h"
#include "qnSampleModels.h"

#include <memory>

using namespace meshtest;

namespace {

constexpr PxSint32 kFetchBank = 20;

class DataMgrFetchGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bank_ = std::make_unique<MeshBankRunning>(MakeCubeBank(), false);   // fetch off
        ASSERT_TRUE(bank_->Ok());
        DataMgr_RegistFetchHooks();
        DvQnSetShaderNameAutoRegist(PX_TRUE);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            DvQnSetShaderNameAutoRegist(PX_FALSE);
            bank_.reset();
        }
        DvPrimitiveGL::TearDown();
    }
    std::unique_ptr<MeshBankRunning> bank_;
};

}  // namespace

TEST_F(DataMgrFetchGL, ABankLoadedWithFetchOnPreDrawsItsObjectsAndRestoresTheState)
{
    struct Case {
        const char* name;
        PxSint32 fetch;
    };
    for (const Case c : {Case{"fetch off", 0}, Case{"fetch on", 1}}) {
        SCOPED_TRACE(c.name);
        DataMgr_EnableFetchShader(c.fetch);
        glDisable(GL_SCISSOR_TEST);
        glScissor(5, 6, 70, 80);
        const Sint32 before = qnGetCurrentShaderProfileNumberGL();
        ASSERT_TRUE(bank_->LoadAt(kFetchBank, MakeCubeBank()));
        ASSERT_NE(DataMgr_GetObject3D(kFetchBank, 0), nullptr);
        // The same model as bank 19's: only the pre-draw's light patterns add names.
        if (c.fetch) {
            EXPECT_GT(qnGetCurrentShaderProfileNumberGL(), before);
        } else {
            EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), before);
        }
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[0], 5);
        EXPECT_EQ(box[1], 6);
        EXPECT_EQ(box[2], 70);
        EXPECT_EQ(box[3], 80);
        JobMgr_ReqFreeDataBank(kFetchBank, PX_TRUE);
        JobMgr_Flush();
        EXPECT_FALSE(DataMgr_IsLoadDataBank(kFetchBank));
    }
}

// The rule itself, on the low-level object: a blended subobject whose GL
// vertex list has a matrix-index array of four components.
TEST(DataMgrFetch, OnlyABlendedGlListWithFourMatrixIndicesIsRejected)
{
    auto strip = qnMakeSampleSkinnedStrip();
    QNS_VTXARRAY_GL* idx = nullptr;
    for (QNS_VTXARRAY_GL& a : strip->arrays)
        if (a.Type & QNF_VTXARRAY_MTXIDX) idx = &a;
    ASSERT_NE(idx, nullptr);
    EXPECT_FALSE(DataMgr_HasFourMatrixVertex(&strip->obj));
    idx->Size = 3;
    EXPECT_FALSE(DataMgr_HasFourMatrixVertex(&strip->obj));
    idx->Size = 4;
    EXPECT_TRUE(DataMgr_HasFourMatrixVertex(&strip->obj));
    strip->subobj.fType &= ~QNF_SUBOBJTYPE_BLEND;   // a rigid subobject never blends
    EXPECT_FALSE(DataMgr_HasFourMatrixVertex(&strip->obj));
    strip->subobj.fType |= QNF_SUBOBJTYPE_BLEND;
    strip->vptr.fType = 0;   // not a GL vertex list
    EXPECT_FALSE(DataMgr_HasFourMatrixVertex(&strip->obj));
    EXPECT_FALSE(DataMgr_HasFourMatrixVertex(nullptr));
}
