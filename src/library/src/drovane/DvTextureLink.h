// What the primitives need of textures: the texture unit of a texture
// resource or a surface, its set-up for drawing (its one-entry texture list
// for the graphics library) and its filter pair. The texture classes answer
// these; a null unit has no texture.
#pragma once
#include "PxTypes.h"

class DvTexture;
class DvTextureSurface;
class DvTextureUnit;
struct QNS_TEXLIST;

DvTextureUnit*     _dvTextureLinkUnitOfTexture(DvTexture* texture, PxSint32 index);
DvTextureUnit*     _dvTextureLinkUnitOfSurface(DvTextureSurface* surface);
// Sets the unit up (transfer on) and answers its texture list; null: none.
const QNS_TEXLIST* _dvTextureLinkSetup(DvTextureUnit* unit);
const QNS_TEXLIST* _dvTextureLinkList(DvTextureUnit* unit);      // without set-up; null: none
PxUint32           _dvTextureLinkGLName(DvTextureUnit* unit);   // 0: none
// Filter codes of the texture classes; -1 keeps both.
void               _dvTextureLinkSetFilter(DvTextureUnit* unit, PxSint32 min, PxSint32 mag);

// Render targets reach texture surfaces through these from the render system's start-up to its finish.
void _dvTextureLinkOpen();
void _dvTextureLinkClose();
