// Rendering a render environment: camera and projection, the entries handed
// to the sort manager, the clears, the opaque phase near to far and the
// translucent phase far to near, the blocks applied before each drawable,
// and the forms that render into framebuffer objects, surfaces, pbuffers and
// the six faces of a cube map.
// Sections: [skip rule] [render main] [user uniforms] [targets] [cube map]
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvFennlow.h"
#include "DvNotify.h"
#include "DvQmkSortManager.h"
#include "DvQnObjectSwitch.h"
#include "DvRenderTarget.h"
#include "DvScreen.h"
#include "DvSystem.h"
#include "Draw/qnMaterial.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkServer.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"
#include "ZtContext.h"
#include "ZtMath.h"

#include <cmath>
#include <cstring>

// ---- [skip rule] ------------------------------------------------------------------
bool DvEnv::_skipRender()
{
    // Every public render form asks this first and answers true when told to skip. With entry
    // counts 3, 0, 0, 0 over four frames the first draws, the second finds the flag down and still
    // clears, and the third and fourth are skipped.
    if (_dv_entry_num > 0) {
        m_bNoDispElement = PX_FALSE;
        return false;
    }
    // With skipping suppressed the flag is cleared after every render, so it never holds one back.
    if (m_bNoDispElement && !m_bSupressRenderSkip) return true;
    // Raised before the empty pass runs, so the next empty one is held back. One queued entry or
    // ResetRenderSkip takes it down again.
    m_bNoDispElement = PX_TRUE;   // an empty pass still clears once
    return false;
}

// ---- [render main] ----------------------------------------------------------------
namespace {
DvQmkSortManager* SortManager()
{
    // Null without a default server. _renderMain then still sets up the camera and clears, but
    // attaches and draws nothing.
    QmkSpangleServer* server = _qmkGetDefaultSpangleServer();
    return server ? static_cast<DvQmkSortManager*>(server->GetSortManager()) : nullptr;
}

// Reads the matrix in place as the library's type, so both types must keep the same layout.
const QNS_MATRIX* Qn(const PxMatrix* m) { return reinterpret_cast<const QNS_MATRIX*>(m); }

void InvalidateAll()
{
    // Goes with nulling the _dv_last_set pointers: _renderMain does both before each phase, so
    // that a phase starts without relying on what was applied before it.
    ZtInvalidateContext(ZT_CONTEXT_TYPE_SYSTEM | ZT_CONTEXT_TYPE_SCREEN | ZT_CONTEXT_TYPE_CONTROL |
                        ZT_CONTEXT_TYPE_MATERIAL | ZT_CONTEXT_TYPE_LIGHT);
}
}  // namespace

// Mode 0 is passed on, so this form clears stencil, and depth if asked, but leaves the colour
// already in the target.
PxBool DvEnv::Render(PxBool clear_z)
{
    if (_skipRender()) return PX_TRUE;
    _dvEnvSetRender(this);
    DvSetPBufferDeactive();
    _dropRenderTexture();
    const PxBool r = _renderMain(clear_z, 0);
    _dvEnvSetRender(nullptr);
    return r;
}

