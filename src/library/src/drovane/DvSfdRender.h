// The render system's side of the movie display: the movie's planes become
// texture surfaces of the scene resources (so primitive batches can draw
// them), its RGBA quad a textured 2-D primitive in the quad's environment,
// its statistics debug print. Installed with VlSfdSetRender at start-up.
#pragma once
#include "sofdec/VlSfdRender.h"

class DvTextureSurface;

class DvSfdRender : public VlSfdRender {
public:
    // The display size the movie display fills by default.
    void SetDisplaySize(PxFloat32 width, PxFloat32 height)
    {
        _width = width;
        _height = height;
    }

    VlSfdSurface* CreateSurface(PxUint32 width, PxUint32 height, PxUint32 format) override;
    PxFloat32 GetDisplayWidth() override { return _width; }
    PxFloat32 GetDisplayHeight() override { return _height; }
    void DrawQuad(const VlSfdQuad& quad) override;
    void DebugTextBegin(VlSfdColor color, PxFloat32 size) override;
    void DebugText(PxFloat32 x, PxFloat32 y, const char* text) override;
    void DebugTextEnd() override;

private:
    PxFloat32 _width = 0.0f;
    PxFloat32 _height = 0.0f;
    PxBool    _pushed = PX_FALSE;   // DebugTextBegin saved the print's settings
};

// The texture surface behind a surface this render side made; null for
// none or for a surface made by another side.
DvTextureSurface* DvSfdSurfaceOf(const VlSfdSurface* surface);
