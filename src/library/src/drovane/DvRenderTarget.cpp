// Render targets: framebuffer objects, pbuffers, render-texture frames and
// shadow maps.
// Sections: [surfaces] [framebuffer objects] [pbuffers] [render-texture frames] [shadow maps]
#include "DvRenderTarget.h"
#include "DvSystem.h"
#include "Draw/qnMaterial.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "ZtMath.h"

#include <GL/glx.h>

// ---- [surfaces] -------------------------------------------------------------------
namespace {

// Held by pointer, so the table has to outlive its registration. While it is null, the accessors
// below answer 0 and surfaces count as having no GL texture.
const DvRenderTargetSurfaceOps* s_surfaceOps = nullptr;
// -1 marks the limit as not asked for yet; the first query stores a value from 0 to 16, kept for
// the rest of the run.
PxSint32 s_maxColorAttachments = -1;

// Shared by every pbuffer: the context to return to and the active one.
GLXContext s_returnContext = nullptr;
// Set after a successful switch and cleared on deactivation. The destructor compares against it,
// so it does not outlive its object.
DvPBuffer* s_activePBuffer = nullptr;

// Takes the first match GLX offers, or null when there is none. Window and pbuffer bits are both
// requested, and the zero ends the attribute list.
GLXFBConfig ChooseConfig(Display* dpy)
{
    static const int kConfig[] = {GLX_DOUBLEBUFFER, False, GLX_DEPTH_SIZE, 24, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                  GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT | GLX_PBUFFER_BIT, 0};
    int n = 0;
    GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), kConfig, &n);
    if (!configs) return nullptr;
    GLXFBConfig first = n > 0 ? configs[0] : nullptr;
    // Frees the returned array alone; the config handle copied out of it stays valid.
    XFree(configs);
    return first;
}

}  // namespace

void _dvSetRenderTargetSurfaceOps(const DvRenderTargetSurfaceOps* ops) { s_surfaceOps = ops; }

PxUint32 _dvRenderTargetSurfaceName(const DvTextureSurface* s)
{
    // A null surface, an unregistered table and an empty table entry all give 0, so callers may
    // pass an optional surface unchecked.
    return s && s_surfaceOps && s_surfaceOps->gl_name ? s_surfaceOps->gl_name(s) : 0;
}
PxSint32 _dvRenderTargetSurfaceWidth(const DvTextureSurface* s)
{
    return s && s_surfaceOps && s_surfaceOps->width ? s_surfaceOps->width(s) : 0;
}
PxSint32 _dvRenderTargetSurfaceHeight(const DvTextureSurface* s)
{
    return s && s_surfaceOps && s_surfaceOps->height ? s_surfaceOps->height(s) : 0;
}

// ---- [framebuffer objects] -----------------------------------------------------------

PxSint32 DvFBOFrameBuffer::_getMaxColorAttachments()
{
    if (s_maxColorAttachments < 0) {
        GLint n = 0;
        glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &n);
        // Capped at 16 because the colour slots and the draw-buffer list have 16 entries: a driver
        // answer of 32 becomes 16, while 8 stays 8. The query needs a current GL context.
        s_maxColorAttachments = n < 0 ? 0 : (n > 16 ? 16 : n);
    }
    return s_maxColorAttachments;
}

DvFBOFrameBuffer::DvFBOFrameBuffer(DvTextureSurface* colour, DvTextureSurface* depth, DvTextureSurface* stencil)
    : m_FrameBuffer(0), m_bUpdate(true), _color_attachment_num(0), _color_attachments{}
{
    _getMaxColorAttachments();
    for (int i = 0; i < DV_FBO_ATTACHMENT_NUM; ++i) {
        // -1 rather than 0 means nothing attached, since 0 is what a surface without a GL texture
        // yields.
        m_TexName[i] = -1;
        m_pSurface[i] = nullptr;
    }
    glGenFramebuffers(1, &m_FrameBuffer);
    AttachTexture(DV_FBO_COLOR_ATTACHMENT0, colour);
    AttachTexture(DV_FBO_DEPTH_ATTACHMENT, depth);
    AttachTexture(DV_FBO_STENCIL_ATTACHMENT, stencil);
    m_bUpdate = true;
}

