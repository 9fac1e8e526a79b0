// The library's own render side, used until the render system installs its
// own: each surface is one GL texture, deleted at once.
#include "sofdec/VlSfdRender.h"

#include <GL/gl.h>

namespace {

class VlSfdGlSurface : public VlSfdSurface {
public:
    VlSfdGlSurface()
    {
        glGenTextures(1, &_name);
        glBindTexture(GL_TEXTURE_2D, _name);
        // The GL default filter expects mipmaps, and a texture with only level 0 would count as
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    PxUint32 GetTexName() const override { return _name; }
    void Destroy() override
    {
        glDeleteTextures(1, &_name);
        delete this;
    }

private:
    GLuint _name = 0;
};

class VlSfdOwnRender : public VlSfdRender {
public:
    // Size and format are ignored because the display defines the storage itself with
    // glTexImage2D.
    VlSfdSurface* CreateSurface(PxUint32, PxUint32, PxUint32) override { return new VlSfdGlSurface(); }
    PxFloat32 GetDisplayWidth() override { return 0.0f; }
    PxFloat32 GetDisplayHeight() override { return 0.0f; }
    void DrawQuad(const VlSfdQuad&) override {}
    void DebugTextBegin(VlSfdColor, PxFloat32) override {}
    void DebugText(PxFloat32, PxFloat32, const char*) override {}
    void DebugTextEnd() override {}
};

// ---- module state ---------------------------------------------------------------------------
VlSfdRender* s_render;

}  // namespace

// Only the pointer is kept, so the installed object must outlive its use here.
void VlSfdSetRender(VlSfdRender* render) { s_render = render; }
VlSfdRender* VlSfdGetRender()
{
    static VlSfdOwnRender own;   // made on first use
    return s_render ? s_render : &own;
}