// The order matters: the camera fills _dv_matrix_top, the entries take it as their draw matrix and
// are sorted, the target is cleared, and then the opaque and translucent phases run. The caller
// has already chosen the target and applied the skip rule; RenderCubeMap calls this once per face.
PxBool DvEnv::_renderMain(PxBool clear_z, PxSint32 mode)
{
    DvQmkSortManager* sm = SortManager();
    QmkEnv* qenv = m_pQmkEnv;
    if (qenv) QmkEnvSet(qenv);
    if (qenv && _dv_screen) qenv->SetScreenSize(PxUint32(_dv_screen->GetWidth()), PxUint32(_dv_screen->GetHeight()));

    // A camera the scene runtime moved since is taken back.
    if (_dv_camera && qenv && qenv->GetCamera() && !qenv->GetCurrentDrawShadowMapSwitch() &&
        qenv->IsUpdateCameraData()) {
        // Copied before GetMatrix and the projection are worked out below, so this same render
        // already uses the moved camera. Nothing is taken back while the shadow map switch is on.
        QmkCamera* qc = qenv->GetCamera();
        _dv_camera->SetPosition(qc->GetPosition()->x, qc->GetPosition()->y, qc->GetPosition()->z);
        _dv_camera->SetTarget(qc->GetTarget()->x, qc->GetTarget()->y, qc->GetTarget()->z);
        _dv_camera->SetUpVector(qc->GetUpVector()->x, qc->GetUpVector()->y, qc->GetUpVector()->z);
        _dv_camera->SetQNFovy(qc->GetFovy());
        _dv_camera->SetQNZNear(qc->GetNearPlane());
        _dv_camera->SetQNZFar(qc->GetFarPlane());
    }

    GLint viewport[4] = {}, scissor[4] = {};
    // Read before the screen setup and the draw scissor can replace them. They are put back at the
    // end, and the scissor size also serves as the orthographic extent when there is no screen.
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);

    // These stand when there is no camera: the far value is handed to DrawOpaque and the near
    // value to DrawTranslucent.
    PxFloat32 znear = 0.0f, zfar = 1000000.0f;
    if (_dv_camera) {
        znear = _dv_camera->GetQNZNear();
        zfar = _dv_camera->GetQNZFar();
        _dv_camera->GetMatrix(&_dv_matrix_top);
        qnSetClipZ(znear, zfar);
        QNS_MATRIX44 proj;
        QNE_PROJECTION_TYPE type = QNE_PROJECTION_TYPE_ORTHO;
        // The first match wins: an immediate matrix, then perspective for a nonzero field of view,
        // then orthographic from the screen, then orthographic from the scissor box.
        if (_dv_projection_immediate) {
            std::memcpy(&proj, _dv_projection_immediate, sizeof proj);
        } else if (_dv_camera->GetQNFovy() != 0) {
            qnMakePerspectiveMatrix(&proj, _dv_camera->GetQNFovy(), _dv_camera->GetQNAspect(), znear, zfar);
            type = QNE_PROJECTION_TYPE_PERSPECTIVE;
        } else if (_dv_screen) {
            PxFloat32 sx, sy, ex, ey, cx, cy, rx, ry;
            _dv_screen->GetRect(&sx, &sy, &ex, &ey);
            _dv_screen->GetCenter(&cx, &cy);
            _dv_screen->GetOrthoRate(&rx, &ry);
            // Edges are measured from the screen's centre and then scaled. A rect of 0 to 640 with
            // centre 320 gives -320 to 320 at rate 1, and -640 to 640 at rate 2.
            qnMakeOrthoMatrix(&proj, (sx - cx) * rx, (ex - cx) * rx, (sy - cy) * ry, (ey - cy) * ry, znear, zfar);
        } else {
            // Integer halves keep the box symmetric: a width of 641 gives -320 to 320.
            const PxSint32 hw = scissor[2] / 2, hh = scissor[3] / 2;
            qnMakeOrthoMatrix(&proj, PxFloat32(-hw), PxFloat32(hw), PxFloat32(-hh), PxFloat32(hh), znear, zfar);
        }
        qnSetProjection(&proj, type);
        if (qenv) {
            QmMatrix view;
            static_assert(sizeof view == sizeof _dv_matrix_top);
            std::memcpy(&view, &_dv_matrix_top, sizeof view);
            qenv->SetCurrentMatrix(&view);
            qenv->SetProjectionMatrix(reinterpret_cast<const QmMatrix*>(&proj));
        }
    }

    if (_dv_screen) _dv_screen->_setup();
    else DvNotify(DV_ERRORLEVEL_WARNING, DV_ERRNO_ENV_SCREEN_EMPTY);

    // Every entry to the sort manager.
    PxMatrix identity;
    // Without a camera the identity replaces the view, both for the entries and for the inverse
    // taken further down.
    ZtUnitMatrix(&identity);
    const PxMatrix* view = _dv_camera ? &_dv_matrix_top : &identity;
    if (sm) {
        _dvQmkSetSortManagerCurrentEnv(this);
        for (PxSint32 i = 0; i < _dv_entry_num; ++i) {
            DvQmkEnvEntry* e = &_dv_dv_qmk_entry_array[i];
            // Set before the branch, so the entry's snapshots are current both while the trunk
            // draws and when an ordinary entry is attached.
            _dvQmkSetSortManagerCurrentEnvParameter(e->_getAttribute(), e->_getLight(), e->_getUseruniform());
            // Sort type 5 is the one _getDvQmkEntryFennlow gives. Such an entry is never attached
            // itself, hence the continue.
            if (e->_getSortType() == 5) {
                // The trunk draws now; its drawables attach themselves in groups ext 7,
                // system 2, offset by the entry's sort group.
                sm->SetSortGroupExt(7);
                sm->SetSortGroupSystem(2);
                sm->SetSortGroupOffset(PxSint32(e->_getSortGroup()));
                // Both branches set this flag, so an ordinary entry queued after a trunk does not
                // inherit its true.
                _dvQmkSetSortManagerCurrentQmkFlag(true);
                _dvDrawFennlow(e, this);
                continue;
            }
            // The view is known only now, after the camera was read, so the draw matrix is filled
            // in here and not when the entry is queued.
            e->_setDrawMatrix(view);
            e->SetSpangleBaseFlag(0, ~0u);
            e->SetDrawActionType(2);
            e->SetTranslucentFlag(0);
            _dvQmkSetSortManagerCurrentQmkFlag(false);
            sm->AttachSpangle(e, e->_getSortExt(), e->_getSortSystem(), PxSint32(e->_getSortGroup()));
        }
        // Sorting needs the scene runtime's camera, so without a runtime environment the entries
        // stay as attached.
        if (qenv) sm->Sort(qenv->GetCamera());
    }

    // Applying a block is skipped when its address equals the last one. An address left from an
    // earlier render could match and leave state unapplied, so all three start as null.
    _dv_last_set_attribute = nullptr;
    _dv_last_set_light = nullptr;
    _dv_last_set_light_mask = 1023;
    _dv_last_set_useruniform = nullptr;
    InvalidateAll();
    // Turns the view matrix round, from view space back to world space; the identity stays the
    // identity.
    PxMatrix inverseView;
    ZtInvertMatrix(&inverseView, view);
    qnSetDualParaboloidMatrixGL(Qn(&inverseView));

    // Clears: stencil always, depth when asked, colour in mode 1.
    glStencilMask(~0u);
    // glClear obeys the write masks, so stencil, depth and, further down, colour writes must be
    // open before it or the clear would leave old values.
    glDepthMask(GL_TRUE);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glClearStencil(0);
    GLbitfield bits = GL_STENCIL_BUFFER_BIT;
    if (clear_z) {
        bits |= GL_DEPTH_BUFFER_BIT;
        glClearDepth(1.0);   // the far plane: the library maps it to the far end of the depth range
    }
    // Modes 0 and 2 both leave the colour buffer alone.
    if (mode == 1) {
        const DvColorReal back = DvSystemGetBackColor();
        glClearColor(back.r, back.g, back.b, back.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    // glClear also obeys the scissor. The test is on with the box current at this point, and the
    // environment's own draw box is set only after the clear, so it never limits the clear.
    glEnable(GL_SCISSOR_TEST);
    // Each call belongs to an extension, so it is made only where the capability is reported.
    if (qngGLCaps.ARB_vertex_program) glDisable(GL_VERTEX_PROGRAM_ARB);
    if (qngGLCaps.ARB_fragment_program) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    if (qngGLCaps.ARB_shader_objects) glUseProgramObjectARB(0);
    qnResetPreShaderNameGL();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(bits);
    // The draws through the environment's scissor box, if it has one.
    if (m_bDrawScissor) glScissor(m_drawScissor[0], m_drawScissor[1], m_drawScissor[2], m_drawScissor[3]);
    else glDisable(GL_SCISSOR_TEST);

    const PxUint32 mask = DvEnvGetDebugDrawTypeMask();
    if (sm) {
        DvQnObjectSetCalcMtxFlag(1);
        // The second mask carries low bits 5 here and 2 for the translucent phase. A phase is left
        // out only when the debug mask covers all its low bits: mask 5 gives 5 & ~5 = 0 and drops
        // the opaque phase, mask 1 leaves 4 and it still runs.
        DvQnObjectSetDrawType(0xFFFFFCF8u, 0x305u);
        if ((DvQnObjectGetDrawType() & 7u & ~mask) != 0) sm->DrawOpaque(zfar, 1);
        DvQnObjectSetCalcMtxFlag(0);

        // Reset again, so the first translucent drawable applies its blocks in full even if the
        // last opaque one used the same addresses.
        _dv_last_set_attribute = nullptr;
        _dv_last_set_light = nullptr;
        _dv_last_set_useruniform = nullptr;
        InvalidateAll();

        DvQnObjectSetDrawType(0xFFFFFCF8u, 0x302u);
        // Comes after the opaque phase so that blending finds the solid surfaces and their depth
        // already in the target.
        if ((DvQnObjectGetDrawType() & 7u & ~mask) != 0) sm->DrawTranslucent(znear, 0);
        // Both phases draw from the same attached entries, so they are released only now. Each
        // further _renderMain call, as for the next cube face, attaches them anew.
        sm->Release();
    }
    _dvSystemNextPath();

    if (m_bDrawScissor) glDisable(GL_SCISSOR_TEST);
    // Without a screen or a draw box this function has not replaced the saved values, so there is
    // nothing to put back.
    if (_dv_screen || m_bDrawScissor) {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    }
    glDisable(GL_STENCIL_TEST);
    // Keeps the flag down while skipping is suppressed, so once suppression ends the next empty
    // pass still clears before skipping resumes.
    if (m_bSupressRenderSkip) m_bNoDispElement = PX_FALSE;
    return PX_TRUE;
}

// ---- [user uniforms] --------------------------------------------------------------
namespace {
void Send(PxSint32 i, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w) { qnSetUserUniformGL(i, x, y, z, w); }

// The view matrix with each axis of its rotation made unit length.
void WithoutScale(PxMatrix* out, const PxMatrix* m)
{
    *out = *m;
    // An axis (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A zero axis is left as it is to
    // avoid dividing by zero, and the translation is kept.
    for (int c = 0; c < 3; ++c) {
        const PxFloat32 len = std::sqrt(m->m[4 * c] * m->m[4 * c] + m->m[4 * c + 1] * m->m[4 * c + 1] +
                                        m->m[4 * c + 2] * m->m[4 * c + 2]);
        if (len > 0.0f)
            for (int r = 0; r < 3; ++r) out->m[4 * c + r] = m->m[4 * c + r] / len;
    }
}
}  // namespace

void DvEnv::_setUseruniform(const DvUserUniform* uniforms)
{
    // Comparing addresses is enough within a phase: a captured block is copied before it is
    // changed, so the same address means the same values.
    if (!uniforms || uniforms == _dv_last_set_useruniform) return;
    _dv_last_set_useruniform = uniforms;
    PxMatrix identity;
    ZtUnitMatrix(&identity);
    const PxMatrix* view = _dv_camera ? &_dv_matrix_top : &identity;
    const PxSint32 n = _dv_useruniform_num;
    for (PxSint32 i = 0; i < n;) {
        const DvUserUniform& u = uniforms[i];
        const PxUint32 type = PxUint32(u.type);
        if (type == DV_USERUNIFORMTYPE_CAMERAPOINT || type == DV_USERUNIFORMTYPE_CAMERAVECTOR) {
            // The input's w is set to 1, and the caller's fourth value bypasses the transform: it
            // is sent unchanged beside the transformed x, y and z.
            PxVector in(u.uniform[0], u.uniform[1], u.uniform[2], 1.0f), out{};
            if (type == DV_USERUNIFORMTYPE_CAMERAPOINT) ZtCalcPoint(&out, view, &in);
            else ZtCalcVector(&out, view, &in);
            Send(i, out.x, out.y, out.z, u.uniform[3]);
            ++i;
        } else if (type == DV_USERUNIFORMTYPE_CAMERAMATRIX0 || type == DV_USERUNIFORMTYPE_CAMERAMATRIXINV0) {
            // A matrix takes four slots. With 32 uniforms one starting at 29 would need slot 32,
            // so it is reported, and the step to 33 ends the loop without sending slots 30 and 31.
            if (i + 3 >= n) {
                PxErrorPrint("uniform number [%d] out of range.", int(i + 3));
                i += 4;
                continue;
            }
            PxMatrix U, R;
            // Slot i + c supplies column c. Only the first slot's type is looked at; the types of
            // the other three play no part.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) U.m[4 * c + r] = uniforms[i + c].uniform[r];
            if (type == DV_USERUNIFORMTYPE_CAMERAMATRIX0) {
                ZtMulMatrix(&R, view, &U);
            } else {
                PxMatrix unscaled, inverse;
                // Scale is taken out before inverting, since a view axis of length 2 would
                // otherwise put a factor of one half into the inverse.
                WithoutScale(&unscaled, view);
                ZtInvertMatrix(&inverse, &unscaled);
                ZtMulMatrix(&R, &U, &inverse);
            }
            for (int c = 0; c < 4; ++c) Send(i + c, R.m[4 * c], R.m[4 * c + 1], R.m[4 * c + 2], R.m[4 * c + 3]);
            i += 4;
        } else {
            // Immediate values go out as they are, and so does any other type, such as a matrix
            // type 4 to 6 met without its leading slot.
            Send(i, u.uniform[0], u.uniform[1], u.uniform[2], u.uniform[3]);
            ++i;
        }
    }
}

// ---- [targets] --------------------------------------------------------------------
PxBool DvEnv::Render(DvFBOFrameBuffer* fbo, PxBool clear_z, PxBool clear_colour, DvTextureSurface* colour,
                     DvTextureSurface*)
{
    if (_skipRender()) return PX_TRUE;
    _dvEnvSetRender(this);
    DvSetPBufferDeactive();
    _dropRenderTexture();
    // A null or failing frame buffer ends the call before anything is drawn, and the current
    // render environment is cleared on this path too.
    if (!fbo || !fbo->BeginRenderFrame(DV_QN_CUBE_MAP_TARGET_NONE)) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_ENV_RENDERTEX_FRAME_SETUP);
        _dvEnvSetRender(nullptr);
        return PX_FALSE;
    }
    const PxBool r = _renderMain(clear_z, clear_colour ? 1 : 2);
    // A surface name of 0 means no copy. The copy reads the frame buffer being rendered, so it
    // must happen before EndRenderFrame.
    if (const PxUint32 name = _dvRenderTargetSurfaceName(colour)) {
        glBindTexture(GL_TEXTURE_2D, name);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, _dvRenderTargetSurfaceWidth(colour),
                            _dvRenderTargetSurfaceHeight(colour));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    fbo->EndRenderFrame();
    _dvEnvSetRender(nullptr);
    return r;
}

