// The GL side of the library's set-up: the one-time extension check with the
// capability table every later GL call consults, the configuration call, and
// loading the projection into GL. Needs a current GL context.
#pragma once
#include "System/qnSystem.h"

struct QNS_SUPPORTED_GL_EXTENSIONS {
    Sint32   max_texture_units;       // GL_MAX_TEXTURE_IMAGE_UNITS: bounds every texture-slot loop
    QNE_BOOL light_max_exponent;
    Float    max_shininess;       // GL_MAX_SHININESS_NV, or 128 without the extension
    QNE_BOOL half_float;
    QNE_BOOL NV_vertex_program3;
    QNE_BOOL NV_fragment_program2;
};
extern QNS_SUPPORTED_GL_EXTENSIONS qngGLExtensions;

// Extensions callers gate on: field name and the string the driver lists.
#define QN_GL_EXTENSION_LIST(X)                                      \
    X(NV_light_max_exponent, "GL_NV_light_max_exponent")             \
    X(NV_half_float, "GL_NV_half_float")                             \
    X(NV_vertex_program3, "GL_NV_vertex_program3")                   \
    X(NV_fragment_program2, "GL_NV_fragment_program2")               \
    X(NV_fence, "GL_NV_fence")                                       \
    X(ARB_vertex_program, "GL_ARB_vertex_program")                   \
    X(ARB_fragment_program, "GL_ARB_fragment_program")               \
    X(ARB_shader_objects, "GL_ARB_shader_objects")                   \
    X(ARB_vertex_buffer_object, "GL_ARB_vertex_buffer_object")       \
    X(EXT_texture_filter_anisotropic, "GL_EXT_texture_filter_anisotropic") \
    X(EXT_texture_compression_s3tc, "GL_EXT_texture_compression_s3tc") \
    X(EXT_compiled_vertex_array, "GL_EXT_compiled_vertex_array")

// What the driver offers, filled once by the first configuration call. Every
// call the driver may refuse is gated on this, so the debug configuration,
// which stops on any GL error, runs clean on any driver.
struct QNS_GL_CAPS {
    QNE_BOOL filled;
#define QN_GL_CAPS_FIELD(name, str) QNE_BOOL name;
    QN_GL_EXTENSION_LIST(QN_GL_CAPS_FIELD)
#undef QN_GL_CAPS_FIELD
    Sint32 textureImageUnits;    // GL_MAX_TEXTURE_IMAGE_UNITS (samplers)
    Sint32 textureCoordUnits;    // min(GL_MAX_TEXTURE_UNITS, GL_MAX_TEXTURE_COORDS): fixed-function
                                 // texture matrices, environments, generation and client arrays
    Float  maxAnisotropy;        // 1 without the anisotropy extension
    QNE_BOOL texParam8DEC;       // glTexParameteri(GL_TEXTURE_2D, 0x8DEC, 1) accepted
    Sint32 maxTextureSize;       // min(GL_MAX_TEXTURE_SIZE, GL_MAX_RENDERBUFFER_SIZE): render targets
};
extern QNS_GL_CAPS qngGLCaps;

// First call: extension check and capability table (logged); every call:
// screen, focus scale and clip rectangles from the window size. No projection.
void qnConfigureSystemGL(const QNS_CONFIG_GL* config);
void qnCheckSupportedGLExtensions();
// Fills qngGLCaps from the current context (the GL error state is drained
// around the one probe the driver may refuse).
void qnProbeGLCapabilities(QNS_GL_CAPS* caps);
// One line per entry, through the framework's log.
void qnLogGLCapabilities(const QNS_GL_CAPS* caps);
// Copies the projection and its type, recomputes the planes, loads it into GL.
void qnSetProjection(const QNS_MATRIX44* mtx, QNE_PROJECTION_TYPE type);
// GL_PROJECTION gets the matrix with the library's depth -1..0 turned into -1..1.
void qnLoadProjectionMatrixGL(const QNS_MATRIX44* mtx);
