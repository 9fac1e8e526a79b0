// Draw switches and draw statistics.
#include "DvQnObjectSwitch.h"

namespace {

// ---- module state: process-wide, unguarded (game thread only) ----
QNF_DRAWOBJ        _qnobj_drawflag = 0xF0000;
// 0x307 is 0x300 | 0x7, so both the rigid and the vertex-blended bit and all three kind bits start
// set, and a caller narrows the type from there.
PxUint32           _qnobj_drawtype = 0x307;
PxUint32           _qnobj_drawcs = 0;
QNF_DRAWOBJ        _qnobj_shader_fraglight = 0xF0000;
PxUint32           _qnobj_calcmtxpaletteflag = 1;
PxUint32           _qnobj_duplicateflag = 0;
PxUint32           _qnobj_nodeclipflag = 1;
QNS_OBJECT_MEASURE s_ObjectMeasure;

}  // namespace

void DvQnObjectSetDrawFlag(QNF_DRAWOBJ andMask, QNF_DRAWOBJ orMask)
{
    // The AND runs first, so a bit cleared by andMask and set by orMask ends up set. A field is
    // replaced by masking it out first: 0xF0000 with AND ~0xF0000 and OR 0x50000 gives 0x50000.
    _qnobj_drawflag = (_qnobj_drawflag & andMask) | orMask;
}
QNF_DRAWOBJ DvQnObjectGetDrawFlag() { return _qnobj_drawflag; }

void DvQnObjectSetDrawType(PxUint32 andMask, PxUint32 orMask)
{
    _qnobj_drawtype = (_qnobj_drawtype & andMask) | orMask;
}
PxUint32 DvQnObjectGetDrawType() { return _qnobj_drawtype; }

void DvQnObjectSetCsFlag(PxUint32 andMask, PxUint32 orMask) { _qnobj_drawcs = (_qnobj_drawcs & andMask) | orMask; }
PxUint32 DvQnObjectGetCsFlag() { return _qnobj_drawcs; }

void DvQnSetShaderFragmentLightNum(PxSint32 parallel, PxSint32 point)
{
    // parallel 2 and point 1 give 0x20000 | 0x40000 = 0x60000, while a count of 4 wraps to 0.
    // _qnobj_drawflag is not touched, so a caller has to merge the light flag into its draw flags
    // itself.
    _qnobj_shader_fraglight = (QNF_DRAWOBJ(PxUint32(parallel) & 3u) << 16) | (QNF_DRAWOBJ(PxUint32(point) & 3u) << 18);
}

void DvQnGetShaderFragmentLightNum(PxSint32* parallel, PxSint32* point)
{
    *parallel = PxSint32((_qnobj_shader_fraglight >> 16) & 3u);
    *point = PxSint32((_qnobj_shader_fraglight >> 18) & 3u);
}

QNF_DRAWOBJ DvQnGetShaderFragmentLightFlag() { return _qnobj_shader_fraglight & DV_DRAWFLAG_FRAGLIGHT_MASK; }

void DvQnObjectSetCalcMtxFlag(PxUint32 flag) { _qnobj_calcmtxpaletteflag = flag; }
PxUint32 DvQnObjectGetCalcMtxFlag() { return _qnobj_calcmtxpaletteflag; }
void DvQnObjectSetDuplicateFlag(PxUint32 flag) { _qnobj_duplicateflag = flag; }
PxUint32 DvQnObjectGetDuplicateFlag() { return _qnobj_duplicateflag; }
void DvQnSetViewClipping(PxUint32 flag) { _qnobj_nodeclipflag = flag; }
PxUint32 DvQnGetViewClipping() { return _qnobj_nodeclipflag; }

void DvQnResetObjectMeasureParam() { s_ObjectMeasure = QNS_OBJECT_MEASURE{}; }

void DvQnGetObjectMeasureParam(QNS_OBJECT_MEASURE* out)
{
    if (out) *out = s_ObjectMeasure;
}

PxSint32 DvQnGetObjectMeasureNvtx() { return s_ObjectMeasure.nVtx; }

void _AddObjectMeasureParam(const QNS_OBJECT_MEASURE* add)
{
    if (!add) return;
    QNS_OBJECT_MEASURE& m = s_ObjectMeasure;
    m.nObj += add->nObj;
    m.nSubobj += add->nSubobj;
    m.nNode += add->nNode;
    m.nMtx += add->nMtx;
    m.nVtx += add->nVtx;
    m.nPrim += add->nPrim;
    m.nMeshset += add->nMeshset;
    m.nMaterial += add->nMaterial;
    m.nTex += add->nTex;
}

void DvQnAddObjectMeasureParam(const QNS_OBJECT* object, const QNF_NODESTATUS* nodeStatus, PxUint32 drawType,
                               PxSint32 num)
{
    if (!object) return;
    QNS_OBJECT_MEASURE drawn;
    qnSetUpObjectMeasure(&drawn);
    // The measure depends on the draw flag at the time of the call, so count a draw while its own
    // flags are still set.
    qnCalcObjectMeasure(nullptr, &drawn, object, nullptr, nodeStatus, QNF_SUBOBJTYPE(drawType), _qnobj_drawflag);
    // The object is measured once and the result is added num times; a num of zero or less adds
    // nothing.
    for (PxSint32 i = 0; i < num; ++i) _AddObjectMeasureParam(&drawn);
}