PxBool DvEnv::Render(DvTextureSurface* colour, DvTextureSurface* depth, PxSint32, PxSint32, PxBool clear_z,
                     PxBool copy)
{
    if (_skipRender()) return PX_TRUE;
    _dvEnvSetRender(this);
    DvSetPBufferDeactive();
    // Must precede the begin call, which is handed m_renderPBuffer.
    _setRenderTextureSurface(colour, depth, copy);
    if (!_dvSystemBeginRenderTextureFrame(colour, m_renderPBuffer, copy)) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_ENV_RENDERTEX_FRAME_SETUP);
        _dvEnvSetRender(nullptr);
        return PX_FALSE;
    }
    // This form always clears the colour; the mode and frame arguments are not used.
    const PxBool r = _renderMain(clear_z, 1);
    _dvSystemEndRenderTextureFrame(colour, depth, m_renderPBuffer, copy);
    _dvEnvSetRender(nullptr);
    return r;
}

PxBool DvEnv::RenderPBuffer(DvTextureSurface* colour, DvTextureSurface* depth, PxSint32, PxSint32, PxBool clear_z,
                            DvPBuffer* pbuffer)
{
    if (_skipRender()) return PX_TRUE;
    _dvEnvSetRender(this);
    _dropRenderTexture();
    // With a null pbuffer the target that is already active is rendered into, as this form does
    // not deactivate one first.
    if (pbuffer) pbuffer->SetPBufferActive();
    const PxBool r = _renderMain(clear_z, 1);
    _dvSystemEndRenderTextureFrame(colour, depth, pbuffer);
    _dvEnvSetRender(nullptr);
    return r;
}

