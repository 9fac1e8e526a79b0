// The primitives' and render targets' link to the texture classes.
#include "DvTextureLink.h"
#include "DvRenderTarget.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "Node/qnObject.h"

namespace {
// The one-entry list handed to the graphics library; it reads the list when
// the texture is selected, so one list serves every call.
QNS_TEXLIST s_list = {0, nullptr};

const DvRenderTargetSurfaceOps kTargetOps = {
    [](const DvTextureSurface* s) -> PxUint32 { return s ? s->_getTexName() : 0; },
    [](const DvTextureSurface* s) -> PxSint32 { return s ? PxSint32(s->GetWidth()) : 0; },
    [](const DvTextureSurface* s) -> PxSint32 { return s ? PxSint32(s->GetHeight()) : 0; },
};
}  // namespace

DvTextureUnit* _dvTextureLinkUnitOfTexture(DvTexture* texture, PxSint32 index)
{
    return texture ? texture->_getTextureUnit(index) : nullptr;
}

DvTextureUnit* _dvTextureLinkUnitOfSurface(DvTextureSurface* surface)
{
    return surface ? surface->_getTextureUnit() : nullptr;
}

const QNS_TEXLIST* _dvTextureLinkList(DvTextureUnit* unit)
{
    QNS_TEXINFO* info = unit ? unit->_getTexInfo() : nullptr;
    if (!info) return nullptr;
    s_list = {1, info};
    return &s_list;
}

const QNS_TEXLIST* _dvTextureLinkSetup(DvTextureUnit* unit)
{
    if (!unit) return nullptr;
    unit->_setup(PX_TRUE);
    return _dvTextureLinkList(unit);
}

PxUint32 _dvTextureLinkGLName(DvTextureUnit* unit)
{
    const QNS_TEXINFO* info = unit ? unit->_getTexInfo() : nullptr;
    return info ? info->TexName : 0;
}

void _dvTextureLinkSetFilter(DvTextureUnit* unit, PxSint32 min, PxSint32 mag)
{
    if (unit && min >= 0 && mag >= 0) unit->_setCurrentFilterMode(PxUint16(min), PxUint16(mag));
}

void _dvTextureLinkOpen() { _dvSetRenderTargetSurfaceOps(&kTargetOps); }
void _dvTextureLinkClose() { _dvSetRenderTargetSurfaceOps(nullptr); }
