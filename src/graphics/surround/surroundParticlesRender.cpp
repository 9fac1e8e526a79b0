// The surround particle field: building the vertex buffer, the off-screen
// pass, textures, the task's Draw and the GL draw callback.
// Sections: [construction] [field] [textures] [frame] [draw callback] [facade]
#include "surroundParticlesRender.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvQmkSortManager.h"
#include "DvScreen.h"
#include "DvTexture.h"
#include "EnvMgr.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxNumber.h"
#include "PxTimer.h"
#include "ShaderMgr.h"
#include "System/qnSystemGL.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The one field the facade functions and menu commands act on. It is null before
// surroundParticle_Create and after deletion, so they test it first.
surroundParticlesRender* g_sprRender = nullptr;

namespace {

// Indexes both kVarNames and m_VarLoc, so the enum and the name table must keep the same order.
// The first seven are uniforms and the last five vertex attributes; LoadShader splits its two
// loops at 7.
enum { kTextureUnit, kDepthUnit, kConstant0, kEyePos, kBoxSize, kScale, kOffset, kP0, kP1, kS0, kS1, kCt };
const char* const kVarNames[12] = {"textureUnit", "depthUnit", "constant_0", "eyePos", "boxSize", "scale",
                                   "offset",      "p0",        "p1",         "s0",     "s1",      "ct"};

// Where RAND_MAX is 2147483647 the result runs from 0 to 1 with 1 included, because the largest
// values round up to 2147483648 as floats.
float Rand01() { return float(std::rand()) / 2147483648.0f; }
// Ends from parameter files may lie too far apart for b - a.
float frand_range(float a, float b) { return PxLerpFinite(a, b, Rand01()); }

// Every GL step of the callback is checked; the first error is formatted, a
// second query still reporting one prints it and stops (debug configuration).
void GlCheck(int line)
{
#if PX_DEBUG
    // glGetError clears the flag it returns, so the second query below does not report the same
    // flag again.
    if (glGetError() == GL_NO_ERROR) return;
    char msg[160];
    std::snprintf(msg, sizeof msg, "ASSERT! \"%s\" on file %s, %d line.\n", "glGetError() == GL_NO_ERROR",
                  "graphics/surroundParticlesRender", line);
    if (glGetError() != GL_NO_ERROR) {
        std::fputs(msg, stderr);
        std::fputs("Assertion failed.\n", stderr);
        _pxErrorAssertStop("glGetError() == GL_NO_ERROR", "graphics/surroundParticlesRender", line);
    }
#else
    (void)line;
#endif
}
// A macro, so that __LINE__ names the checked step and not a line inside GlCheck.
#define SPR_GL_CHECK() GlCheck(__LINE__)

}  // namespace

// ---- [construction] ---------------------------------------------------------------------
surroundParticlesRender::surroundParticlesRender(VlTask* parent)
    : VlTask(parent), m_FBO(0), m_Shader(0), m_VarLoc{}, m_Shader_disp{}, m_dispBlendMode(3), m_envID(ENV_ID_PARTICLE),
      m_camID(5), m_numInstances(0), m_boxSize(0, 0, 0, 1), m_pTexture(nullptr), m_particleScale(1, 1, 1, 1),
      m_offset(0, 0, 0, 1), m_timeScale(1), m_animTimeScale(1), m_nearClip(0), m_visible(false),
      m_srcBlend(GL_SRC_ALPHA), m_destBlend(GL_ONE_MINUS_SRC_ALPHA), m_blendOp(GL_FUNC_ADD), m_alphaTest(0),
      m_editData{}, m_debugVisible(0), m_textureReads(0), m_rtWidth(0), m_rtHeight(0)
{
    // -1 stands for no program and no location. The destructor deletes the display program only
    // when its number is above 0.
    m_Shader_disp._shader_program_no = -1;
    m_Shader_disp._uniform_location_texture = -1;
    LoadShader();
    // m_FBO holds a vertex buffer name. It has to exist before Setup, which skips the upload while
    // it is 0.
    glGenBuffers(1, &m_FBO);
    const PxVector zero(0, 0, 0, 1);
    // One particle in a box of no size gives the buffer valid contents until real parameters
    // arrive.
    Setup(1, zero, zero, zero);
    SetBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD);
    // Reads m_envID and m_camID, which the initialiser list has already set. The pass starts at a
    // quarter of the screen's width and height.
    SetupRenderBuffer(4);
