// An environment hands its fog to GL through the binding.
#include "QmkEnv.h"
#include "QmkSystem.h"
#include "qnGLFixture.h"

#include <cstdlib>

namespace {

// Each test runs with the base fixture set up first, then the system started on a 1 MiB block;
// teardown undoes this in reverse.
class QmkFogGL : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        area_ = std::aligned_alloc(64, 1u << 20);
        QmkInitQuillmarkSystem(area_, 1u << 20);
    }
    void TearDown() override
    {
        // The system was handed area_, so it exits before that block is freed.
        QmkExitQuillmarkSystem();
        std::free(area_);
        QnGLTest::TearDown();
    }
    static GLfloat Float1(GLenum e)
    {
        // A rejected query leaves v untouched, so it reads as 0 and fails the 120 and 900 checks.
        GLfloat v = 0;
        glGetFloatv(e, &v);
        return v;
    }
    void* area_ = nullptr;
};

}  // namespace

TEST_F(QmkFogGL, EnvironmentFogReachesGLWithItsRangeAndColour)
{
    QmkEnv* env = QmkEnvGet();
    ASSERT_NE(env, nullptr);
    const QmColorReal colour = {0.25f, 0.5f, 0.75f, 0.0f};
    env->SetCurrentFogColor(&colour);
    env->SetCurrentFogRange(-120.0f, 900.0f);  // distances are taken as absolute
    env->SetCurrentFogSwitch(1);
    env->SetCurentFogParam();
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(Float1(GL_FOG_START), 120.0f);
    EXPECT_EQ(Float1(GL_FOG_END), 900.0f);
    GLfloat c[4] = {};
    glGetFloatv(GL_FOG_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 0.25f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    EXPECT_FLOAT_EQ(c[2], 0.75f);
    // The colour went in with alpha 0, yet GL must report 1.
    EXPECT_FLOAT_EQ(c[3], 1.0f);

    env->SetCurrentFogSwitch(0);
    // The parameters are applied again after the switch changes, before GL is queried.
    env->SetCurentFogParam();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}
