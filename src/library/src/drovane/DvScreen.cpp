// Screens: rectangles, centre and their application to the library and GL.
#include "DvScreen.h"
#include "DvSystem.h"
#include "PxCast.h"
#include "System/qnSystem.h"

#include <GL/gl.h>

// A screen starts out covering the display size that the render system holds at that moment, and
// from then on keeps its own copy. The setters change stored numbers alone; the library and GL see
// them when _setup runs, so a change needs another _setup to show. The draw rectangle, display
// rectangle and centre are independent, and width and height follow the draw rectangle. Most
// setters return the screen so that calls can be chained.
DvScreen::DvScreen() : DvContainer(nullptr)
{
    _initialize();
    if (CheckError()) return;
    SetTTL(0);
    SetReady();
}

DvScreen::~DvScreen() = default;

void DvScreen::_initialize()
{
    SetTag(PX_TAG('D', 'S', 'C', 'R'));
    ResetReady();
    const PxFloat32 w = DvSystemGetDisplayWidth();
    const PxFloat32 h = DvSystemGetDisplayHeight();
    _dv_width = w;
    _dv_height = h;
    _dv_center = {w * 0.5f, h * 0.5f};
    _dv_rect[0] = {0.0f, 0.0f};
    _dv_rect[1] = {w, h};
    _dv_disp_rect[0] = {0.0f, 0.0f};
    _dv_disp_rect[1] = {w, h};
    _dv_orthorate = {1.0f, 1.0f};
}

DvScreen* DvScreen::SetRect(PxFloat32 sx, PxFloat32 sy, PxFloat32 ex, PxFloat32 ey)
{
    SetDrawRect(sx, sy, ex, ey);
    return SetDispRect(sx, sy, ex, ey);
}

DvScreen* DvScreen::SetRect(const PxVectorXY* start, const PxVectorXY* end)
{
    return SetRect(start->x, start->y, end->x, end->y);
}

// The numbers are added to each edge, not to a position and size: (0, 0)-(640, 480) plus (10, 10,
// -10, -10) gives (10, 10)-(630, 470), so the width becomes 620 and the height 460.
DvScreen* DvScreen::AddRect(PxFloat32 dsx, PxFloat32 dsy, PxFloat32 dex, PxFloat32 dey)
{
    return SetDrawRect(_dv_rect[0].x + dsx, _dv_rect[0].y + dsy, _dv_rect[1].x + dex, _dv_rect[1].y + dey);
}

DvScreen* DvScreen::AddRect(const PxVectorXY* start, const PxVectorXY* end)
{
    return AddRect(start->x, start->y, end->x, end->y);
}

void DvScreen::GetRect(PxFloat32* sx, PxFloat32* sy, PxFloat32* ex, PxFloat32* ey) const
{
    *sx = _dv_rect[0].x;
    *sy = _dv_rect[0].y;
    *ex = _dv_rect[1].x;
    *ey = _dv_rect[1].y;
}

void DvScreen::GetRect(PxVectorXY* start, PxVectorXY* end) const
{
    *start = _dv_rect[0];
    *end = _dv_rect[1];
}

DvScreen* DvScreen::SetDrawRect(PxFloat32 sx, PxFloat32 sy, PxFloat32 ex, PxFloat32 ey)
{
    _dv_rect[0] = {sx, sy};
    _dv_rect[1] = {ex, ey};
    _dv_width = ex - sx;
    _dv_height = ey - sy;
    return this;
}

DvScreen* DvScreen::SetDrawRect(const PxVectorXY* start, const PxVectorXY* end)
{
    return SetDrawRect(start->x, start->y, end->x, end->y);
}

DvScreen* DvScreen::SetDispRect(PxFloat32 sx, PxFloat32 sy, PxFloat32 ex, PxFloat32 ey)
{
    _dv_disp_rect[0] = {sx, sy};
    _dv_disp_rect[1] = {ex, ey};
    return this;
}

DvScreen* DvScreen::SetDispRect(const PxVectorXY* start, const PxVectorXY* end)
{
    return SetDispRect(start->x, start->y, end->x, end->y);
}

void DvScreen::GetDispRect(PxFloat32* sx, PxFloat32* sy, PxFloat32* ex, PxFloat32* ey) const
{
    *sx = _dv_disp_rect[0].x;
    *sy = _dv_disp_rect[0].y;
    *ex = _dv_disp_rect[1].x;
    *ey = _dv_disp_rect[1].y;
}

void DvScreen::CopyScreen(const DvScreen* org)
{
    // The tag, TTL and ready state in the container stay this screen's own.
    if (!org) return;
    _dv_rect[0] = org->_dv_rect[0];
    _dv_rect[1] = org->_dv_rect[1];
    _dv_disp_rect[0] = org->_dv_disp_rect[0];
    _dv_disp_rect[1] = org->_dv_disp_rect[1];
    _dv_center = org->_dv_center;
    _dv_width = org->_dv_width;
    _dv_height = org->_dv_height;
    _dv_orthorate = org->_dv_orthorate;
}

void DvScreen::_setup() const
{
    // These come from the draw rectangle and the separately kept centre, so a moved rectangle
    // keeps its old centre until SetCenter is called.
    qngScreen.w = _dv_width;
    qngScreen.h = _dv_height;
    qngScreen.cx = _dv_center.x;
    qngScreen.cy = _dv_center.y;
    const QNS_VECTOR2D clip[2] = {{_dv_rect[0].x, _dv_rect[0].y}, {_dv_rect[1].x, _dv_rect[1].y}};
    qnSetClipScreenCoordinates(clip);

    const PxUint32 x = PxF32U32(_dv_disp_rect[0].x);
    const PxUint32 y = PxF32U32(_dv_disp_rect[0].y);
    // The size is subtracted before it is truncated: edges 10.5 and 20.25 give x = 10 and w = 9,
    // from 9.75.
    const PxUint32 w = PxF32U32(_dv_disp_rect[1].x - _dv_disp_rect[0].x);
    const PxUint32 h = PxF32U32(_dv_disp_rect[1].y - _dv_disp_rect[0].y);
    glViewport(GLint(x), GLint(y), GLsizei(w), GLsizei(h));
    glScissor(GLint(x), GLint(y), GLsizei(w), GLsizei(h));
}