#if PX_DEBUG
    SetupDebugMenu();
#endif
}

surroundParticlesRender::~surroundParticlesRender()
{
    // The deletions here and below call GL, so the object must be destroyed while its GL context
    // is current.
    ClearTextureCache();
    if (m_FBO) glDeleteBuffers(1, &m_FBO);
    // GL puts off deleting a program that is still in use, so none may be current when the two are
    // deleted.
    glUseProgramObjectARB(0);
    if (m_Shader) glDeleteObjectARB(GLhandleARB(m_Shader));
    if (m_Shader_disp._shader_program_no > 0) glDeleteObjectARB(GLhandleARB(m_Shader_disp._shader_program_no));
#if PX_DEBUG
    extern void SprDebugMenuRemove();
    // The menu items point into m_editData and m_debugVisible, so they must go before the members
    // do.
    SprDebugMenuRemove();
#endif
    // Keeps the global from dangling when the object is deleted by some other route than
    // surroundParticle_Delete.
    if (g_sprRender == this) g_sprRender = nullptr;
}

void surroundParticlesRender::LoadShader()
{
    // If this fails m_Shader is 0 and the locations become -1. IsReady then answers false and Draw
    // leaves the field out, so no frame runs with a missing program.
    m_Shader = SetShadersFromFile("surround", nullptr);
    for (int i = 0; i < 7; ++i) m_VarLoc[i] = m_Shader ? glGetUniformLocationARB(m_Shader, kVarNames[i]) : -1;
    for (int i = 7; i < 12; ++i) m_VarLoc[i] = m_Shader ? glGetAttribLocationARB(m_Shader, kVarNames[i]) : -1;
    const PxUint32 disp = SetShadersFromFile("surround_disp", nullptr);
    DvPrimitiveShader& s = m_Shader_disp;
    // SetShadersFromFile reports failure as 0, while this structure marks a missing program with
    // -1, hence the conversion.
    s._shader_program_no = disp ? PxSint32(disp) : -1;
    s._uniform_location_texture = disp ? glGetUniformLocationARB(disp, "ColorMap") : -1;
    s._num_argi = 2;
    s._uniform_location_argi[0] = disp ? glGetUniformLocationARB(disp, "DepthSrcMap") : -1;
    s._uniform_location_argi[1] = disp ? glGetUniformLocationARB(disp, "DepthDstMap") : -1;
    s._uniform_value_argi[0] = 4;
    s._uniform_value_argi[1] = 5;
    s._num_argf = 0;
}

// ---- [field] -------------------------------------------------------------------------------
void surroundParticlesRender::Setup(int n, const PxVector& box, const PxVector& velMin, const PxVector& velMax)
{
    // The short form: scale 1 with no amplitude and no rotation, so the two scales of a particle
    // are equal.
    const PxVector one(1, 1, 1, 1), zero(0, 0, 0, 1);
    Setup(n, box, velMin, velMax, one, one, zero, zero, 0.0f, 0.0f);
}

