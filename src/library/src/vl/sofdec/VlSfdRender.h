// What the movie display needs of the render system, owned here so the
// movie library never reaches above itself: texture surfaces, the screen
// size, a textured screen-space quad in a render environment, and debug
// text. The render system installs its implementation at start-up; until
// then the library makes plain GL textures itself and draws nothing.
#pragma once
#include "PxTypes.h"

// A texture surface of the scene resources: its GL texture and a late delete.
class VlSfdSurface {
public:
    virtual ~VlSfdSurface() = default;
    virtual PxUint32 GetTexName() const = 0;
    virtual void Destroy() = 0;   // the surface deletes itself (late, when the GPU is done)
};

typedef PxUint32 VlSfdColor;   // packed, alpha in the top byte

struct VlSfdTextureVertex {
    PxFloat32  x, y, z;
    PxFloat32  u, v;
    VlSfdColor color;
};

// One quad as the display queues it: the environment to draw into (null =
// the current one) and the attributes it pushes around the primitive.
struct VlSfdQuad {
    void*              env;
    PxUint32           filterMode;
    PxUint32           sortGroup;
    PxUint32           blendMode;
    PxBool             translucent;
    VlSfdSurface*      surface;
    VlSfdTextureVertex vertex[4];   // (x, y), (x, y + h), (x + w, y), (x + w, y + h)
};

// Surface formats the display asks for: the top byte 0xF2 asks for an empty
// texture of the size whose storage the display defines itself.
constexpr PxUint32 VLSFD_SURFACE_RGBA      = 0xF2000004u;
constexpr PxUint32 VLSFD_SURFACE_LUMINANCE = 0xF2000010u;

class VlSfdRender {
public:
    virtual ~VlSfdRender() = default;
    virtual VlSfdSurface* CreateSurface(PxUint32 width, PxUint32 height, PxUint32 format) = 0;
    virtual PxFloat32 GetDisplayWidth() = 0;
    virtual PxFloat32 GetDisplayHeight() = 0;
    virtual void DrawQuad(const VlSfdQuad& quad) = 0;
    // Debug text: lines between Begin and End, each at a position in pixels.
    virtual void DebugTextBegin(VlSfdColor color, PxFloat32 size) = 0;
    virtual void DebugText(PxFloat32 x, PxFloat32 y, const char* text) = 0;
    virtual void DebugTextEnd() = 0;
};

// Null restores the library's own: plain GL textures, screen size 0, no drawing.
void VlSfdSetRender(VlSfdRender* render);
VlSfdRender* VlSfdGetRender();
