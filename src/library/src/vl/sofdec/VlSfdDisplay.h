// The part of a movie object that owns its GL textures: made when playback
// starts, each decoded frame uploaded (one RGBA texture, or the luminance
// and two half-size chroma planes for a caller's colour shader), and the
// RGBA quad drawn through the render system.
#pragma once
#include "PxMathTypes.h"
#include "sofdec/VlSfdControl.h"
#include "sofdec/VlSfdRender.h"

constexpr PxUint32 VLSFD_BLEND_MODE_RATIO = 3;

class VlSfdDisplay : public virtual VlSfdControl {
public:
    VlSfdDisplay();
    ~VlSfdDisplay() override;   // DestroyTexture

    PxBool CreateTexture() override;
    void   DestroyTexture() override;
    void   _setupFrame(MWPLY handle, MwsfdFrmObj* frame) override;
    virtual void Draw();

    void          SetYCCPlaneShader(PxBool on) { vl_YCCPlaneShader = on; }   // from the next PlayStart
    PxBool        GetYCCPlaneShader() const { return vl_YCCPlaneShader; }
    VlSfdSurface* GetTexture() const { return vl_mb_tex; }   // RGBA, or the luminance plane
    VlSfdSurface* GetCrTexture() const { return vl_Cr_tex; }
    VlSfdSurface* GetCbTexture() const { return vl_Cb_tex; }
    PxUint32      GetWidth() const;
    PxUint32      GetHeight() const;   // half under full alpha: the lower half is the alpha
    void      SetDrawWidth(PxFloat32 w) { vl_width = w; }
    void      SetDrawHeight(PxFloat32 h) { vl_height = h; }
    PxFloat32 GetDrawWidth() const { return vl_width; }
    PxFloat32 GetDrawHeight() const { return vl_height; }
    void      SetPosition(const ZtVectorQNGL& pos) { vl_pos = pos; }
    const PxVector& GetPosition() const { return vl_pos; }
    void       SetBaseColor(VlSfdColor color);
    void       SetBaseColor(VlSfdColor color, PxUint32 corner);
    VlSfdColor GetBaseColor(PxUint32 corner) const;
    void     SetEnv(void* env) { vl_env = env; }
    void*    GetEnv() const { return vl_env; }
    void     SetFilterMode(PxUint32 mode) { vl_filter_mode = mode; }
    PxUint32 GetFilterMode() const { return vl_filter_mode; }
    void     SetSortGroup(PxUint32 group) { vl_sort_grp = group; }
    PxUint32 GetSortGroup() const { return vl_sort_grp; }
    void     SetBlendMode(PxUint32 mode) { vl_blend_mode = mode; }
    PxUint32 GetBlendMode() const { return vl_blend_mode; }
    const PxUint8* GetConvertBuffer() const { return vl_yuv_rgb_buf; }
    void ShowDisplayInfo() const {}
    void DrawDisplayInfo(PxFloat32 x, PxFloat32 y, PxFloat32 size, PxUint32 color) const;

private:
    VlSfdSurface* vl_mb_tex;
    PxUint8*      vl_yuv_rgb_buf;   // width × height × 4; RGBA path only
    VlSfdSurface* vl_Cr_tex;
    VlSfdSurface* vl_Cb_tex;
    PxUint32      vl_mb_texname;
    PxUint32      vl_Cr_texname;
    PxUint32      vl_Cb_texname;
    PxBool        vl_YCCPlaneShader;
    PxFloat32     vl_width;
    PxFloat32     vl_height;
    PxVector      vl_pos;
    VlSfdColor    vl_vtx_col[4];
    void*         vl_env;
    PxUint32      vl_filter_mode;
    PxUint32      vl_sort_grp;
    PxUint32      vl_blend_mode;
};
