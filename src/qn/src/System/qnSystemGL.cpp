// Extension check, capability table, configuration and the projection upload.
#include "System/qnSystemGL.h"
#include "Draw/qnDebugDraw.h"
#include "GL/qnGL.h"
#include "PxError.h"

// The second table is filled first; qnCheckSupportedGLExtensions then copies the entries this one
// needs from it.
QNS_SUPPORTED_GL_EXTENSIONS qngGLExtensions;
QNS_GL_CAPS qngGLCaps;

namespace {
// Set once for the process, so a context created later is not probed again by qnConfigureSystemGL.
bool s_extensionsChecked = false;

void DrainGLErrors()
{
    // Bounded: a lost context keeps answering GL_CONTEXT_LOST.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {}
}
}  // namespace

void qnProbeGLCapabilities(QNS_GL_CAPS* caps)
{
    *caps = QNS_GL_CAPS{};
    // If GL returns no string, every extension reads as unsupported.
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
#define QN_GL_CAPS_READ(name, str) caps->name = qnIsExtensionSupported(ext, str);
    // The list macro generates the fields, these reads and the log lines, so one new list entry
    // extends all three.
    QN_GL_EXTENSION_LIST(QN_GL_CAPS_READ)
#undef QN_GL_CAPS_READ
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &v);
    caps->textureImageUnits = v;
    // Both start at 0 because a refused query leaves its variable untouched.
    GLint units = 0, coords = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &coords);
    caps->textureCoordUnits = units < coords ? units : coords;
    caps->maxAnisotropy = 1.0f;
    // The limit is queried only when the extension is listed; otherwise the query itself would
    // raise a GL error.
    if (caps->EXT_texture_filter_anisotropic) {
        GLfloat a = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        caps->maxAnisotropy = a;
    }
    // The one probe a driver may refuse: on a scratch texture, with the error
    // state drained before and after so nothing downstream sees it.
    DrainGLErrors();
    // The current binding is saved so the caller's texture is bound again after the probe.
    GLint prev = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, 0x8DEC, 1);
    // The error state was drained just before the probe, so an error read here comes from the
    // probe's own calls and counts as a refusal.
    caps->texParam8DEC = glGetError() == GL_NO_ERROR ? QNE_TRUE : QNE_FALSE;
    glBindTexture(GL_TEXTURE_2D, GLuint(prev));
    glDeleteTextures(1, &tex);
    DrainGLErrors();
    caps->filled = QNE_TRUE;
}

void qnLogGLCapabilities(const QNS_GL_CAPS* caps)
{
    PxLogPrint("qn: GL %s / %s", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));
#define QN_GL_CAPS_LOG(name, str) PxLogPrint("qn: %-36s %s", str, caps->name ? "yes" : "no");
    QN_GL_EXTENSION_LIST(QN_GL_CAPS_LOG)
#undef QN_GL_CAPS_LOG
    PxLogPrint("qn: texture image units %d, coordinate units %d, max anisotropy %g",
               int(caps->textureImageUnits), int(caps->textureCoordUnits), double(caps->maxAnisotropy));
    PxLogPrint("qn: texture parameter 0x8DEC %s", caps->texParam8DEC ? "accepted" : "refused");
}

void qnCheckSupportedGLExtensions()
{
    // Must run first, as everything below copies from the table it fills.
    qnProbeGLCapabilities(&qngGLCaps);
    QNS_SUPPORTED_GL_EXTENSIONS& e = qngGLExtensions;
    e.max_texture_units = qngGLCaps.textureImageUnits;
    e.light_max_exponent = qngGLCaps.NV_light_max_exponent;
    e.max_shininess = 128.0f;
    // 128 is kept as the shininess limit unless the extension allows asking for a larger one.
    if (e.light_max_exponent) {
        GLfloat s = 128.0f;
        glGetFloatv(GL_MAX_SHININESS_NV, &s);
        e.max_shininess = s;
    }
    e.half_float = qngGLCaps.NV_half_float;
    e.NV_vertex_program3 = qngGLCaps.NV_vertex_program3;
    e.NV_fragment_program2 = qngGLCaps.NV_fragment_program2;
}

void qnConfigureSystemGL(const QNS_CONFIG_GL* config)
{
    // Later calls, such as after a window resize, skip the probing and only reset the screen
    // state. The log must follow the check, since it prints the table.
    if (!s_extensionsChecked) {
        s_extensionsChecked = true;
        qnCheckSupportedGLExtensions();
        qnLogGLCapabilities(&qngGLCaps);
        qnInitCircumsphere();
    }
    qnConfigureScreen(config);
}

void qnLoadProjectionMatrixGL(const QNS_MATRIX44* mtx)
{
    QNS_MATRIX44 m;
    qnConvertProjectionMatrixGL(&m, mtx);
    // The matrix mode stays on GL_PROJECTION afterwards, so code that loads another matrix must
    // select its own mode.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m.m);
}

void qnSetProjection(const QNS_MATRIX44* mtx, QNE_PROJECTION_TYPE type)
{
    qnSetProjectionCore(mtx, type);
    // Loads from the stored copy, which keeps the library's own depth range; only the temporary
    // sent to GL is converted.
    qnLoadProjectionMatrixGL(&qngProjectionMatrix);
}
