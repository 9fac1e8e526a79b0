// Translation of model file images into the native records the library works
// on. The image is a file whose pointer words hold offsets from its own start
// (0 = none); it is read, never changed, so translating it twice is harmless.
// Each loader follows the library's two-step pattern: called with a null dst
// it returns the bytes the native records need; called again with a block of
// that size it lays them out there and sets *ppOut. Records without pointers
// (nodes, meshsets, colours, keys, vertex and index data, names) are used in
// place, so the image must stay in memory, unmoved, as long as the records.
// Every offset, count and index is checked: a bad image returns 0 (with a
// message in the debug configuration) and writes nothing usable.
#pragma once
#include "Deform/qnMorph.h"

Uint32 qnLoadObjectImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                         QNS_OBJECT** ppOut);
Uint32 qnLoadMotionImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                         QNS_MOTION** ppOut);
Uint32 qnLoadNodeNameListImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                               QNS_NODENAMELIST** ppOut);
Uint32 qnLoadTexFileListImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                              QNS_TEXFILELIST** ppOut);
// Morph targets for an object of nVtxList vertex lists: every target's table
// must have that many entries; target lists are GL vertex lists.
Uint32 qnLoadMorphTargetListImage(void* dst, Uint32 dstSize, void* image, Uint32 imageSize, Uint32 offset,
                                  QNS_MORPHTARGETLIST** ppOut);