void surroundParticlesRender::Setup(int n, const PxVector& box, const PxVector& velMin, const PxVector& velMax,
                                    const PxVector& sclInitMin, const PxVector& sclInitMax,
                                    const PxVector& sclAmpMin, const PxVector& sclAmpMax, float rotSclMin,
                                    float rotSclMax)
{
    // Clamped before the buffer is sized. A count past the limit is cut here, whereas SprReadText
    // refuses the whole file.
    if (n < 0) n = 0;
    if (n > SPR_INSTANCE_MAX) n = SPR_INSTANCE_MAX;
    std::vector<SPR_VERTEX> buf(size_t(n) * 4);
    // The corners of a unit square around the particle's centre, listed in order round its edge as
    // GL_QUADS needs; swapping two would fold the quad.
    static constexpr float kCorner[4][3] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    for (int i = 0; i < n; ++i) {
        SPR_VERTEX v{};
        // Centred on the origin: a box depth of 50 gives -25 to 25. The order of the random draws
        // is part of the result, since for the same seed another order gives another field.
        v.p0[2] = (Rand01() - 0.5f) * box.z;
        v.p0[1] = (Rand01() - 0.5f) * box.y;
        v.p0[0] = (Rand01() - 0.5f) * box.x;
        const float vz = frand_range(velMin.z, velMax.z);
        const float vy = frand_range(velMin.y, velMax.y);
        const float vx = frand_range(velMin.x, velMax.x);
        // p1 is the start point moved by one velocity step: a p0 height of 10 with a vy of -4
        // gives 6.
        v.p1[0] = v.p0[0] + vx, v.p1[1] = v.p0[1] + vy, v.p1[2] = v.p0[2] + vz;
        v.ct[0] = Rand01();
        v.s0[2] = frand_range(sclInitMin.z, sclInitMax.z);
        v.s0[1] = frand_range(sclInitMin.y, sclInitMax.y);
        v.s0[0] = frand_range(sclInitMin.x, sclInitMax.x);
        const float az = frand_range(sclAmpMin.z, sclAmpMax.z);
        const float ay = frand_range(sclAmpMin.y, sclAmpMax.y);
        const float ax = frand_range(sclAmpMin.x, sclAmpMax.x);
        // s1 is the start scale plus the amplitude, so 1 with an amplitude of 0.5 gives 1.5. Zero
        // amplitudes make s1 equal to s0.
        v.s1[0] = v.s0[0] + ax, v.s1[1] = v.s0[1] + ay, v.s1[2] = v.s0[2] + az;
        v.ct[1] = frand_range(rotSclMin, rotSclMax);
        v.ct[2] = 0.0f;
        // The random values are drawn once per particle, outside this loop. The four vertices must
        // share them and differ only in the corner, or the quad would be torn apart.
        for (int c = 0; c < 4; ++c) {
            buf[size_t(i) * 4 + size_t(c)] = v;
            std::memcpy(buf[size_t(i) * 4 + size_t(c)].corner, kCorner[c], sizeof kCorner[c]);
        }
    }
    if (m_FBO) {
        // glBufferData replaces the buffer's whole storage, so the count may grow or shrink
        // between calls. With no particles the size is 0 and the pointer null.
        glBindBuffer(GL_ARRAY_BUFFER, m_FBO);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(buf.size() * sizeof(SPR_VERTEX)), buf.empty() ? nullptr : buf.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // _Draw takes its vertex count from this number, so it must match what was uploaded.
    m_numInstances = unsigned(n);
    // The same box wraps the eye position in EyeInBox and goes to the shader, so it has to be the
    // one the positions were drawn from.
    m_boxSize = box;
}

void surroundParticlesRender::SetupRenderBuffer(int divs)
{
    // Also rules out a division by zero below.
    if (divs < 1) divs = 1;
    PxFloat32 sw = 0, sh = 0;
    // The size comes from the environment the result is later drawn into, not from the off-screen
    // one. Without a screen it stays 0 by 0.
    if (DvScreen* screen = CamMgr_GetScreenPtr(m_envID)) screen->GetSize(&sw, &sh);
    // The division drops any remainder: a height of 270 with a divisor of 4 gives 67.
    const int w = int(sw) / divs, h = int(sh) / divs;
    m_rtWidth = w, m_rtHeight = h;
    DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_SURROUND);
    if (!env) return;
    CamMgr_SetCam(env, ENV_ID_SURROUND);
    env->SetCamera(CamMgr_GetCameraPtr(m_camID));
    // No render texture is requested for an empty size, which occurs without a screen or when the
    // divisor exceeds the screen size.
    if (w > 0 && h > 0) EnvMgr_SetRenderTex(ENV_ID_SURROUND, PxUint32(w), PxUint32(h), 0);
    if (DvScreen* screen = env->GetScreen()) {
        // Makes the off-screen rectangle match the texture; the centre is in whole pixels, so a
        // height of 67 is centred at 33.
        screen->SetRect(0, 0, PxFloat32(w), PxFloat32(h));
        screen->SetCenter(PxFloat32(w / 2), PxFloat32(h / 2));
    }
}

