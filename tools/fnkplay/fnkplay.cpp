// fnkplay EFFECT.fbda PACK.fbrs -o out.bmp [--frames N] [--frame F] [--size S] [--at X,Y,Z] [--orbit R] [--nodes] [--sorted] [--check]
// Plays the effect's first trunk with every geometry module registered: the
// scene runtime and its graphics binding on an offscreen framebuffer under X,
// a camera at (0, 2, 12) looking at the origin, one execution, draw and
// post-execution a frame at rate 1 for N frames (default 60; fewer when the
// effect ends), the effect placed at X, Y, Z (default the origin) or, with
// --orbit, carried round a circle of radius R about it (0.12 radians a frame)
// as a swung or thrown object would carry it. With --nodes the trunk's
// coordinate model is a stand-in whose eight nodes turn round a ring of
// radius 2.5 about the placement (0.1 radians a frame). With --sorted the
// trunk's renderables, and what its modules attach, go through a sort order as
// the render system keeps it (opaque near to far, then translucent far to
// near), so that an element placed in that order (the frame-buffer copy) acts
// at its point. Render buffer 1 ("GameBuffer") is a texture of the frame's
// size. Frame F (default N - 1) is read back and written as a BMP.
// With --check it fails unless that frame has drawn pixels and no GL error
// was raised.
#include "BmpWrite.h"
#include "FnkMomServer.h"
#include "FnmParamRegister.h"
#include "fnr/FnrGameMom.h"
#include "FnkTrunk.h"
#include "FnmGeometry.h"
#include "GL/qnGL.h"
#include "AlignedFile.h"
#include "QmkCamera.h"
#include "QmkDataTransfer.h"
#include "QmkEnv.h"
#include "QmkMath.h"
#include "QmkRBLSystem.h"
#include "QmkServer.h"
#include "QmkSortManager.h"
#include "QmkSpangleBase.h"
#include "QmkSystem.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A coordinate model with eight nodes on a turning ring.
class RingNodes : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32 node) override
    {
        QmkMatrixUnit(out);
        const float a = angle + float(node % 8) * 0.785398f;
        out->m[12] = 2.5f * std::cos(a), out->m[13] = 2.5f * std::sin(a);
        return 1;
    }
    QmUint32 GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 node) override
    {
        QmMatrix n;
        GetNodeMatrix(&n, QmUint32(node));
        QmkMatrixMul(out, coordinate, &n);
        return 1;
    }
    float angle = 0.0f;
};

// The frame's sort order: opaque renderables near to far, then translucent
// ones far to near, by the depth each gives (sort groups are not kept).
class PlaySort : public QmkSpangleSortManager {
public:
    explicit PlaySort(QmSint32 n) : QmkSpangleSortManager(n) {}
    QmUint32 AttachSpangle(QmkSpangleBase* s) override
    {
        if (!s || QmSint32(queue_.size()) >= _MaxNum) return 0;
        queue_.push_back(s);
        return 1;
    }
    void Draw(QmkCamera* cam)
    {
        std::vector<std::pair<float, QmkSpangleBase*>> keyed;
        for (QmkSpangleBase* s : queue_) keyed.push_back({s->GetZDistanceToCamera(cam), s});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& k : keyed) {
            const QmUint32 action = k.second->GetDrawActionType();
            const bool trans = k.second->GetTranslucentFlag() != 0;
            if (!(action & 0x18u) && !((action & 1u) && trans)) k.second->ServerDraw(1);
        }
        for (auto it = keyed.rbegin(); it != keyed.rend(); ++it) {
            const QmUint32 action = it->second->GetDrawActionType();
            const bool trans = it->second->GetTranslucentFlag() != 0;
            if (!(action & 0x14u) && !((action & 1u) && !trans)) it->second->ServerDraw(2);
        }
        queue_.clear();
    }

private:
    std::vector<QmkSpangleBase*> queue_;
};

QmkSpangleSortManager* MakePlaySort(QmSint32 n) { return new PlaySort(n); }

int Usage()
{
    std::fprintf(stderr, "usage: fnkplay EFFECT.fbda PACK.fbrs -o out.bmp [--frames N] [--frame F] [--size S] [--at X,Y,Z] [--orbit R] [--nodes] [--sorted] [--check]\n");
    return 2;
}

