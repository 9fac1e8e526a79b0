// Shape and morph handles: the morph containers' hold on the library's morph
// data. A shape handle points at a morph-target list, a morph handle ties a
// morph object, a morph motion, the target list and the blend rates
// together. Images are checked ("QHIF", 16-byte alignment in the debug
// configuration) and read within their byte count (harw/DvQnBinChunk.h).
#pragma once
#include "Deform/qnMorph.h"
#include "ZtTypes.h"

struct QNS_MOTION;

struct ZtShapeHandle {
    QNS_MORPHTARGETLIST* shape;   // null when empty
};

struct ZtMorphHandle {
    QNS_MORPHOBJ*  morph;     // owned by the morph container
    QNS_MOTION*    motion;    // inside an image, or null
    ZtShapeHandle* shapes;
    ZtFloat32*     rate;      // ratemax floats owned by the morph container
    ZtSint32       ratemax;
};

enum ZtMorphType : ZtSint32 {
    ZT_MORPH_NORMAL = 0, ZT_MORPH_POSITION, ZT_MORPH_WEIGHT, ZT_MORPH_COLOR, ZT_MORPH_UV1, ZT_MORPH_UV2, ZT_MORPH_UV3,
    ZT_MORPH_END_OF_MORPH_TYPE,
};

// 1 with the image's target list stored; 0 (reported) leaves the handle.
ZtBool ZtmCreateShapeHandle(ZtShapeHandle* handle, void* image, ZtUint32 size);
// The image's main record, the morph-target list; null after a report
// (ZT_ERRNO_BAD_DATA_ALIGN, ZT_ERRNO_BAD_SHAPE_DATA, the latter also when
// the first data chunk is not a target list "QHMT").
QNS_MORPHTARGETLIST* ztmShapeRelocateChunk(void* image, ZtUint32 size);
void   ZtmDestroyShapeHandle(ZtShapeHandle* handle);
ZtBool ZtmCreateMorphHandle(ZtMorphHandle* handle);   // zeroed; 1
// The same checks (ZT_ERRNO_BAD_MORPH_DATA, also when the first data chunk
// is not a motion: "QHMM", "QHMO", "QHMA", "QHMC" or "QHML"); on success the
// handle is zeroed and the image's main record becomes its motion.
ZtBool ZtmCreateMorphChunkHandle(ZtMorphHandle* handle, void* image, ZtUint32 size);
void   ZtmDestroyMorphHandle(ZtMorphHandle* handle);
// The motion's end frame. Debug configuration: a null handle or motion
// reports ZT_ERRNO_BAD_ARGUMENT and stops with SIGTRAP.
ZtFloat32 ZtmGetMaxMorphMotionFrame(const ZtMorphHandle* handle);
// The previous rate of target idx. Debug configuration: a null handle, idx
// above 8 or type above 6 reports ZT_ERRNO_BAD_ARGUMENT and stops with
// SIGTRAP. An idx that is not below ratemax (or a handle without rates) does
// the same in the debug configuration; release reports it and returns 0
// without touching a rate.
ZtFloat32 ZtmSetMorphBlendRate(ZtMorphHandle* handle, ZtMorphType type, ZtUint32 idx, ZtFloat32 rate);
ZtFloat32 ZtmGetMorphBlendRate(const ZtMorphHandle* handle, ZtMorphType type, ZtUint32 idx);
// Not provided: DV_ERRNO_NOT_IMPLEMENTED (error level); 1, the handle unchanged.
ZtBool ZtmMoveShapeChunk(ZtShapeHandle* handle, const void* oldImage, void* newImage);
ZtBool ZtmMoveMorphChunk(ZtMorphHandle* handle, const void* oldImage, void* newImage);
