// The library's fog switch, distances and density, and the fixed-function
// fog they drive. Mode and colour live in GL only.
#pragma once
#include "Math/qnTypes.h"

extern QNE_BOOL qngFogSwitch;   // fog wanted; initially off
extern Float    qngFogStart;    // initially 0
extern Float    qngFogEnd;      // initially 1
extern Float    qngFogDensity;  // initially 1

void     qnSetFogSwitch(QNE_BOOL on_off);
QNE_BOOL qnGetFogSwitch();
void     qnSetFogColor(Float r, Float g, Float b);        // GL_FOG_COLOR (r, g, b, 1)
void     qnSetFogRange(Float fnear, Float ffar);          // linear mode; distances stored
void     qnSetFogLinearGL(Float fnear, Float ffar);       // the same
void     qnSetFogExpGL(Float density);
void     qnSetFogExp2GL(Float density);
void     qnSetFogDensityGL(Float density);                // stored only
// On: GL fog with the stored values. Off: fog disabled and its start pushed to
// the 3D far clip, so a shader reading the parameters finds no fog in view.
void     qnPutFogSwitchGL(QNE_BOOL on_off);
