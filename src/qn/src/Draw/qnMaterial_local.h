// Shared by the material files: limits of the driver's texture units, the
// one check every index-taking setter makes and the GL names a file may give.
#pragma once
#include "Draw/qnMaterial.h"
#include "PxError.h"
#include "GL/qnGL.h"
#include "System/qnSystemGL.h"

#include <initializer_list>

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

// GL names a model file gives, by their use: GL refuses any other with an
// error (which stops the debug program at the frame's end), so a call with
// one is not made and GL keeps what it had.
inline bool qnGLNameIn(Uint32 v, std::initializer_list<GLenum> names)
{
    for (GLenum n : names)
        if (v == n) return true;
    return false;
}
inline bool qnIsBlendFactorGL(Uint32 v)
{
    return qnGLNameIn(v, {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                          GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                          GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA,
                          GL_ONE_MINUS_CONSTANT_ALPHA, GL_SRC_ALPHA_SATURATE});
}
inline bool qnIsBlendEquationGL(Uint32 v)
{
    return qnGLNameIn(v, {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX});
}
inline bool qnIsLogicOpGL(Uint32 v) { return v >= GL_CLEAR && v <= GL_SET; }
inline bool qnIsCompareFuncGL(Uint32 v) { return v >= GL_NEVER && v <= GL_ALWAYS; }
inline bool qnIsColorMaterialGL(Uint32 v)
{
    return qnGLNameIn(v, {GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT_AND_DIFFUSE});
}

// Debug colouring draws (normal display and colouring modes): the fixed debug
// material; the colours of each mode join with the debug drawing.
void qnPutDebugMaterialGL(const QNS_DRAWCALLBACK_VAL* val);
