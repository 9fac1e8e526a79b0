// A render environment on a GL context: what a render hands the scene
// runtime's environment, and the textures and user-sampler stages set from
// textures and surfaces, refused outside the texture's surfaces.
#include "DvPrimitiveGLFixture.h"
#include "DvTexture.h"
#include "PxCaptureOutput.h"
#include "QmkEnv.h"

#include <string>

namespace {

// Reports print in the debug configuration; release compiles their text out.
void ExpectReported(const std::string& text, const char* message)
{
#if PX_DEBUG
    EXPECT_NE(text.find(message), std::string::npos) << message;
#else
    EXPECT_EQ(text.find(message), std::string::npos) << message;
#endif
}

// The fixture holds two 16 x 16 surfaces and one texture built from both. The pointers start as
// null, so TearDown can tell what a skipped or stopped SetUp never made.
class DvEnvGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        // A skip in the base SetUp only returns from the base, so this check keeps the texture
        // work from running without a context.
        if (IsSkipped()) return;
        for (DvTextureSurface*& s : surface_) s = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
        const DvTextureSurface* list[2] = {surface_[0], surface_[1]};
        texture_ = new DvTexture(list, 2);
        // The valid indices are 0 and 1, and the tests use 2 as the first one past the end.
        ASSERT_EQ(texture_->GetTextureSurfaceCount(), 2);
    }
    void TearDown() override
    {
        // The texture goes before the surfaces it was built from, and both go before the base
        // tears down.
        if (texture_) texture_->Destroy();
        for (DvTextureSurface* s : surface_)
            if (s) s->Destroy();
        DvPrimitiveGL::TearDown();
    }
    // Indexes the array directly without a range check, so pass only stages from 0 to
    // DV_USER_SAMPLER_NUM - 1.
    DvTextureUnit* Stage(PxSint32 stage) const { return env_->_getDrawControlParam()->_dv_stage_texture_unit[stage]; }

    DvTextureSurface* surface_[2] = {};
    DvTexture* texture_ = nullptr;
};

TEST_F(DvEnvGL, TheSceneRuntimeEnvironmentGetsTheViewOfTheCamera)
{
    Render();
    PxMatrix view;
    camera_->GetMatrix(&view);
    // A translated view makes sure the loop below does not merely compare two identity matrices.
    ASSERT_EQ(view.m[14], -100.0f);   // the eye at z 100
    const QmMatrix* got = env_->GetQmkEnv()->GetCurrentMatrix();
    ASSERT_NE(got, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got->m[i], view.m[i]) << i;
}

TEST_F(DvEnvGL, ATextureTakesTheUnitOfItsSurfaceAndAnIndexOutsideIsRefused)
{
    ASSERT_TRUE(env_->SetTexture(texture_, 1));
    EXPECT_EQ(env_->_getCurrentTexture(), texture_);
    EXPECT_EQ(env_->_getCurrentTextureUnit(), texture_->GetTextureUnit(1));

    // Capture starts after the accepted call, so the text holds only what the refused calls print.
    PxCaptureOutput out;
    EXPECT_FALSE(env_->SetTexture(texture_, 2));
    EXPECT_FALSE(env_->SetTexture(texture_, -1));
    EXPECT_FALSE(env_->SetTexture(nullptr, 0));
    ExpectReported(out.Text(), "Bad texture index.");
    // A refused call must leave the earlier choice alone. That choice was unit 1, so a fallback to
    // index 0 would show as well.
    EXPECT_EQ(env_->_getCurrentTexture(), texture_);
    EXPECT_EQ(env_->_getCurrentTextureUnit(), texture_->GetTextureUnit(1));

    env_->SetTextureSurface(surface_[0]);
    EXPECT_EQ(env_->_getCurrentTextureUnit(), surface_[0]->_getTextureUnit());
    // A null surface clears the current unit, whereas a null texture above is refused.
    env_->SetTextureSurface(nullptr);
    EXPECT_EQ(env_->_getCurrentTextureUnit(), nullptr);
}

TEST_F(DvEnvGL, StagesTakeTextureUnitsWithinTheSurfacesAndASurfaceOrNone)
{
    ASSERT_TRUE(env_->SetStageTexture(DV_USER_SAMPLER_CUBE_2, texture_, 0));
    EXPECT_EQ(Stage(DV_USER_SAMPLER_CUBE_2), texture_->GetTextureUnit(0));

    PxCaptureOutput out;
    EXPECT_FALSE(env_->SetStageTexture(DV_USER_SAMPLER_CUBE_2, texture_, 2));
    ExpectReported(out.Text(), "Bad texture index.");
    EXPECT_EQ(Stage(DV_USER_SAMPLER_CUBE_2), texture_->GetTextureUnit(0));
    // Drops the index message, so the next search sees only the reports about the stage number.
    out.Clear();
    EXPECT_FALSE(env_->SetStageTexture(DV_USER_SAMPLER_NUM, texture_, 0));
    EXPECT_FALSE(env_->SetStageTextureSurface(-1, surface_[0]));
    ExpectReported(out.Text(), "Bad multi texture stage number.");

    ASSERT_TRUE(env_->SetStageTextureSurface(DV_USER_SAMPLER_2D_1, surface_[1]));
    EXPECT_EQ(Stage(DV_USER_SAMPLER_2D_1), surface_[1]->_getTextureUnit());
    ASSERT_TRUE(env_->SetStageTextureSurface(DV_USER_SAMPLER_2D_1, nullptr));
    EXPECT_EQ(Stage(DV_USER_SAMPLER_2D_1), nullptr);
    // The cube stage still holds a unit of texture_, so the stages are emptied before TearDown
    // destroys the texture and surfaces.
    for (PxSint32 s = 0; s < DV_USER_SAMPLER_NUM; ++s) env_->SetStageTextureUnit(s, nullptr);
}

}  // namespace