// ---- [cube map] -------------------------------------------------------------------
PxBool DvEnv::RenderCubeMap(DvFBOFrameBuffer* fbo, const PxVector* position, DvCamera* camera, PxBool clear_z,
                            PxBool clear_colour)
{
    // Asked once for the whole cube: the faces call _renderMain directly, so an empty environment
    // still clears all six.
    if (_skipRender()) return PX_TRUE;
    DvSetPBufferDeactive();
    _dropRenderTexture();
    _dvEnvSetRender(this);
    if (!fbo || !position) {
        _dvEnvSetRender(nullptr);
        return PX_FALSE;
    }
    DvCamera* source = camera ? camera : _dv_camera;
    // The faces turn a private camera, so the source camera keeps its position and direction.
    DvCamera* temp = source ? new DvCamera(source) : new DvCamera();
    PxVector eye;
    temp->GetPosition(&eye);
    temp->Translate(position->x - eye.x, position->y - eye.y, position->z - eye.z);
    // Each cube face is square and spans 90 degrees, so the source camera's own field of view and
    // aspect are replaced.
    temp->SetQNFovy(0x4000);
    temp->SetQNAspect(1.0f);
    PxMatrix base;
    temp->GetMatrix(&base);
    // Inverted in place, the matrix leads from camera space to world space, so the face directions
    // computed from it are world directions.
    ZtInvertMatrix(&base, &base);

    PxSint32 w = 0, h = 0;
    for (PxSint32 a = 0; a < DV_FBO_ATTACHMENT_NUM; ++a) {
        const DvTextureSurface* s = fbo->_getTexture(DvFBOAttachment(a));
        if (!s) continue;
        // Takes the largest size over the attachments present: 256 and 128 give 256. With none
        // attached both stay 0, nothing is rendered and the result is false.
        w = std::max(w, _dvRenderTargetSurfaceWidth(s));
        h = std::max(h, _dvRenderTargetSurfaceHeight(s));
    }
    PxBool result = PX_FALSE;
    if (w > 0 && h > 0) {
        DvScreen* screen = new DvScreen();
        screen->SetRect(0.0f, 0.0f, PxFloat32(w), PxFloat32(h));
        screen->SetCenter(PxFloat32(w) / 2.0f, PxFloat32(h) / 2.0f);
        // Kept because the environment points at the temporary screen and camera during the loop;
        // both pointers are put back before those objects are deleted.
        DvCamera* keepCamera = _dv_camera;
        DvScreen* keepScreen = _dv_screen;
        _dv_screen = screen;
        for (PxSint32 face = 0; face < 6; ++face) {
            // Every face starts from a fresh copy of the base, so the rotations do not add up from
            // face to face.
            PxMatrix m = base;
            switch (face) {
            case 0: ZtRotateMatrixY(&m, &m, -0x4000); ZtRotateMatrixZ(&m, &m, 0x8000); break;
            case 1: ZtRotateMatrixY(&m, &m, 0x4000); ZtRotateMatrixZ(&m, &m, 0x8000); break;
            case 2: ZtRotateMatrixX(&m, &m, 0x4000); break;
            case 3: ZtRotateMatrixX(&m, &m, -0x4000); break;
            case 4: ZtRotateMatrixY(&m, &m, 0x8000); ZtRotateMatrixZ(&m, &m, 0x8000); break;
            default: ZtRotateMatrixZ(&m, &m, 0x8000); break;
            }
            // The camera looks down its negative z axis with y up. The rotated pair gives the
            // face's up vector and, added to the position, its target.
            PxVector upIn(0, 1, 0, 0), fwdIn(0, 0, -1, 0), up{}, fwd{};
            ZtCalcVector(&up, &m, &upIn);
            ZtCalcVector(&fwd, &m, &fwdIn);
            temp->SetUpVector(up.x, up.y, up.z);
            temp->SetTarget(position->x + fwd.x, position->y + fwd.y, position->z + fwd.z);
            _dv_camera = temp;
            if (!fbo->BeginRenderFrame(DvQnCubeMapTarget(face))) {
                DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_ENV_RENDERTEX_FRAME_SETUP);
                break;
            }
            result = _renderMain(clear_z, clear_colour ? 1 : 2);
        }
        // One call closes the frame after the loop, whether all six faces were drawn or a failed
        // begin broke out early.
        fbo->EndRenderFrame();
        _dv_camera = keepCamera;
        _dv_screen = keepScreen;
        delete screen;
    }
    delete temp;
    _dvEnvSetRender(nullptr);
    return result;
}
