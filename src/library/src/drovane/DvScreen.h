// DvScreen: where a render environment draws. A draw rectangle in screen
// coordinates (projection and the graphics library's clipping), a display
// rectangle (GL viewport and scissor box), the centre projections use, the
// draw rectangle's width and height, and an orthographic rate. A container
// without an image.
#pragma once
#include "DvContainer.h"
#include "PxMathTypes.h"

typedef PxVectorXY PxPointXY;

class DvScreen : public DvContainer {
public:
    // Ready with TTL 0 unless the container could not be made. For a display
    // of W x H: both rectangles (0, 0)-(W, H), centre (W/2, H/2), rate (1, 1).
    DvScreen();
    ~DvScreen() override;

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void*, void*) override {}

    void      GetSize(PxFloat32* w, PxFloat32* h) const { *w = _dv_width; *h = _dv_height; }
    PxFloat32 GetWidth() const { return _dv_width; }
    PxFloat32 GetHeight() const { return _dv_height; }
    void      SetCenter(PxFloat32 x, PxFloat32 y) { _dv_center = {x, y}; }
    void      GetCenter(PxFloat32* x, PxFloat32* y) const { *x = _dv_center.x; *y = _dv_center.y; }
    void      SetOrthoRate(PxFloat32 x, PxFloat32 y) { _dv_orthorate = {x, y}; }
    void      GetOrthoRate(PxFloat32* x, PxFloat32* y) const { *x = _dv_orthorate.x; *y = _dv_orthorate.y; }

    // Draw and display rectangle both; width and height follow; the centre stays.
    DvScreen* SetRect(PxFloat32 sx, PxFloat32 sy, PxFloat32 ex, PxFloat32 ey);
    DvScreen* SetRect(const PxVectorXY* start, const PxVectorXY* end);
    // Adds to the draw rectangle's four numbers; the display rectangle stays.
    DvScreen* AddRect(PxFloat32 dsx, PxFloat32 dsy, PxFloat32 dex, PxFloat32 dey);
    DvScreen* AddRect(const PxVectorXY* start, const PxVectorXY* end);
    void      GetRect(PxFloat32* sx, PxFloat32* sy, PxFloat32* ex, PxFloat32* ey) const;
    void      GetRect(PxVectorXY* start, PxVectorXY* end) const;
    DvScreen* SetDrawRect(PxFloat32 sx, PxFloat32 sy, PxFloat32 ex, PxFloat32 ey);
    DvScreen* SetDrawRect(const PxVectorXY* start, const PxVectorXY* end);
    DvScreen* SetDispRect(PxFloat32 sx, PxFloat32 sy, PxFloat32 ex, PxFloat32 ey);
    DvScreen* SetDispRect(const PxVectorXY* start, const PxVectorXY* end);
    void      GetDispRect(PxFloat32* sx, PxFloat32* sy, PxFloat32* ex, PxFloat32* ey) const;
    // Every field but the container's from orgscreen; null changes nothing.
    void CopyScreen(const DvScreen* orgscreen);

    // Applies the screen (render system only): the library's screen size and
    // centre, its clip rectangle from the draw rectangle, then the GL viewport
    // and scissor box from the display rectangle, truncated to whole pixels.
    void _setup() const;

private:
    void _initialize();

    PxPointXY _dv_rect[2];        // start, end
    PxPointXY _dv_disp_rect[2];
    PxPointXY _dv_center;
    PxFloat32 _dv_width;
    PxFloat32 _dv_height;
    PxPointXY _dv_orthorate;
};