void surroundParticlesRender::SetNearClip(float c)
{
    m_nearClip = PxClampFinite(c, -1.0f, 1.0f, m_nearClip);   // no number: the clip stays
    // The record keeps the value as given, so 1.5 is stored although the clip itself is held at 1.
    // DebugUpdate feeds the record back, and without this line it would undo the change.
    m_editData.nearClip = c;
}

bool surroundParticlesRender::IsReady() const
{
    // Having no texture counts as ready; the callback then binds texture 0. A texture that is set
    // has to report itself ready first.
    return m_FBO && m_Shader && (!m_pTexture || m_pTexture->SubTextureIsReady());
}

float surroundParticlesRender::Clock(PxUint32 timerMs) const
{
    // Frozen when 1000 / scale has no whole part (a scale of 0, or above 1000);
    // compared as a float, since a tiny scale's quotient is past any integer.
    if (!(m_timeScale > 0.0f) || !(1000.0f / m_timeScale >= 1.0f)) return 0.0f;
    // Milliseconds to scaled seconds: 2500 at a scale of 2 gives 5. A negative or NaN scale has
    // already returned 0, because the tests above are written in negated form.
    return float(timerMs) * m_timeScale / 1000.0f;
}

PxVector surroundParticlesRender::EyeInBox(const PxVector& eye) const
{
    // Whole boxes off exactly: a quotient taken in floats overflows, or leaves
    // a remainder boxes away, when the eye is far against the box.
    auto axis = [](float e, float b) { return b != 0.0f ? -std::fmod(e, b) : 0.0f; };
    // With a box width of 50 an eye at 130 gives -30 and one at -130 gives 30, so the result stays
    // within one box of the origin. A box side of 0 gives 0, where fmod would return NaN.
    return PxVector(axis(eye.x, m_boxSize.x), axis(eye.y, m_boxSize.y), axis(eye.z, m_boxSize.z), 1);
}

// ---- [textures] ------------------------------------------------------------------------------
void surroundParticlesRender::SetTexture(const char* name)
{
    // Cleared first, so a null or empty name leaves the field without a texture.
    m_pTexture = nullptr;
    if (!name || !*name) return;
    // The key is the bare name without the directory, so choosing a texture again costs no file
    // read.
    auto it = m_textureCache.find(name);
    if (it == m_textureCache.end()) {
        TEXTURE t;
        const std::string file = std::string("effect/particle/") + name;
        PxFile f("fsys+", file.c_str(), nullptr);
        // If the read fails the binary stays empty, yet a surface is still made and cached, so the
        // missing file is not tried again until the cache is cleared.
        if (!f.CheckError() && f.ReadHeapSynch(nullptr, 0, 0) && !f.CheckError() && f.GetBuffer()) {
            const PxUint8* b = static_cast<const PxUint8*>(f.GetBuffer());
            t.binary.assign(b, b + f.GetSizeByte());
        }
        ++m_textureReads;
        // The surface is built from the copy in t.binary and not from the buffer of f, which goes
        // out of scope with this block. The cache entry then holds the surface until
        // ClearTextureCache deletes it.
        t.dvTexture = new DvTextureSurface(t.binary.data(), PxUint32(t.binary.size()));
        it = m_textureCache.emplace(name, std::move(t)).first;
    }
    m_pTexture = it->second.dvTexture;
}

