// Movie display: textures, frame uploads and the RGBA quad.
#include "sofdec/VlSfdDisplay.h"
#include "PxError.h"
#include "PxHeap.h"

#include <GL/gl.h>

#include <cstdio>
#include <initializer_list>

#if PX_DEBUG
// Passes the source line to the trap, so the stop can be traced to the place where the macro was
// used.
#define VLSFD_DISPLAY_TRAP() _pxErrorTrapStop("vl_sofdec_display", __LINE__)
#else
// Still an expression, so a use followed by a semicolon stays a valid statement.
#define VLSFD_DISPLAY_TRAP() ((void)0)
#endif

// Keeps the textures of one movie, fills them from decoded frames and queues the quad that shows
// them. CreateTexture chooses between one RGBA texture with a conversion buffer and three
// luminance-format planes, from the buffer format and the shader flag; _setupFrame then uploads
// into that layout, and Draw hands the main texture to the render system. Sizes come from the
// control's create record, so that record must be filled before textures are made. DestroyTexture
// releases either layout and may be called repeatedly.
VlSfdDisplay::VlSfdDisplay()
    : vl_mb_tex(nullptr), vl_yuv_rgb_buf(nullptr), vl_Cr_tex(nullptr), vl_Cb_tex(nullptr), vl_mb_texname(0),
      vl_Cr_texname(0), vl_Cb_texname(0), vl_YCCPlaneShader(PX_FALSE),
      vl_width(VlSfdGetRender()->GetDisplayWidth()), vl_height(VlSfdGetRender()->GetDisplayHeight()), vl_pos{},
      vl_vtx_col{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, vl_env(nullptr), vl_filter_mode(1),
      vl_sort_grp(127), vl_blend_mode(VLSFD_BLEND_MODE_RATIO)
{
    vl_pos.x = 0.0f;
    vl_pos.y = 0.0f;
    vl_pos.z = -10.0f;
    vl_pos.w = 0.0f;
    SetTag(PX_TAG('S', 'F', 'D', 'D'));
}

// The qualified name fixes the call to this class's version; after an earlier DestroyTexture it
// finds only null pointers and does nothing.
VlSfdDisplay::~VlSfdDisplay() { VlSfdDisplay::DestroyTexture(); }

PxUint32 VlSfdDisplay::GetWidth() const { return PxUint32(GetHandleParam()->max_width); }

PxUint32 VlSfdDisplay::GetHeight() const
{
    const MwsfdCrePrm* c = GetHandleParam();
    // With full alpha the coded picture is twice as tall as the visible one: a max_height of 960
    // gives 480 here, and the textures are made at that height.
    return PxUint32(c->compo_mode == VLSFD_COMPO_ALPHFULL ? c->max_height / 2 : c->max_height);
}

PxBool VlSfdDisplay::CreateTexture()
{
    const GLsizei w = GLsizei(GetWidth());
    const GLsizei h = GLsizei(GetHeight());
    const PxSint32 fmt = GetHandleParam()->buffmt;
    bool planes = false;
    switch (fmt) {
    case VLSFD_BUFFMT_DEFAULT:
    case VLSFD_BUFFMT_YCC420:
    case VLSFD_BUFFMT_ARGB8888: break;
    // Plane data without the caller's shader stays on the RGBA path, where the kit converts each
    // frame on the CPU.
    case VLSFD_BUFFMT_PLN_YCC420: planes = vl_YCCPlaneShader != 0; break;
    default:
        VLSFD_DISPLAY_TRAP();
        return PX_TRUE;   // release: no texture
    }
    // A surface the render system cannot make fails the start, as a missing
    // buffer does; DestroyTexture gives back those already made.
    VlSfdRender* r = VlSfdGetRender();
    if (!planes) {
        vl_mb_tex = r->CreateSurface(PxUint32(w), PxUint32(h), VLSFD_SURFACE_RGBA);
        if (!vl_mb_tex) return PX_FALSE;
        vl_mb_texname = vl_mb_tex->GetTexName();
        glBindTexture(GL_TEXTURE_2D, vl_mb_texname);
        // The null data only defines the storage; _setupFrame later replaces the contents with
        // glTexSubImage2D, which needs this storage to exist.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Four bytes per pixel, so 640 × 480 takes 1228800 bytes; the product is formed in size_t
        // rather than in the narrower GLsizei.
        vl_yuv_rgb_buf = static_cast<PxUint8*>(PxHeapAlloc(size_t(w) * size_t(h) * 4));
        return vl_yuv_rgb_buf ? PX_TRUE : PX_FALSE;
    }
    // The table points at the members themselves, so a surface made before a later one fails is
    // already where DestroyTexture looks for it. Chroma is halved in both directions: 640 × 480
    // gives planes of 320 × 240.
    struct Plane {
        VlSfdSurface** tex;
        PxUint32*      name;
        GLsizei        w, h;
    } const plane[] = {{&vl_mb_tex, &vl_mb_texname, w, h},
                       {&vl_Cr_tex, &vl_Cr_texname, w / 2, h / 2},
                       {&vl_Cb_tex, &vl_Cb_texname, w / 2, h / 2}};
    for (const Plane& p : plane) {
        *p.tex = r->CreateSurface(PxUint32(p.w), PxUint32(p.h), VLSFD_SURFACE_LUMINANCE);
        if (!*p.tex) return PX_FALSE;
        *p.name = (*p.tex)->GetTexName();
        glBindTexture(GL_TEXTURE_2D, *p.name);
        // The internal format 1 is the old OpenGL form for one component per texel, matching the
        // luminance data.
        glTexImage2D(GL_TEXTURE_2D, 0, 1, p.w, p.h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
    }
    return PX_TRUE;
}

void VlSfdDisplay::DestroyTexture()
{
    for (VlSfdSurface** tex : {&vl_mb_tex, &vl_Cr_tex, &vl_Cb_tex}) {
        // Destroy ends the surface's life, so the pointer is cleared right after it and a second
        // pass skips it.
        if (*tex) (*tex)->Destroy();
        *tex = nullptr;
    }
    vl_mb_texname = vl_Cr_texname = vl_Cb_texname = 0;
    if (vl_yuv_rgb_buf) {
        PxHeapFree(vl_yuv_rgb_buf);
        vl_yuv_rgb_buf = nullptr;
    }
}

void VlSfdDisplay::_setupFrame(MWPLY handle, MwsfdFrmObj* frame)
{
    const GLsizei w = GLsizei(GetWidth());
    const GLsizei h = GLsizei(GetHeight());
    glBindTexture(GL_TEXTURE_2D, vl_mb_texname);
    const PxSint32 fmt = frame->buffmt;
    // Only the explicit formats 1 to 3 are uploaded; for any other value the texture keeps its
    // previous picture.
    if (fmt <= 0 || fmt > 3) return;
    if (fmt == 3 && vl_YCCPlaneShader) {
        // Three uploads straight from the kit's frame: no conversion on the CPU.
        MwsfdYccPlane pl;
        mwPlyCalcYccPlane(frame->bufadr, w, h, &pl);
        // The kit's rows may be wider than the picture. Row length counts pixels, which at one
        // byte each equals bytes: with a y_width of 672 and w of 640, 32 bytes are skipped after
        // each row.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pl.y_width);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_LUMINANCE, GL_UNSIGNED_BYTE, pl.y_ptr);
        glBindTexture(GL_TEXTURE_2D, vl_Cr_texname);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pl.cr_width);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w / 2, h / 2, GL_LUMINANCE, GL_UNSIGNED_BYTE, pl.cr_ptr);
        glBindTexture(GL_TEXTURE_2D, vl_Cb_texname);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pl.cb_width);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w / 2, h / 2, GL_LUMINANCE, GL_UNSIGNED_BYTE, pl.cb_ptr);
        // Row length is state of the GL context, not of the texture, and would skew later uploads
        // of tightly packed images if left set.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    if (fmt != 3) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (!vl_yuv_rgb_buf) return;
    // The pitch is in bytes, 2560 for a width of 640, so the converted rows lie without gaps, as
    // the buffer size and the upload expect.
    mwPlyFxSetOutBufPitchHeight(handle, w * 4, h);
    mwPlyFxCnvFrmRgba8888(handle, frame, vl_yuv_rgb_buf);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, vl_yuv_rgb_buf);
}

