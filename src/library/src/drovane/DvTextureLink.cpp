// The primitives' link to textures.
#include "DvTextureLink.h"

// The texture units of textures and surfaces join here with the texture classes.
DvTextureUnit* _dvTextureLinkUnitOfTexture(DvTexture*, PxSint32) { return nullptr; }
DvTextureUnit* _dvTextureLinkUnitOfSurface(DvTextureSurface*) { return nullptr; }
const QNS_TEXLIST* _dvTextureLinkSetup(DvTextureUnit*) { return nullptr; }
const QNS_TEXLIST* _dvTextureLinkList(DvTextureUnit*) { return nullptr; }
PxUint32 _dvTextureLinkGLName(DvTextureUnit*) { return 0; }
void _dvTextureLinkSetFilter(DvTextureUnit*, PxSint32, PxSint32) {}