void surroundParticlesRender::ClearTextureCache()
{
    // The entries hold plain pointers, so clearing the map alone would leak the surfaces.
    // m_pTexture points at one of them and is reset for that reason.
    for (auto& [name, t] : m_textureCache) delete t.dvTexture;
    m_textureCache.clear();
    m_pTexture = nullptr;
}

// ---- [frame] -----------------------------------------------------------------------------------
void surroundParticlesRender::Draw()
{
#if PX_DEBUG
    // The menu's switch decides the visibility here, ahead of the test below, so that it takes
    // effect in the same frame.
    SetVisible(m_debugVisible != 0);
#endif
    if (!IsReady() || !IsVisible()) return;
#if PX_DEBUG
    // Runs only for a field that is drawn, and before anything below reads the edited values.
    DebugUpdate();
#endif
    // Remembered because EnvMgr_SetEnv below makes another environment current; it is put back at
    // the end.
    DvEnv* prev = DvEnvGet();
    DvEnv* off = EnvMgr_GetEnvPtr(ENV_ID_SURROUND);
    if (!off) return;
    off->SetZBufferMask(1, 1);
    off->SetZBufferTest(0, 0);
    // Draw does not render the particles itself. It registers _Draw with this object as its data,
    // and the callback gets the object back through _getDrawBuffer.
    if (DvQmkEnvEntry* e = off->_getDvQmkEntryPrimitive()) e->_setDrawCallback(_Draw, this);

    DvEnv* env = EnvMgr_GetEnvPtr(m_envID);
    if (!env) return;
    // The quad below is given in screen coordinates, so the camera is ignored while it is
    // submitted and the earlier setting restored afterwards.
    const PxBool ignore = env->GetIgnoreCamera();
    env->SetIgnoreCamera(PX_TRUE);
    env->SetSortGroup(0xFFFF);
    PxFloat32 sw = 0, sh = 0;
    if (const DvScreen* s = env->GetScreen()) s->GetSize(&sw, &sh);
    EnvMgr_SetEnv(m_envID);
    ZtTextureVertex v[4];
    // Each row is x, y, u, v. The v coordinate runs against y, with 1 at y = 0, because a GL
    // texture's rows start at the bottom.
    const float corner[4][4] = {{0, 0, 0, 1}, {sw, 0, 1, 1}, {0, sh, 0, 0}, {sw, sh, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = corner[i][0], v[i].y = corner[i][1], v[i].z = -1.01f;
        v[i].u = corner[i][2], v[i].v = corner[i][3];
        // White at full opacity, so the vertex colour adds no tint.
        v[i].col = 0xFFFFFFFFu;
    }
    DvPrimitiveBegin();
    DvPrimitiveSetShader(&m_Shader_disp);
    // The texture the particles are rendered into, stretched over the whole screen whatever
    // divisor it was made with.
    DvPrimitiveSetTextureSurface(EnvMgr_GetRenderTex(ENV_ID_SURROUND, 0));
    DvPrimitiveSetBlendMode(PxSint32(m_dispBlendMode));
    DvPrimitiveSetTextureFilterMode(ZT_TEXTURE_SAMPLE_MODE_BILINEAR);
    DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, true);
    DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
    env->SetIgnoreCamera(ignore);
    if (prev) DvEnvSet(prev);
}

