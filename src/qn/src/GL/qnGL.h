// The one include of OpenGL for the library. Mesa's libGL exports every entry
// point the library calls (extension functions included), so prototypes are
// taken straight from the system headers; whether the driver actually offers
// a feature is read from the capability table (System/qnSystemGL.h), never
// from a non-null entry point.
#pragma once
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
