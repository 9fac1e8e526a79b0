// Texture copy module (810004): copies the frame buffer, or a square about
// the leaf's projected origin, into the first texture of a render buffer
// while the pass is drawn. It does not copy by itself: its element joins the
// pass's sort order beside the leaf's renderable every frame, at the depth
// and draw class of its copy timing, and copies when the sort manager draws
// it, so later draws of the frame can sample what was drawn before.
#pragma once
#include "FnrGameMom.h"
#include "QmkSpangleBase.h"

class QmkSpangleCopyTexture : public QmkSpangleBase {
public:
    QmkSpangleCopyTexture();   // draw action type 8
    QmUint32  AttachResource(QmkEssenceBase*) override { return 0; }
    QmFloat32 GetDistanceToCamera(QmkCamera* camera) override;
    QmFloat32 GetZDistanceToCamera(QmkCamera* camera) override;
    void      ServerDraw(uint8_t TransType) override;

    void SetCopyParam(int buffer, int mode, float modeValue, int timing, float timingBias, int fbWidth, int fbHeight);
    void SetLeafSpangle(QmkSpangleBase* leaf) { m_pLeafSpangle = leaf; }

    // Point `in` through the column-major `wvp` to screen pixels of the
    // current environment (z stays in clip depth over w).
    static void QmVectorProjection(QmVector* out, const float wvp[16], const QmVector* in);
    // 1 when the origin of m lies in front of the environment's camera; its
    // screen position in x, y and, when asked, the half extents of m's unit
    // cube on the screen (1000000 when the cube crosses the camera plane).
    static int CalcProjection(const QmMatrix* m, float* x, float* y, float* scaleX, float* scaleY);
    // Copies the rectangle, clipped to the frame buffer, into the list's first
    // texture at the same place; in mode 0 only when the viewport is the rectangle.
    void CopyTexture(const void* textureList, int x, int y, int w, int h);

    QmSint32        m_buffer_index, m_copy_mode;
    QmFloat32       m_copy_mode_value;
    QmSint32        m_frame_buffer_size_w, m_frame_buffer_size_h;
    QmSint32        m_copy_timing;
    QmFloat32       m_copy_timing_bias;
    QmkSpangleBase* m_pLeafSpangle;   // not owned; renewed every exec pass

private:
    QmFloat32 _Timed(QmFloat32 d);   // sets the draw class of the timing and gives its depth
};

class _fnmTextureCopy : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTextureCopy, 810004);
    ~_fnmTextureCopy() override;
    void ExecCalling1st(QmMatrix* m, float rate) override;
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void ExecCallingAfter(QmMatrix*, float) override {}
    void DrawCallingNow(QmMatrix* m, float rate) override;

    QmkSpangleCopyTexture* m_spangl_copy_tex;   // owned
};