// ---- [draw callback] ----------------------------------------------------------------------------
PxUint32 surroundParticlesRender::_Draw(DvQmkEnvEntry* entry, DvEnv* env, PxUint32 phase)
{
    if (phase == 2) return 0;   // the translucent sweep; the opaque sweep calls with 1
    // The draw buffer is the this pointer that Draw passed to _setDrawCallback, so the cast must
    // name the same class.
    auto* self = entry ? static_cast<surroundParticlesRender*>(entry->_getDrawBuffer()) : nullptr;
    if (!self || !env) return 0;
    if (self->m_pTexture && self->m_pTexture->_getTexName() == 1) return 0;

    // Cleared to black with zero alpha, so pixels no particle touches carry no opacity into the
    // screen blend.
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Texture units as far as the driver has them (fixed-function state stops at its coordinate units).
    const int units = qngGLCaps.filled ? (qngGLCaps.textureCoordUnits < 31 ? qngGLCaps.textureCoordUnits : 31) : 1;
    // Switches off texture state that earlier drawing may have left on other units.
    for (int u = 0; u < units; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // Unit 0 carries the particle texture and unit 1 the game scene's depth; the two sampler
    // uniforms below must name the same units.
    glBindTexture(GL_TEXTURE_2D, self->m_pTexture ? self->m_pTexture->_getTexName() : 0);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    DvTextureSurface* depth = EnvMgr_GetRenderDepth(ENV_ID_GAME, 0);
    glBindTexture(GL_TEXTURE_2D, depth ? depth->_getTexName() : 0);
    SPR_GL_CHECK();

    glUseProgramObjectARB(GLhandleARB(self->m_Shader));
    SPR_GL_CHECK();
    glMatrixMode(GL_MODELVIEW);
    // Matched by the glPopMatrix at the end. The early returns all lie above this point, so the
    // stack stays balanced.
    glPushMatrix();
    DvCamera* cam = env->GetCamera();
    const PxMatrix* view = cam ? cam->GetMatrix() : nullptr;
    glLoadMatrixf(view ? view->m : PX_UNIT_MATRIX.m);
    SPR_GL_CHECK();

    const PxUint32 ms = PxUint32(PxTimerCountToMilli(0, PxTimerGetCount(0)));
    const float t = self->Clock(ms);
    const PxVector eye = cam ? *cam->GetPosition() : PxVector(0, 0, 0, 1);
    // Only the position within one box is sent, which keeps the numbers small however far the
    // camera has travelled.
    const PxVector e = self->EyeInBox(eye);
    const PxSint32* L = self->m_VarLoc;
    // Samplers take unit numbers, not texture names. GL ignores a uniform set at location -1, so
    // names the shader lacks need no test here.
    glUniform1iARB(L[kTextureUnit], 0);
    glUniform1iARB(L[kDepthUnit], 1);
    // Three unrelated values share one vector: time, near clip and animation speed. The shader
    // must unpack them in this order.
    glUniform3fARB(L[kConstant0], t, self->m_nearClip, self->m_animTimeScale);
    glUniform3fARB(L[kEyePos], e.x, e.y, e.z);
    glUniform3fARB(L[kBoxSize], self->m_boxSize.x, self->m_boxSize.y, self->m_boxSize.z);
    glUniform3fARB(L[kOffset], self->m_offset.x, self->m_offset.y, self->m_offset.z);
    glUniform3fARB(L[kScale], self->m_particleScale.x, self->m_particleScale.y, self->m_particleScale.z);
    SPR_GL_CHECK();

    glEnable(GL_BLEND);
    // The bound is the float epsilon, so a threshold of practically 0 counts as off. With 0.25
    // only fragments with an alpha above 0.25 pass.
    if (self->m_alphaTest >= 1.1920929e-7f) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, self->m_alphaTest);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    glBlendFunc(GLenum(self->m_srcBlend), GLenum(self->m_destBlend));
    glBlendEquation(GLenum(self->m_blendOp));
    SPR_GL_CHECK();

    glBindBuffer(GL_ARRAY_BUFFER, self->m_FBO);
    // Arrays left enabled by other code would be read during this draw from pointers that do not
    // belong to it.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Pairs by index with the byte offsets on the next line. The corner takes bytes 0 to 11, then
    // come p0 at 12, p1 at 24, ct at 36, s0 at 48 and s1 at 60; ct is last here but not in memory.
    // Changing SPR_VERTEX means changing the offsets.
    static constexpr int kAttr[5] = {kP0, kP1, kS0, kS1, kCt};
    static constexpr size_t kOfs[5] = {12, 24, 48, 60, 36};
    // A location of -1 marks an attribute the program does not use. Cast to unsigned it would be
    // an invalid index, hence the test here and in the loops below.
    for (int a : kAttr)
        if (L[a] >= 0) glEnableVertexAttribArrayARB(GLuint(L[a]));
    // With a buffer bound the pointer is an offset into it, so null means byte 0, where the corner
    // lies. The buffer must stay bound until the attribute pointers are set.
    glVertexPointer(3, GL_FLOAT, sizeof(SPR_VERTEX), nullptr);
    for (int i = 0; i < 5; ++i)
        if (L[kAttr[i]] >= 0)
            glVertexAttribPointerARB(GLuint(L[kAttr[i]]), 3, GL_FLOAT, GL_FALSE, sizeof(SPR_VERTEX),
                                     reinterpret_cast<const void*>(kOfs[i]));
    SPR_GL_CHECK();
    // Four vertices per particle, so 1000 particles draw 4000. An empty field still clears the
    // target and restores the state.
    if (self->m_numInstances) glDrawArrays(GL_QUADS, 0, GLsizei(self->m_numInstances * 4));
    SPR_GL_CHECK();

    // Unbound so that later drawing from client memory does not have its pointers taken as offsets
    // into this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    for (int a : kAttr)
        if (L[a] >= 0) glDisableVertexAttribArrayARB(GLuint(L[a]));
    // Unit 1 is still the active one, so this releases the scene depth before the switch back to
    // unit 0.
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_ALPHA_TEST);
    glBlendEquation(GL_FUNC_ADD);
    glUseProgramObjectARB(0);
    glPopMatrix();
    SPR_GL_CHECK();
    return 1;
}

