// A user GLSL program for an immediate primitive batch: the program, the
// sampler bound to texture unit 0 and up to 4 integer and 32 float uniforms.
// Copied by value into a batch.
#pragma once
#include "PxTypes.h"

struct DvPrimitiveShader {
    PxSint32  _shader_program_no;            // GL program; -1 (or 0) = none
    PxSint32  _uniform_location_texture;     // -1 = none
    PxSint32  _num_argi;                     // 0..4
    PxSint32  _uniform_location_argi[4];
    PxSint32  _uniform_value_argi[4];
    PxSint32  _num_argf;                     // 0..32
    PxSint32  _uniform_location_argf[32];
    PxFloat32 _uniform_value_argf[32];
};
static_assert(sizeof(DvPrimitiveShader) == 4 * (3 + 8 + 1 + 64));
