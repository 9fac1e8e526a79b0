// Render targets: framebuffer objects whose attachments are texture
// surfaces, off-screen GLX pbuffers (at most one active; the end of frame
// deactivates it), the render-to-texture frame steps and shadow-map slots.
#pragma once
#include "PxBase.h"
#include "PxMathTypes.h"
#include "harw/DvQnTexture.h"

class DvTextureSurface;

// What the targets need of a texture surface; the texture system registers
// them while it runs. Without them a surface has no GL texture and nothing
// is attached.
struct DvRenderTargetSurfaceOps {
    PxUint32 (*gl_name)(const DvTextureSurface* surface);   // 0: none
    PxSint32 (*width)(const DvTextureSurface* surface);
    PxSint32 (*height)(const DvTextureSurface* surface);
};
void _dvSetRenderTargetSurfaceOps(const DvRenderTargetSurfaceOps* ops);   // null: none
PxUint32 _dvRenderTargetSurfaceName(const DvTextureSurface* surface);
PxSint32 _dvRenderTargetSurfaceWidth(const DvTextureSurface* surface);
PxSint32 _dvRenderTargetSurfaceHeight(const DvTextureSurface* surface);

enum DvFBOAttachment : PxSint32 {
    DV_FBO_COLOR_ATTACHMENT0   = 0,   // .. 15
    DV_FBO_COLOR_ATTACHMENT15  = 15,
    DV_FBO_DEPTH_ATTACHMENT    = 16,
    DV_FBO_STENCIL_ATTACHMENT  = 17,
    DV_FBO_ATTACHMENT_NUM      = 18,
};

class DvFBOFrameBuffer : public PxBase {
public:
    DvFBOFrameBuffer(DvTextureSurface* colour, DvTextureSurface* depth, DvTextureSurface* stencil);
    ~DvFBOFrameBuffer() override;   // deletes the GL framebuffer
    // A colour attachment at or above the GL maximum is printed and ignored.
    PxBool AttachTexture(DvFBOAttachment attachment, DvTextureSurface* surface);
    PxBool DetachTexture(DvFBOAttachment attachment) { return AttachTexture(attachment, nullptr); }
    // Binds the framebuffer and applies the attachment changes; face 6 for 2D.
    // Incomplete: printed, still true.
    virtual PxBool BeginRenderFrame(DvQnCubeMapTarget face);
    virtual PxBool EndRenderFrame();   // the window's frame buffer again
    DvTextureSurface* _getTexture(DvFBOAttachment attachment) const { return m_pSurface[attachment]; }
    PxUint32 _getFrameBuffer() const { return m_FrameBuffer; }
    static PxSint32 _getMaxColorAttachments();

private:
    PxSint64          m_TexName[DV_FBO_ATTACHMENT_NUM];   // -1: none
    DvTextureSurface* m_pSurface[DV_FBO_ATTACHMENT_NUM];
    PxUint32          m_FrameBuffer;
    bool              m_bUpdate;
    PxUint32          _color_attachment_num;
    PxUint32          _color_attachments[16];
};

class DvPBuffer : public PxBase {
public:
    DvPBuffer(PxSint32 width, PxSint32 height, PxSint32 mode);   // mode not used
    ~DvPBuffer() override;
    bool   Ok() const { return m_pBuffer && m_pContext; }
    PxBool SetPBufferActive();            // deactivates any other first
    static PxBool SetPBufferDeactive();   // the window and its context current again
    static DvPBuffer* _getActive();
    PxSint32 GetWidth() const { return m_width; }
    PxSint32 GetHeight() const { return m_height; }

private:
    unsigned long m_pBuffer;   // GLXPbuffer
    void*         m_pContext;  // GLXContext
    PxSint32      m_width, m_height;
};
PxBool DvSetPBufferDeactive();   // when one is active; every render and the end of frame

class DvShadowMap {
public:
    DvShadowMap();   // no surface, identity, black
    void SetShadowParam(DvTextureSurface* surface, const PxMatrix* m, PxFloat32 r, PxFloat32 g, PxFloat32 b);
    void SetShadowTex(DvTextureSurface* surface) { _dv_shadowtex = surface; }
    void SetShadowMatrix(const PxMatrix* m);   // null keeps the matrix
    void SetShadowColor(PxFloat32 r, PxFloat32 g, PxFloat32 b) { col_r = r; col_g = g; col_b = b; }
    // false for a stage above 1 or without a surface.
    PxBool _setup(PxSint32 stage) const;
    DvTextureSurface* GetShadowTex() const { return _dv_shadowtex; }
    const PxMatrix*   GetShadowMatrix() const { return &_dv_shadowmtx; }

private:
    DvTextureSurface* _dv_shadowtex;
    PxMatrix          _dv_shadowmtx;
    PxFloat32         col_r, col_g, col_b;
};

// A framebuffer status printed in the object's words; nothing when complete.
void _dvFBOPrintStatus(PxUint32 status);

// Render-texture frames of an environment.
PxBool _dvSystemBeginRenderTextureFrame(DvTextureSurface* colour, DvPBuffer* pbuffer, PxBool copy);
// The environment's own target: nothing without a colour texture; in copy
// mode (or without its pbuffer) the colour texture is defined anew from the
// frame buffer, else the pbuffer's colour and depth are copied into the
// surfaces and the window is current again.
void _dvSystemEndRenderTextureFrame(DvTextureSurface* colour, DvTextureSurface* depth, DvPBuffer* own,
                                    PxBool copy);
// Through a pbuffer object: nothing without either surface; with the
// pbuffer, its colour and its depth go into whichever surface has a GL
// texture, and it stays active until the next deactivation; without one,
// the colour texture is defined anew from the frame buffer.
void _dvSystemEndRenderTextureFrame(DvTextureSurface* colour, DvTextureSurface* depth, DvPBuffer* pbuffer);