// ---- [facade] ------------------------------------------------------------------------------------
void surroundParticle_Create(VlTask* parent)
{
    // A second call keeps the existing field and does not reset its settings.
    if (g_sprRender) return;
    g_sprRender = new surroundParticlesRender(parent);
    surroundParticle_Setup();
}

void surroundParticle_Delete()
{
    if (!g_sprRender) return;
    delete g_sprRender;
    g_sprRender = nullptr;
}

void surroundParticle_Setup()
{
    if (!g_sprRender) return;
    // A single falling particle in a wide, flat box. The larger counts come from a parameter file
    // or the debug menu.
    g_sprRender->Setup(1, PxVector(150, 80, 150, 1), PxVector(-1, -6, -2, 1), PxVector(0, -3, 0, 1));
    g_sprRender->SetOffset(PxVector(0, 30, 0, 1));
    g_sprRender->SetAnimationTimeScale(0.1f);
    g_sprRender->SetNearClip(0.1f);
    g_sprRender->SetTexture("02_spark.dds");
    // With GL_ONE as destination the particles brighten what is behind them: the result is colour
    // times alpha plus the existing colour.
    g_sprRender->SetBlend(GL_SRC_ALPHA, GL_ONE, GL_FUNC_ADD);
    // The field stays hidden until surroundParticle_Enable is called with a non-zero value.
    g_sprRender->SetVisible(false);
}

void surroundParticle_Enable(unsigned on)
{
    if (g_sprRender) g_sprRender->SetVisible(on != 0);
}
void surroundParticle_CreateFromFile(const char* path)
{
    // If the file cannot be loaded the field keeps its present settings, and the caller is not
    // told.
    if (g_sprRender) g_sprRender->CreateFromFile(path);
}
void surroundParticle_SetNearClip(float c)
{
    if (g_sprRender) g_sprRender->SetNearClip(c);
}
