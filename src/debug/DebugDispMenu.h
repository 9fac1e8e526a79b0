// The system-wide display switches of the "Debug" menu (DebugInfo), the
// entries that set them, and free debug drawing at 3D points: a number or a
// text, a line and a wire sphere.
#pragma once
#include "DebugInfo.h"
#include "PxTypes.h"
#include "ZtTypes.h"

extern const char* const g_EnemyColorName[2];   // "RED", "MILD"

// Start values and the "Debug" entries; once, right after DebugMenuInit.
void SetDebugDispMenu();
void debugMenuReturn(void*);       // the mode selection, bookkeeping marks cleared
void debugMenuDebugPause(void*);   // a pause toggle request
void debugMenuExit(void*);         // the program ends after this frame

// At the screen position of the point (camera 5, screen 32); 0 when the point
// does not project, and nothing printed.
int DebugPrint3D(const ZtVectorQNGL* pos, int number, unsigned color, int size);
int DebugPrint3D(const ZtVectorQNGL* pos, const char* text, unsigned color);   // size 16
// World coordinates, into the current render environment.
void DebugDrawLine(const ZtVectorQNGL& from, const ZtVectorQNGL& to, unsigned color);
void DebugDrawSphere(const ZtVectorQNGL& centre, unsigned color, float radius);