DvFBOFrameBuffer::~DvFBOFrameBuffer()
{
    // The attached surfaces are not owned and stay untouched.
    if (m_FrameBuffer) glDeleteFramebuffers(1, &m_FrameBuffer);
}

// Records the surface and marks the object changed; the GL calls wait for BeginRenderFrame, so
// this works while another framebuffer is bound.
PxBool DvFBOFrameBuffer::AttachTexture(DvFBOAttachment a, DvTextureSurface* surface)
{
    // With a limit of 8, slot 7 passes and slot 8 is refused; depth (16) and stencil (17) lie
    // outside the colour range and skip the limit.
    const bool colour = a >= DV_FBO_COLOR_ATTACHMENT0 && a <= DV_FBO_COLOR_ATTACHMENT15;
    if ((colour && a >= _getMaxColorAttachments()) || (!colour && a != DV_FBO_DEPTH_ATTACHMENT &&
                                                       a != DV_FBO_STENCIL_ATTACHMENT)) {
        PxErrorPrint("DvFBOFrameBuffer::Invalid Attacment%d", PxSint32(a));
        return PX_TRUE;
    }
    m_pSurface[a] = surface;
    m_bUpdate = true;
    return PX_TRUE;
}

PxBool DvFBOFrameBuffer::BeginRenderFrame(DvQnCubeMapTarget face)
{
    bool any = false;
    for (const DvTextureSurface* s : m_pSurface) any = any || s;
    // An empty object with no pending change leaves the GL binding alone. After a detach the flag
    // is still set, so one more pass runs and clears the points in GL.
    if (!any && !m_bUpdate) return PX_TRUE;

    glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
    // The face is added straight to the GL constant, so the enum has to follow GL's face order:
    // face 2 gives positive Y.
    const GLenum colourTarget =
        face >= DV_QN_CUBE_MAP_TARGET_POSITIVE_X && face < DV_QN_CUBE_MAP_TARGET_NONE ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face)
                                                               : GLenum(GL_TEXTURE_2D);
    const PxSint32 maxColour = _getMaxColorAttachments();
    for (int i = 0; i < DV_FBO_ATTACHMENT_NUM; ++i) {
        // Naming a colour point beyond the driver's limit would be a GL error.
        if (i < 16 && i >= maxColour) continue;
        const GLenum point = i < 16 ? GLenum(GL_COLOR_ATTACHMENT0 + i)
                             : i == DV_FBO_DEPTH_ATTACHMENT ? GLenum(GL_DEPTH_ATTACHMENT)
                                                            : GLenum(GL_STENCIL_ATTACHMENT);
        const GLenum target = i < 16 ? colourTarget : GLenum(GL_TEXTURE_2D);
        if (m_pSurface[i]) {
            const PxUint32 name = _dvRenderTargetSurfaceName(m_pSurface[i]);
            // An unchanged 2D texture is skipped, but a surface whose GL name went from 5 to 9 is
            // attached again. Cube faces are attached on each call, because m_TexName remembers
            // the name and not the face.
            if (target != GL_TEXTURE_2D || PxSint64(name) != m_TexName[i] || m_bUpdate) {
                glFramebufferTexture2D(GL_FRAMEBUFFER, point, target, name, 0);
                m_TexName[i] = name;
            }
        } else if (m_TexName[i] != -1 || m_bUpdate) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
            m_TexName[i] = -1;
        }
    }
    // The list is packed without gaps: surfaces in slots 0 and 2 give two entries, so fragment
    // output 1 writes to colour attachment 2.
    _color_attachment_num = 0;
    for (int i = 0; i < 16 && i < maxColour; ++i)
        if (m_pSurface[i]) _color_attachments[_color_attachment_num++] = GL_COLOR_ATTACHMENT0 + i;
    if (_color_attachment_num > 0) {
        glDrawBuffers(GLsizei(_color_attachment_num), _color_attachments);
    } else {
        // With depth or stencil alone, both buffers are turned off; older GL reports a framebuffer
        // incomplete when its draw or read buffer names an empty colour point.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    m_bUpdate = false;

#if PX_DEBUG
    // Debug builds alone pay for this check, and its result does not alter the return value.
    _dvFBOPrintStatus(glCheckFramebufferStatus(GL_FRAMEBUFFER));
#endif
    return PX_TRUE;
}

