// The movie display's surfaces, quad and debug text over the render system.
#include "DvSfdRender.h"
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvTexture.h"
#include "zt_harw/ZtPrint.h"

#include <new>

namespace {

// One texture surface; Destroy hands it to the object manager's late delete.
class DvSfdSurface : public VlSfdSurface {
public:
    explicit DvSfdSurface(DvTextureSurface* surface) : _surface(surface) {}
    PxUint32 GetTexName() const override { return _surface->_getTexName(); }
    void Destroy() override
    {
        _surface->Destroy();
        delete this;
    }
    DvTextureSurface* Surface() const { return _surface; }

private:
    DvTextureSurface* _surface;
};

}  // namespace

VlSfdSurface* DvSfdRender::CreateSurface(PxUint32 width, PxUint32 height, PxUint32 format)
{
    auto* surface = new (std::nothrow) DvTextureSurface(width, height, format, nullptr, 0);
    if (!surface) return nullptr;
    if (surface->CheckError()) {   // reported by the surface
        delete surface;
        return nullptr;
    }
    return new DvSfdSurface(surface);
}

DvTextureSurface* DvSfdSurfaceOf(const VlSfdSurface* surface)
{
    const auto* own = dynamic_cast<const DvSfdSurface*>(surface);
    return own ? own->Surface() : nullptr;
}

// The quad's corners come as (x, y), (x, y + h), (x + w, y), (x + w, y + h):
// strip order of the primitive is top-left, top-right, bottom-left, bottom-right.
void DvSfdRender::DrawQuad(const VlSfdQuad& quad)
{
    DvTextureSurface* surface = DvSfdSurfaceOf(quad.surface);
    if (!surface) return;
    DvEnv* previous = DvEnvGet();
    DvEnv* env = quad.env ? static_cast<DvEnv*>(quad.env) : previous;
    if (!env) return;
    DvEnvSet(env);
    if (env->PushAttribute()) {
        // A screen-space picture: no camera, no fog, no transform of the caller's.
        env->SetIgnoreCamera();
        env->DisableFog();
        env->SetBlendMode(ZtBlendMode(quad.blendMode));
        env->SetSortGroup(PxUint16(quad.sortGroup));
        env->SetTextureFilterMode(quad.filterMode);
        env->PushMatrix();
        DvMatrixUnit();
        static constexpr int kOrder[4] = {0, 2, 1, 3};
        ZtTextureVertex v[4]{};
        for (int i = 0; i < 4; ++i) {
            const VlSfdTextureVertex& s = quad.vertex[kOrder[i]];
            v[i].x = s.x, v[i].y = s.y, v[i].z = s.z, v[i].u = s.u, v[i].v = s.v, v[i].col = s.color;
        }
        if (DvPrimitiveBegin()) {
            DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, quad.translucent != 0);
            DvPrimitiveSetTextureClampMode(ZT_TEXTURE_CLAMP_MODE_UV);
            DvPrimitiveSetTextureSurface(surface);
            DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX);
            DvPrimitiveEnd();
        }
        env->PopMatrix();
        env->PopAttribute();
    }
    DvEnvSet(previous);
}

// The lines keep the print's own colour and size: saved here, given back at the end.
void DvSfdRender::DebugTextBegin(VlSfdColor color, PxFloat32 size)
{
    _pushed = DvDPrintPush();
    DvDPrintSetColor(color);
    DvDPrintSetSize(PxSint32(size));
}

void DvSfdRender::DebugText(PxFloat32 x, PxFloat32 y, const char* text) { ZtPrint(PxSint32(x), PxSint32(y), "%s", text); }

void DvSfdRender::DebugTextEnd()
{
    if (_pushed) DvDPrintPop();
    _pushed = PX_FALSE;
}
