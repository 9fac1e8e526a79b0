// The frame trace's count of the program's GL calls: the program is linked
// with each of these names wrapped (CMakeLists.txt), so that every call of
// ours reaches the driver through a counter that costs a test while the
// trace is off.
#include "FrameTrace.h"
#include "GL/qnGL.h"

// A wrapper of NAME: counted as KIND with BYTES, then the driver's own.
#define FRAME_TRACE_WRAP(NAME, PARAMS, ARGS, KIND, BYTES) \
    void __real_##NAME PARAMS;                              \
    void __wrap_##NAME PARAMS                               \
    {                                                       \
        FrameTrace_Count(KIND, BYTES);                      \
        __real_##NAME ARGS;                                 \
    }

// A texture image's bytes at 4 a texel.
#define FRAME_TRACE_TEXELS(W, H) (PxUint64((W) > 0 ? (W) : 0) * PxUint64((H) > 0 ? (H) : 0) * 4u)

extern "C" {
// Each line here expands to a __wrap_ function that the linker puts in place of the GL name; it
// counts the call, then passes the arguments unchanged to __real_, the driver's entry. C linkage
// keeps the names unmangled so the linker can match them. The macro returns nothing, so it fits
// only void functions. A multi-draw counts as one draw however many primitives it holds. Texture
// uploads are counted from their size, not their format: 640 by 480 gives 1228800 bytes, and a
// zero or negative side gives 0. Compressed images and buffers use the byte size passed in.
FRAME_TRACE_WRAP(glDrawArrays, (GLenum a, GLint b, GLsizei c), (a, b, c), FRAME_TRACE_DRAW, 0)
FRAME_TRACE_WRAP(glMultiDrawArrays, (GLenum a, const GLint* b, const GLsizei* c, GLsizei d),
                 (a, b, c, d), FRAME_TRACE_DRAW, 0)
FRAME_TRACE_WRAP(glMultiDrawElements, (GLenum a, const GLsizei* b, GLenum c, const void* const* d, GLsizei e),
                 (a, b, c, d, e), FRAME_TRACE_DRAW, 0)
FRAME_TRACE_WRAP(glBegin, (GLenum a), (a), FRAME_TRACE_DRAW, 0)
FRAME_TRACE_WRAP(glUseProgramObjectARB, (GLhandleARB a), (a), FRAME_TRACE_PROGRAM, 0)
FRAME_TRACE_WRAP(glBindProgramARB, (GLenum a, GLuint b), (a, b), FRAME_TRACE_PROGRAM, 0)
FRAME_TRACE_WRAP(glBindTexture, (GLenum a, GLuint b), (a, b), FRAME_TRACE_TEXTURE, 0)
FRAME_TRACE_WRAP(glTexImage2D, (GLenum a, GLint b, GLint c, GLsizei w, GLsizei h,
                 GLint e, GLenum f, GLenum g, const void* i),
                 (a, b, c, w, h, e, f, g, i), FRAME_TRACE_UPLOAD, FRAME_TRACE_TEXELS(w, h))
FRAME_TRACE_WRAP(glTexSubImage2D, (GLenum a, GLint b, GLint c, GLint d, GLsizei w,
                 GLsizei h, GLenum f, GLenum g, const void* i),
                 (a, b, c, d, w, h, f, g, i), FRAME_TRACE_UPLOAD, FRAME_TRACE_TEXELS(w, h))
FRAME_TRACE_WRAP(glCompressedTexImage2D, (GLenum a, GLint b, GLenum c, GLsizei d, GLsizei e,
                 GLint f, GLsizei n, const void* i),
                 (a, b, c, d, e, f, n, i), FRAME_TRACE_UPLOAD, PxUint64(n > 0 ? n : 0))
FRAME_TRACE_WRAP(glBufferData, (GLenum a, GLsizeiptr n, const void* c, GLenum d),
                 (a, n, c, d), FRAME_TRACE_BUFFER, PxUint64(n > 0 ? n : 0))
FRAME_TRACE_WRAP(glEnable, (GLenum a), (a), FRAME_TRACE_STATE, 0)
FRAME_TRACE_WRAP(glDisable, (GLenum a), (a), FRAME_TRACE_STATE, 0)
FRAME_TRACE_WRAP(glBlendFunc, (GLenum a, GLenum b), (a, b), FRAME_TRACE_STATE, 0)
FRAME_TRACE_WRAP(glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d), FRAME_TRACE_STATE, 0)
FRAME_TRACE_WRAP(glBlendEquation, (GLenum a), (a), FRAME_TRACE_STATE, 0)
FRAME_TRACE_WRAP(glDepthMask, (GLboolean a), (a), FRAME_TRACE_STATE, 0)
FRAME_TRACE_WRAP(glDepthFunc, (GLenum a), (a), FRAME_TRACE_STATE, 0)
FRAME_TRACE_WRAP(glColorMask, (GLboolean a, GLboolean b, GLboolean c, GLboolean d), (a, b, c, d), FRAME_TRACE_STATE, 0)
FRAME_TRACE_WRAP(glUniform1iARB, (GLint a, GLint b), (a, b), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glUniform1fARB, (GLint a, GLfloat b), (a, b), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glUniform3fARB, (GLint a, GLfloat b, GLfloat c, GLfloat d), (a, b, c, d), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glUniform1fvARB, (GLint a, GLsizei b, const GLfloat* c), (a, b, c), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glUniform3fvARB, (GLint a, GLsizei b, const GLfloat* c), (a, b, c), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glUniform4fvARB, (GLint a, GLsizei b, const GLfloat* c), (a, b, c), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glUniformMatrix3fvARB, (GLint a, GLsizei b, GLboolean c, const GLfloat* d),
                 (a, b, c, d), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glUniformMatrix4fvARB, (GLint a, GLsizei b, GLboolean c, const GLfloat* d),
                 (a, b, c, d), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glProgramLocalParameter4fARB, (GLenum a, GLuint b, GLfloat c, GLfloat d, GLfloat e, GLfloat f),
                 (a, b, c, d, e, f), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glProgramLocalParameter4fvARB, (GLenum a, GLuint b, const GLfloat* c),
                 (a, b, c), FRAME_TRACE_UNIFORM, 0)
FRAME_TRACE_WRAP(glLinkProgramARB, (GLhandleARB a), (a), FRAME_TRACE_BUILD, 0)
FRAME_TRACE_WRAP(glProgramStringARB, (GLenum a, GLenum b, GLsizei c, const void* d), (a, b, c, d), FRAME_TRACE_BUILD, 0)
}  // extern "C"