void _dvFBOPrintStatus(PxUint32 status)
{
    // Incomplete-duplicate-attachment has left the GL headers but older drivers still answer it.
    constexpr PxUint32 kIncompleteDuplicateAttachment = 0x8CD8;
    static const struct {
        PxUint32    status;
        const char* text;
    } kStatus[] = {
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "INCOMPLETE_ATTACHMENT_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "INCOMPLETE_MISSING_ATTACHMENT_EXT"},
        {kIncompleteDuplicateAttachment, "INCOMPLETE_DUPLICATE_ATTACHMENT_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "INCOMPLETE_DIMENSIONS_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "INCOMPLETE_FORMATS_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "INCOMPLETE_DRAW_BUFFER_EXT"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "INCOMPLETE_READ_BUFFER_EXT"},
        {GL_FRAMEBUFFER_UNSUPPORTED, "UNSUPPORTED_EXT"},
    };
    if (status == GL_FRAMEBUFFER_COMPLETE) return;
    for (const auto& s : kStatus) {
        if (s.status == status) {
            PxErrorPrint("DvFBOFrameBuffer::BeginRenderFrame:Error:%s", s.text);
            return;
        }
    }
    // A status outside the table is printed as eight hex digits; 0, which GL answers when the
    // check itself fails, shows as 00000000.
    PxErrorPrint("DvFBOFrameBuffer::BeginRenderFrame:Error:%08X", unsigned(status));
}

PxBool DvFBOFrameBuffer::EndRenderFrame()
{
    // Attachments stay with the framebuffer object, so the next begin can skip unchanged 2D
    // textures.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return PX_TRUE;
}

// ---- [pbuffers] ---------------------------------------------------------------------

DvPBuffer::DvPBuffer(PxSint32 width, PxSint32 height, PxSint32) : m_pBuffer(0), m_pContext(nullptr), m_width(width), m_height(height)
{
    // Each early return leaves the remaining handles null, which Ok() reports and SetPBufferActive
    // refuses.
    Display* dpy = DvSystemGetDisplayHandle();
    if (!dpy || width <= 0 || height <= 0) return;
    GLXFBConfig config = ChooseConfig(dpy);
    if (!config) return;
    const int attr[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, GLX_PRESERVED_CONTENTS, False, 0};
    m_pBuffer = glXCreatePbuffer(dpy, config, attr);
    if (!m_pBuffer) return;
    // Shares objects with the window's context, so texture names made there can be filled while
    // the pbuffer is current.
    m_pContext = glXCreateNewContext(dpy, config, GLX_RGBA_TYPE, static_cast<GLXContext>(DvSystemGetWindowContext()),
                                     True);
}

DvPBuffer::~DvPBuffer()
{
    // Must come first: the window's context is made current again before this one is destroyed.
    if (s_activePBuffer == this) SetPBufferDeactive();
    Display* dpy = DvSystemGetDisplayHandle();
    if (!dpy) return;
    if (m_pContext) glXDestroyContext(dpy, static_cast<GLXContext>(m_pContext));
    if (m_pBuffer) {
        PxLogPrint("Release Context");
        glXDestroyPbuffer(dpy, m_pBuffer);
    }
}

PxBool DvPBuffer::SetPBufferActive()
{
    if (s_activePBuffer == this) return PX_TRUE;
    // Runs before the checks, so a failed activation still ends with the previous pbuffer
    // inactive.
    DvSetPBufferDeactive();
    Display* dpy = DvSystemGetDisplayHandle();
    if (!dpy || !m_pBuffer || !m_pContext) return PX_FALSE;
    s_returnContext = static_cast<GLXContext>(DvSystemGetWindowContext());
    if (!glXMakeContextCurrent(dpy, m_pBuffer, m_pBuffer, static_cast<GLXContext>(m_pContext))) return PX_FALSE;
    // Recorded after the switch succeeds, so a failure leaves no pbuffer marked active.
    s_activePBuffer = this;
    return PX_TRUE;
}

PxBool DvPBuffer::SetPBufferDeactive()
{
    Display* dpy = DvSystemGetDisplayHandle();
    if (dpy && s_activePBuffer) {
        const GLXDrawable win = DvSystemGetWindowHandle();
        glXMakeContextCurrent(dpy, win, win, s_returnContext);
    }
    // Cleared even without a display, when no context switch is possible.
    s_activePBuffer = nullptr;
    return PX_TRUE;
}

DvPBuffer* DvPBuffer::_getActive() { return s_activePBuffer; }

PxBool DvSetPBufferDeactive()
{
    if (s_activePBuffer) DvPBuffer::SetPBufferDeactive();
    return PX_TRUE;
}

// ---- [render-texture frames] ----------------------------------------------------------

PxBool _dvSystemBeginRenderTextureFrame(DvTextureSurface* colour, DvPBuffer* pbuffer, PxBool copy)
{
    // Refused when the colour surface has no GL texture, as the end step would have nowhere to put
    // the image. In copy mode the current drawable stays and is read back later.
    if (!colour || !_dvRenderTargetSurfaceName(colour)) return PX_FALSE;
    if (!copy && pbuffer) return pbuffer->SetPBufferActive();
    return PX_TRUE;
}

namespace {
// The bound frame's lower-left corner into the surface's whole GL texture.
void CopyIntoSurface(const DvTextureSurface* surface)
{
    const PxUint32 name = _dvRenderTargetSurfaceName(surface);
    if (!name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    // Overwrites existing storage, so size and format are kept. GL picks the source by the
    // texture's format, which lets the same call read the depth buffer for a depth texture.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, _dvRenderTargetSurfaceWidth(surface),
                        _dvRenderTargetSurfaceHeight(surface));
}

// The colour texture defined anew from the frame buffer.
void RedefineFromFrameBuffer(const DvTextureSurface* colour)
{
    const PxUint32 name = _dvRenderTargetSurfaceName(colour);
    if (!name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    // Allocates level 0 again as RGBA at the surface's size, replacing the former storage.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, _dvRenderTargetSurfaceWidth(colour),
                     _dvRenderTargetSurfaceHeight(colour), 0);
}
}  // namespace

void _dvSystemEndRenderTextureFrame(DvTextureSurface* colour, DvTextureSurface* depth, DvPBuffer* own,
                                    PxBool copy)
{
    if (!_dvRenderTargetSurfaceName(colour)) return;
    glFlush();
    // This path fills the colour texture and leaves the depth surface alone.
    if (copy || !own) {
        RedefineFromFrameBuffer(colour);
    } else {
        CopyIntoSurface(colour);
        CopyIntoSurface(depth);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Comes last because the copies read the pbuffer's context, and the unbinding above has to
    // reach that same context.
    if (!copy && own) DvSetPBufferDeactive();
}

void _dvSystemEndRenderTextureFrame(DvTextureSurface* colour, DvTextureSurface* depth, DvPBuffer* pbuffer)
{
    if (!colour && !depth) return;
    glFlush();
    // The pointer just selects the path; the copies read whatever drawable is current, so the
    // pbuffer must already be active.
    if (pbuffer) {
        CopyIntoSurface(colour);
        CopyIntoSurface(depth);
    } else {
        // Given a depth surface alone, this does nothing, as a null colour has no name.
        RedefineFromFrameBuffer(colour);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---- [shadow maps] ------------------------------------------------------------------------

DvShadowMap::DvShadowMap() : _dv_shadowtex(nullptr), col_r(0.0f), col_g(0.0f), col_b(0.0f)
{
    ZtUnitMatrix(&_dv_shadowmtx);
}

void DvShadowMap::SetShadowParam(DvTextureSurface* surface, const PxMatrix* m, PxFloat32 r, PxFloat32 g, PxFloat32 b)
{
    // Surface and colour are replaced each time, whereas a null matrix keeps the earlier one.
    SetShadowTex(surface);
    SetShadowMatrix(m);
    SetShadowColor(r, g, b);
}

void DvShadowMap::SetShadowMatrix(const PxMatrix* m)
{
    // Copied, so the caller's matrix need not live on.
    if (m) _dv_shadowmtx = *m;
}

PxBool DvShadowMap::_setup(PxSint32 stage) const
{
    // Stages 0 and 1 are accepted. The setters merely store values, so a change reaches the
    // material control at the next call here.
    if (stage < 0 || stage > 1 || !_dv_shadowtex) return PX_FALSE;
    qnSetMaterialControlShadowMapGL(QNE_SHADOWMAP(stage), _dvRenderTargetSurfaceName(_dv_shadowtex),
                                    _dv_shadowmtx.QNGLCast(), col_r, col_g, col_b);
    return PX_TRUE;
}