void VlSfdDisplay::Draw()
{
    // Nothing is queued for an object in error or not yet ready.
    if (CheckError() || !CheckReady()) return;
    VlSfdQuad q{};
    const PxFloat32 x = vl_pos.x, y = vl_pos.y, z = vl_pos.z, W = vl_width, H = vl_height;
    // The corners run top left, bottom left, top right, bottom right, and vl_vtx_col uses the same
    // order. Texture v is 0 at vl_pos.y, so the first uploaded row lies on that edge.
    q.vertex[0] = {x, y, z, 0.0f, 0.0f, vl_vtx_col[0]};
    q.vertex[1] = {x, y + H, z, 0.0f, 1.0f, vl_vtx_col[1]};
    q.vertex[2] = {x + W, y, z, 1.0f, 0.0f, vl_vtx_col[2]};
    q.vertex[3] = {x + W, y + H, z, 1.0f, 1.0f, vl_vtx_col[3]};
    q.env = vl_env;
    q.filterMode = vl_filter_mode;
    q.sortGroup = vl_sort_grp;
    q.blendMode = vl_blend_mode;
    // Only the opaque mode starts as not translucent; the automatic mode counts as translucent
    // too.
    q.translucent = GetHandleParam()->compo_mode != VLSFD_COMPO_OPAQ;
    for (VlSfdColor c : vl_vtx_col) {
        // One corner below full alpha is enough: 0x80FFFFFF has 0x80 in the top byte and makes
        // even an opaque movie translucent.
        if ((c >> 24) != 0xFF) q.translucent = PX_TRUE;
    }
    // In the plane layout this is the luminance texture alone; the chroma textures are available
    // through their getters.
    q.surface = vl_mb_tex;
    VlSfdGetRender()->DrawQuad(q);
}

