// The render system on a size x size framebuffer for GL tests and benchmarks:
// a GLX context with a framebuffer object and the standard shader built (when
// a display is there), the render system, a scene runtime, and one
// environment with a camera looking down -z at the origin and a full screen.
// Needs QN_SHADER_DIR.
#pragma once

#include "GL/qnGL.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "DvSystem.h"
#include "GLXTestContext.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Builds, in one constructor, the layers a drawing test needs: the GL target and shader, then the
// render system, then the scene runtime, then an environment with its camera and screen. The
// memory handed to those systems belongs to the members, and the server and the environment are
// installed as the current ones through raw pointers, so the object has to outlive their use.
// Without a GL context the first layer is skipped and the rest is still built; hasGL tells which
// case it is.
struct DvRenderWorld {
    // Declared first and so destroyed last: the context is still there while the other members go.
    std::unique_ptr<GLXTestContext> gl;
    bool hasGL = false;
    GLuint fbo = 0, rb[2] = {};
    DvSystemConfigure cfg{};
    std::vector<unsigned char> buffer, runtime = std::vector<unsigned char>(16 << 20);
    std::vector<Uint64> registry;
    std::vector<char> work;
    std::unique_ptr<QmkSpangleServer> server;
    std::unique_ptr<DvEnv> env;
    std::unique_ptr<DvCamera> camera;
    std::unique_ptr<DvScreen> screen;

    // Binary mode keeps the bytes as they are; a file that cannot be opened yields an empty
    // string.
    static std::string ReadShader(const char* name)
    {
        std::ifstream in(std::string(QN_SHADER_DIR) + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // entryBytes and vertexBytes size the render system's entry buffer and
    // vertex pool.
    DvRenderWorld(int size, PxSint32 entryBytes, PxSint32 vertexBytes)
    {
        gl = std::make_unique<GLXTestContext>(size, size);
        hasGL = gl->Ok();
        if (hasGL) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(2, rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
            glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size, size);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
            glViewport(0, 0, size, size);
            QNS_CONFIG_GL qc{size, size};
            qnConfigureSystemGL(&qc);
            // The division rounds down, so one more word is added: 20 bytes would take 20 / 8 + 1
            // = 3 words. Uint64 elements also give the block their own alignment.
            registry.assign(qnCalcShaderManageBufferSizeGL(64) / 8 + 1, 0);
            QNS_SHADER_CONFIG sc;
            qnSetUpShaderConfigBasicGL(&sc);
            qnConfigureShaderGL(&sc, registry.data(), 64);
            const std::string v = ReadShader("qnstdshader.vert"), f = ReadShader("qnstdshader.frag");
            work.assign(qnCalcBuildShaderWorkBufferSizeGL(Uint32(v.size()), Uint32(f.size())), 0);
            qnBuildShaderGL(work.data(), v.data(), Uint32(v.size()), f.data(), Uint32(f.size()));
        }
        DvSystemConfigureDefaults(&cfg, size, size);
        // The sizes have to be settled before DvSystemCalcBufferSize, since DvSystemInit is given
        // the same cfg and a block sized from it.
        cfg.system_heap_size = cfg.object_buffer_size = cfg.texture_buffer_size = cfg.store_buffer_size = 0;
        cfg.entry_buffer_size = entryBytes;
        cfg.vtx_pool_size = vertexBytes;
        buffer.resize(DvSystemCalcBufferSize(&cfg) + 64);
        DvSystemInit(nullptr, 0, nullptr, &cfg, buffer.data(), nullptr, 0);
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
        server = std::make_unique<QmkSpangleServer>(4096);
        QmkSetDefaultSpangleServer(server.get());
        env = std::make_unique<DvEnv>(4096);
        camera = std::make_unique<DvCamera>();
        // The eye stands at z = 100, so with near 1 and far 1000 the view takes in z from 99 down
        // to -900.
        const PxVector eye(0, 0, 100, 1), target(0, 0, 0, 1);
        camera->SetLookAt(&eye, &target);
        camera->SetQNFovy(0x2000);
        camera->SetQNAspect(1.0f);
        camera->SetQNZNear(1.0f);
        camera->SetQNZFar(1000.0f);
        screen = std::make_unique<DvScreen>();
        screen->SetRect(0, 0, size, size);
        screen->SetCenter(size / 2, size / 2);
        env->SetCamera(camera.get());
        env->SetScreen(screen.get());
        env->SetSupressRenderSkip(PX_TRUE);
        DvEnvSet(env.get());
    }
};
