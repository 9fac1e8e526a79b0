// The frame trace's count of the program's GL calls: the program is linked
// with each of these names wrapped (CMakeLists.txt), so that every call of
// ours reaches the driver through a counter that costs a test while the
// trace is off.
#include "FrameTrace.h"
#include "GL/qnGL.h"

extern "C" {
void __real_glDrawArrays(GLenum a, GLint b, GLsizei c);
void __real_glMultiDrawArrays(GLenum a, const GLint* b, const GLsizei* c, GLsizei d);
void __real_glMultiDrawElements(GLenum a, const GLsizei* b, GLenum c, const void* const* d, GLsizei e);
void __real_glBegin(GLenum a);
void __real_glUseProgramObjectARB(GLhandleARB a);
void __real_glBindProgramARB(GLenum a, GLuint b);
void __real_glBindTexture(GLenum a, GLuint b);
void __real_glTexImage2D(GLenum a, GLint b, GLint c, GLsizei w, GLsizei h, GLint e, GLenum f, GLenum g, const void* i);
void __real_glTexSubImage2D(GLenum a, GLint b, GLint c, GLint d, GLsizei w, GLsizei h, GLenum f, GLenum g, const void* i);
void __real_glCompressedTexImage2D(GLenum a, GLint b, GLenum c, GLsizei d, GLsizei e, GLint f, GLsizei n, const void* i);
void __real_glBufferData(GLenum a, GLsizeiptr n, const void* c, GLenum d);
void __real_glEnable(GLenum a);
void __real_glDisable(GLenum a);
void __real_glBlendFunc(GLenum a, GLenum b);
void __real_glBlendFuncSeparate(GLenum a, GLenum b, GLenum c, GLenum d);
void __real_glBlendEquation(GLenum a);
void __real_glDepthMask(GLboolean a);
void __real_glDepthFunc(GLenum a);
void __real_glColorMask(GLboolean a, GLboolean b, GLboolean c, GLboolean d);
void __real_glUniform1iARB(GLint a, GLint b);
void __real_glUniform1fARB(GLint a, GLfloat b);
void __real_glUniform3fARB(GLint a, GLfloat b, GLfloat c, GLfloat d);
void __real_glUniform1fvARB(GLint a, GLsizei b, const GLfloat* c);
void __real_glUniform3fvARB(GLint a, GLsizei b, const GLfloat* c);
void __real_glUniform4fvARB(GLint a, GLsizei b, const GLfloat* c);
void __real_glUniformMatrix3fvARB(GLint a, GLsizei b, GLboolean c, const GLfloat* d);
void __real_glUniformMatrix4fvARB(GLint a, GLsizei b, GLboolean c, const GLfloat* d);
void __real_glProgramLocalParameter4fARB(GLenum a, GLuint b, GLfloat c, GLfloat d, GLfloat e, GLfloat f);
void __real_glProgramLocalParameter4fvARB(GLenum a, GLuint b, const GLfloat* c);

void __wrap_glDrawArrays(GLenum a, GLint b, GLsizei c)
{
    FrameTrace_Count(FRAME_TRACE_DRAW);
    __real_glDrawArrays(a, b, c);
}
void __wrap_glMultiDrawArrays(GLenum a, const GLint* b, const GLsizei* c, GLsizei d)
{
    FrameTrace_Count(FRAME_TRACE_DRAW);
    __real_glMultiDrawArrays(a, b, c, d);
}
void __wrap_glMultiDrawElements(GLenum a, const GLsizei* b, GLenum c, const void* const* d, GLsizei e)
{
    FrameTrace_Count(FRAME_TRACE_DRAW);
    __real_glMultiDrawElements(a, b, c, d, e);
}
void __wrap_glBegin(GLenum a)
{
    FrameTrace_Count(FRAME_TRACE_DRAW);
    __real_glBegin(a);
}
void __wrap_glUseProgramObjectARB(GLhandleARB a)
{
    FrameTrace_Count(FRAME_TRACE_PROGRAM);
    __real_glUseProgramObjectARB(a);
}
void __wrap_glBindProgramARB(GLenum a, GLuint b)
{
    FrameTrace_Count(FRAME_TRACE_PROGRAM);
    __real_glBindProgramARB(a, b);
}
void __wrap_glBindTexture(GLenum a, GLuint b)
{
    FrameTrace_Count(FRAME_TRACE_TEXTURE);
    __real_glBindTexture(a, b);
}
void __wrap_glTexImage2D(GLenum a, GLint b, GLint c, GLsizei w, GLsizei h, GLint e, GLenum f, GLenum g, const void* i)
{
    FrameTrace_Count(FRAME_TRACE_UPLOAD, PxUint64(w > 0 ? w : 0) * PxUint64(h > 0 ? h : 0) * 4u);
    __real_glTexImage2D(a, b, c, w, h, e, f, g, i);
}
void __wrap_glTexSubImage2D(GLenum a, GLint b, GLint c, GLint d, GLsizei w, GLsizei h, GLenum f, GLenum g, const void* i)
{
    FrameTrace_Count(FRAME_TRACE_UPLOAD, PxUint64(w > 0 ? w : 0) * PxUint64(h > 0 ? h : 0) * 4u);
    __real_glTexSubImage2D(a, b, c, d, w, h, f, g, i);
}
void __wrap_glCompressedTexImage2D(GLenum a, GLint b, GLenum c, GLsizei d, GLsizei e, GLint f, GLsizei n, const void* i)
{
    FrameTrace_Count(FRAME_TRACE_UPLOAD, PxUint64(n > 0 ? n : 0));
    __real_glCompressedTexImage2D(a, b, c, d, e, f, n, i);
}
void __wrap_glBufferData(GLenum a, GLsizeiptr n, const void* c, GLenum d)
{
    FrameTrace_Count(FRAME_TRACE_BUFFER, PxUint64(n > 0 ? n : 0));
    __real_glBufferData(a, n, c, d);
}
void __wrap_glEnable(GLenum a)
{
    FrameTrace_Count(FRAME_TRACE_STATE);
    __real_glEnable(a);
}
void __wrap_glDisable(GLenum a)
{
    FrameTrace_Count(FRAME_TRACE_STATE);
    __real_glDisable(a);
}
void __wrap_glBlendFunc(GLenum a, GLenum b)
{
    FrameTrace_Count(FRAME_TRACE_STATE);
    __real_glBlendFunc(a, b);
}
void __wrap_glBlendFuncSeparate(GLenum a, GLenum b, GLenum c, GLenum d)
{
    FrameTrace_Count(FRAME_TRACE_STATE);
    __real_glBlendFuncSeparate(a, b, c, d);
}
void __wrap_glBlendEquation(GLenum a)
{
    FrameTrace_Count(FRAME_TRACE_STATE);
    __real_glBlendEquation(a);
}
void __wrap_glDepthMask(GLboolean a)
{
    FrameTrace_Count(FRAME_TRACE_STATE);
    __real_glDepthMask(a);
}
void __wrap_glDepthFunc(GLenum a)
{
    FrameTrace_Count(FRAME_TRACE_STATE);
    __real_glDepthFunc(a);
}
void __wrap_glColorMask(GLboolean a, GLboolean b, GLboolean c, GLboolean d)
{
    FrameTrace_Count(FRAME_TRACE_STATE);
    __real_glColorMask(a, b, c, d);
}
void __wrap_glUniform1iARB(GLint a, GLint b)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glUniform1iARB(a, b);
}
void __wrap_glUniform1fARB(GLint a, GLfloat b)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glUniform1fARB(a, b);
}
void __wrap_glUniform3fARB(GLint a, GLfloat b, GLfloat c, GLfloat d)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glUniform3fARB(a, b, c, d);
}
void __wrap_glUniform1fvARB(GLint a, GLsizei b, const GLfloat* c)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glUniform1fvARB(a, b, c);
}
void __wrap_glUniform3fvARB(GLint a, GLsizei b, const GLfloat* c)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glUniform3fvARB(a, b, c);
}
void __wrap_glUniform4fvARB(GLint a, GLsizei b, const GLfloat* c)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glUniform4fvARB(a, b, c);
}
void __wrap_glUniformMatrix3fvARB(GLint a, GLsizei b, GLboolean c, const GLfloat* d)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glUniformMatrix3fvARB(a, b, c, d);
}
void __wrap_glUniformMatrix4fvARB(GLint a, GLsizei b, GLboolean c, const GLfloat* d)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glUniformMatrix4fvARB(a, b, c, d);
}
void __wrap_glProgramLocalParameter4fARB(GLenum a, GLuint b, GLfloat c, GLfloat d, GLfloat e, GLfloat f)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glProgramLocalParameter4fARB(a, b, c, d, e, f);
}
void __wrap_glProgramLocalParameter4fvARB(GLenum a, GLuint b, const GLfloat* c)
{
    FrameTrace_Count(FRAME_TRACE_UNIFORM);
    __real_glProgramLocalParameter4fvARB(a, b, c);
}
}  // extern "C"