void LookAt(QmMatrix* view, const float eye[3], const float at[3])
{
    float f[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& v : f) v /= fl;
    float s[3] = {f[1] * 0 - f[2] * 1, f[2] * 0 - f[0] * 0, f[0] * 1 - f[1] * 0};  // f x up(0, 1, 0)
    const float sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (float& v : s) v /= sl;
    const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    float* m = view->m;
    m[0] = s[0], m[4] = s[1], m[8] = s[2];
    m[1] = u[0], m[5] = u[1], m[9] = u[2];
    m[2] = -f[0], m[6] = -f[1], m[10] = -f[2];
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    m[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    m[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    m[15] = 1.0f;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* dataPath = nullptr;
    const char* packPath = nullptr;
    const char* out = nullptr;
    long frames = 60, frameAt = -1, size = 256;
    bool check = false;
    float at[3] = {0.0f, 0.0f, 0.0f}, orbit = 0.0f;
    bool nodes = false, sorted = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) out = argv[++i];
        else if (a == "--frames" && i + 1 < argc) frames = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--frame" && i + 1 < argc) frameAt = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--size" && i + 1 < argc) size = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--check") check = true;
        else if (a == "--nodes") nodes = true;
        else if (a == "--sorted") sorted = true;
        else if (a == "--orbit" && i + 1 < argc) orbit = std::strtof(argv[++i], nullptr);
        else if (a == "--at" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%f,%f,%f", &at[0], &at[1], &at[2]) != 3) return Usage();
        }
        else if (!dataPath) dataPath = argv[i];
        else if (!packPath) packPath = argv[i];
        else return Usage();
    }
    if (!dataPath || !packPath || !out) return Usage();
    if (frames < 1 || frames > 100000 || size < 16 || size > 4096) {
        std::fprintf(stderr, "fnkplay: frames or size out of range\n");
        return 2;
    }
    if (frameAt < 0) frameAt = frames - 1;
    if (frameAt >= frames) {
        std::fprintf(stderr, "fnkplay: frame %ld is not among the %ld played\n", frameAt, frames);
        return 2;
    }
    std::vector<uint64_t> data, pack;
    QmUint32 dataSize = 0, packSize = 0;
    if (!ReadAligned(dataPath, &data, &dataSize) || !ReadAligned(packPath, &pack, &packSize)) {
        std::fprintf(stderr, "fnkplay: cannot read %s or %s\n", dataPath, packPath);
        return 1;
    }

    // ---- X, GL and an offscreen framebuffer ----
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "fnkplay: no X display\n");
        return 1;
    }
    int attr[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16, 0};
    XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attr);
    if (!vi) {
        std::fprintf(stderr, "fnkplay: no GLX visual\n");
        return 1;
    }
    XSetWindowAttributes swa{};
    swa.colormap = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
    Window win = XCreateWindow(dpy, RootWindow(dpy, vi->screen), 0, 0, 16, 16, 0, vi->depth, InputOutput, vi->visual,
                               CWColormap, &swa);
    GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
    XFree(vi);
    if (!ctx || !glXMakeCurrent(dpy, win, ctx)) {
        std::fprintf(stderr, "fnkplay: no GL context\n");
        return 1;
    }
    const int S = int(size);
    GLuint fbo = 0, rb[2] = {};
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, S, S);
    glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, S, S);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
    glViewport(0, 0, S, S);
    QNS_CONFIG_GL cfg{S, S};
    qnConfigureSystemGL(&cfg);
    std::vector<Uint64> shaders(qnCalcShaderManageBufferSizeGL(64) / 8 + 1, 0);
    QNS_SHADER_CONFIG sc;
    qnSetUpShaderConfigBasicGL(&sc);
    qnConfigureShaderGL(&sc, shaders.data(), 64);

    // ---- the runtime, its binding, the module registry and the camera ----
    std::vector<uint64_t> work(size_t(16) << 17);  // 16 MiB
    QmkInitQuillmarkSystem(work.data(), QmUint32(work.size() * 8));
    auto* essences = new QmkEssenceServer();
    if (sorted) QmkSetSpangleSortManagerMaker(MakePlaySort);
    auto* spangles = new QmkSpangleServer(sorted ? 4096 : 0);
    auto* sort = static_cast<PlaySort*>(spangles->GetSortManager());
    QmkSetupQuillmarkRBLSystem(essences, spangles);
    auto* moms = new FnkMomServer();
    FnmAttachGeometryMomentum(moms);
    // The parameter modules and the game's own (those of managers that do not
    // run here refuse themselves with their message).
    FnmRegisterParamMomentums(moms);
    FnrAttachGameMomentums(moms);
    FnkSetDefaultMomentumServer(moms);

    const float eye[3] = {0.0f, 2.0f, 12.0f}, target[3] = {0.0f, 0.0f, 0.0f};
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env->GetCamera();
    cam->SetPosition(eye[0], eye[1], eye[2]);
    cam->SetTarget(target[0], target[1], target[2]);
    cam->SetUpVector(0, 1, 0);
    QmMatrix view;
    LookAt(&view, eye, target);
    env->SetCurrentMatrix(&view);
    env->SetScreenSize(QmUint32(S), QmUint32(S));
    QNS_MATRIX44 proj;
    qnMakePerspectiveMatrix(&proj, 0x2000, 1.0f, 0.5f, 200.0f);
    qnSetProjection(&proj, QNE_PROJECTION_TYPE_PERSPECTIVE);
    QmMatrix p;
    std::memcpy(p.m, proj.m, sizeof p.m);
    env->SetProjectionMatrix(&p);
    // Render buffer 1, as the game's "GameBuffer": a texture of the frame's size.
    GLuint bufferTex = 0;
    glGenTextures(1, &bufferTex);
    glBindTexture(GL_TEXTURE_2D, bufferTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, S, S, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    QNS_TEXINFO bufferInfo{};
    bufferInfo.TexName = bufferTex;
    QNS_TEXLIST bufferList{1, &bufferInfo};
    QmkBufferManagerAttach(&bufferList, 1, 1);

    // ---- play ----
    int rc = 0;
    std::vector<uint8_t> rgba(size_t(4) * size_t(S) * size_t(S), 0);
    long played = 0;
    {
        FnkDataInst inst(reinterpret_cast<QmChunk*>(data.data()), dataSize, 0, 0);
        if (inst.GetErrorCode() != FNK_ERR_NONE || inst.GetTrunkDataNum() == 0 ||
            inst.AttachResource(reinterpret_cast<QmChunk*>(pack.data()), packSize) != 1) {
            std::fprintf(stderr, "fnkplay: the effect or its pack was refused\n");
            rc = 1;
        } else {
            // Made before the trunk so that it outlives it.
            std::unique_ptr<RingNodes> ringOwner(nodes ? new RingNodes() : nullptr);
            RingNodes* ring = ringOwner.get();
            FnkTrunk trunk(1.0f);
            QmMatrix place;
            QmkMatrixUnit(&place);
            place.m[12] = at[0], place.m[13] = at[1], place.m[14] = at[2];
            trunk.SetMasterMatrix(&place);
            if (!trunk.Start(&inst, 0, ring, nullptr, nullptr)) {
                std::fprintf(stderr, "fnkplay: the effect did not start\n");
                rc = 1;
            }
            if (sort) trunk.SetSortManagement(1);
            glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
            glEnable(GL_DEPTH_TEST);
            for (long f = 0; rc == 0 && f < frames && !trunk.CheckFinish(); ++f) {
                if (orbit != 0.0f) {
                    place.m[12] = at[0] + orbit * std::cos(0.12f * float(f));
                    place.m[13] = at[1] + orbit * std::sin(0.12f * float(f));
                    trunk.SetMasterMatrix(&place);
                }
                if (ring) ring->angle = 0.1f * float(f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                trunk.ServerExec(1.0f);
                trunk.ServerDraw();
                if (sort) sort->Draw(cam);
                trunk.ServerPostExec();
                played = f + 1;
                if (f == frameAt) {
                    glFinish();
                    glPixelStorei(GL_PACK_ALIGNMENT, 1);
                    glReadPixels(0, 0, S, S, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
                }
            }
        }
    }
    if (rc == 0 && played <= frameAt) {
        std::fprintf(stderr, "fnkplay: the effect ended after %ld frames, before frame %ld\n", played, frameAt);
        rc = 1;
    }
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::fprintf(stderr, "fnkplay: GL error 0x%x\n", unsigned(err));
        rc = 1;
    }
    if (!WriteBmp24(out, rgba.data(), S, S, 4, true)) {
        std::fprintf(stderr, "fnkplay: cannot write %s\n", out);
        rc = 1;
    }
    long drawn = 0;
    const uint8_t clear[3] = {uint8_t(0.1f * 255 + 0.5f), uint8_t(0.1f * 255 + 0.5f), uint8_t(0.2f * 255 + 0.5f)};
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (std::abs(rgba[i] - clear[0]) > 2 || std::abs(rgba[i + 1] - clear[1]) > 2 || std::abs(rgba[i + 2] - clear[2]) > 2)
            ++drawn;
    std::printf("fnkplay: %ld frames played, frame %ld has %ld drawn pixels\n", played, frameAt, drawn);
    if (check && drawn == 0) rc = 1;

    QmkBufferManagerDetach(1);
    glDeleteTextures(1, &bufferTex);
    FnkEraseDefaultMomentumServer();
    delete moms;
    QmkExitQuillmarkRBLSystem();
    delete spangles;
    if (sorted) QmkEraseSpangleSortManagerMaker();
    delete essences;
    QmkExitQuillmarkSystem();
    qnReleaseShaderGL();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(2, rb);
    glDeleteFramebuffers(1, &fbo);
    glXMakeCurrent(dpy, 0, nullptr);
    glXDestroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);
    return rc;
}
