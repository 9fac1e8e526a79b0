// A GL context on an unmapped window with a 128 x 128 framebuffer object
// (RGBA8, 24-bit depth) current for each test, the library configured for
// it, and the check that no test leaves a GL error behind.
#pragma once
#include "GL/qnGL.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"
#include "GLXTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using QnGLContext = GLXTestContext;

inline std::string ReadShaderFile(const char* name)
{
    std::ifstream in(std::string(QN_SHADER_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class QnGLTest : public ::testing::Test {
protected:
    static constexpr int kSize = 128;

    static void SetUpTestSuite() { s_ctx = new QnGLContext; }
    static void TearDownTestSuite()
    {
        delete s_ctx;
        s_ctx = nullptr;
    }

    void SetUp() override
    {
        if (!s_ctx->Ok()) GTEST_SKIP() << "no X display with GLX";
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        QNS_CONFIG_GL cfg{kSize, kSize};
        qnConfigureSystemGL(&cfg);
        registry_.assign(qnCalcShaderManageBufferSizeGL(64) / 8 + 1, 0);
        QNS_SHADER_CONFIG sc;
        qnSetUpShaderConfigBasicGL(&sc);
        sc.nMaxParallelLight = 4;
        sc.nMaxPointLight = 4;
        sc.nMaxSpotLight = 4;
        sc.bLightAmbient = QNE_TRUE;
        sc.FogModel = QNE_FOG_LINEAR;
        sc.nUserUniform = 4;
        qnConfigureShaderGL(&sc, registry_.data(), 64);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    void TearDown() override
    {
        if (!s_ctx->Ok()) return;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "a GL error was left behind";
        qnReleaseShaderGL();
        // The registry lives in registry_: a later test of the program must
        // not reach it.
        qngShaderManager = nullptr;
        qngShaderSearchTable = nullptr;
        qngShaderMaxNum = qngShaderCurrentNum = qngBuildShaderCurrentNum = 0;
        glUseProgramObjectARB(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, rb_);
        glDeleteFramebuffers(1, &fbo_);
        while (glGetError() != GL_NO_ERROR) {}
    }

    // Builds every registered profile from the project's shader sources.
    Sint32 BuildShaders()
    {
        const std::string v = ReadShaderFile("qnstdshader.vert"), f = ReadShaderFile("qnstdshader.frag");
        work_.assign(qnCalcBuildShaderWorkBufferSizeGL(Uint32(v.size()), Uint32(f.size())), 0);
        return qnBuildShaderGL(work_.data(), v.data(), Uint32(v.size()), f.data(), Uint32(f.size()));
    }

    // RGBA of pixel (x, y) with y counted from the top, as the screen record does.
    std::array<unsigned, 4> Pixel(int x, int y)
    {
        unsigned char p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    static GLint Int(GLenum e)
    {
        GLint v = 0;
        glGetIntegerv(e, &v);
        return v;
    }
    static GLfloat Float1(GLenum e)
    {
        GLfloat v = 0;
        glGetFloatv(e, &v);
        return v;
    }

    static inline QnGLContext* s_ctx = nullptr;
    GLuint fbo_ = 0, rb_[2] = {};
    std::vector<Uint64> registry_;
    std::vector<char> work_;
};