void VlSfdDisplay::SetBaseColor(VlSfdColor color)
{
    for (VlSfdColor& c : vl_vtx_col) c = color;
}

void VlSfdDisplay::SetBaseColor(VlSfdColor color, PxUint32 corner)
{
    // A corner number above 3 is ignored, and GetBaseColor answers opaque white for it.
    if (corner < 4) vl_vtx_col[corner] = color;
}

VlSfdColor VlSfdDisplay::GetBaseColor(PxUint32 corner) const { return corner < 4 ? vl_vtx_col[corner] : 0xFFFFFFFFu; }

void VlSfdDisplay::DrawDisplayInfo(PxFloat32 x, PxFloat32 y, PxFloat32 size, PxUint32 color) const
{
    VlSfdRender* r = VlSfdGetRender();
    r->DebugTextBegin(color, size);
    char buf[96];
    // Captures y by reference, so each call moves the next row down by size; y is a by-value
    // parameter and the caller's copy is untouched.
    auto put = [&](const char* text) {
        r->DebugText(x, y, text);
        y += size;
    };
    snprintf(buf, sizeof buf, "W/H  %.3f/%.3f", double(vl_width), double(vl_height));
    put(buf);
    snprintf(buf, sizeof buf, "POS  %.3f/%.3f", double(vl_pos.x), double(vl_pos.y));
    put(buf);
    snprintf(buf, sizeof buf, "Z    %.3f", double(vl_pos.z));
    put(buf);
    // Corners 0 and 2 are the top edge and 1 and 3 the bottom edge, so the two rows print the
    // colours as they lie on screen.
    snprintf(buf, sizeof buf, "COL  0x%08X/0x%08X", vl_vtx_col[0], vl_vtx_col[2]);
    put(buf);
    snprintf(buf, sizeof buf, "     0x%08X/0x%08X", vl_vtx_col[1], vl_vtx_col[3]);
    put(buf);
    put("");
    snprintf(buf, sizeof buf, "FILTER     %d", PxSint32(vl_filter_mode));
    put(buf);
    snprintf(buf, sizeof buf, "SORT GRP   %d", PxSint32(vl_sort_grp));
    put(buf);
    snprintf(buf, sizeof buf, "BLEND MODE %d", PxSint32(vl_blend_mode));
    put(buf);
    r->DebugTextEnd();
}
