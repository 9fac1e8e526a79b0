// The movie display's render side for tests that make no GL calls: the
// planes become surfaces that only count, on a 1360 x 768 display.
#pragma once
#include "sofdec/VlSfdRender.h"

class MovieNullRender : public VlSfdRender {
public:
    struct Surface : VlSfdSurface {
        PxUint32 GetTexName() const override { return 1; }
        void Destroy() override { delete this; }
    };
    VlSfdSurface* CreateSurface(PxUint32, PxUint32, PxUint32) override { return new Surface; }
    PxFloat32 GetDisplayWidth() override { return 1360.0f; }
    PxFloat32 GetDisplayHeight() override { return 768.0f; }
    void DrawQuad(const VlSfdQuad&) override {}
    void DebugTextBegin(VlSfdColor, PxFloat32) override {}
    void DebugText(PxFloat32, PxFloat32, const char*) override {}
    void DebugTextEnd() override {}
};
