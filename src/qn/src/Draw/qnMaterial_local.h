// Shared by the material files: limits of the driver's texture units and the
// one check every index-taking setter makes.
#pragma once
#include "Draw/qnMaterial.h"
#include "PxError.h"
#include "System/qnSystemGL.h"

// Units a texture can be bound on (samplers).
inline Sint32 qnTexUnitLimit() { return qngGLExtensions.max_texture_units; }
// Units with fixed-function state (texture matrix, generation, client arrays).
inline bool qnHasCoordUnit(Sint32 slot) { return slot >= 0 && slot < qngGLCaps.textureCoordUnits; }

// A caller's index outside its table: the message on standard output and
// false, in every build (the setter then changes nothing).
bool qnCheckIndex(bool ok, const char* message);

// Applies a control mode to one stored value.
inline Float qnApplyCtrl(QNE_MATCTRLMODE mode, Float stored, Float ctrl)
{
    switch (mode) {
    case QNE_MATCTRLMODE_REPLACE: return ctrl;
    case QNE_MATCTRLMODE_ADD: return stored + ctrl;
    case QNE_MATCTRLMODE_MODULATE: return stored * ctrl;
    default: return stored;
    }
}

// Debug colouring draws (normal display and colouring modes): the fixed debug
// material; the colours of each mode join with the debug drawing.
void qnPutDebugMaterialGL(const QNS_DRAWCALLBACK_VAL* val);
