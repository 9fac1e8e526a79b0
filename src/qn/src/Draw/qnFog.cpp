// Fog state and its GL switch.
#include "Draw/qnFog.h"
#include "GL/qnGL.h"
#include "System/qnSystem.h"

// Holds the wanted switch, distances and density in globals, while colour and mode go to GL as
// soon as they are set. qnPutFogSwitchGL sends the stored numbers, so a distance or density set
// after it shows only at the next put.
QNE_BOOL qngFogSwitch = QNE_FALSE;
Float    qngFogStart = 0.0f;
Float    qngFogEnd = 1.0f;
Float    qngFogDensity = 1.0f;

void qnSetFogSwitch(QNE_BOOL on_off) { qngFogSwitch = on_off; }
QNE_BOOL qnGetFogSwitch() { return qngFogSwitch; }

void qnSetFogColor(Float r, Float g, Float b)
{
    const GLfloat c[4] = {r, g, b, 1.0f};
    glFogfv(GL_FOG_COLOR, c);
}

void qnSetFogRange(Float fnear, Float ffar)
{
    glFogi(GL_FOG_MODE, GL_LINEAR);
    qngFogStart = fnear;
    qngFogEnd = ffar;
}

void qnSetFogLinearGL(Float fnear, Float ffar) { qnSetFogRange(fnear, ffar); }

void qnSetFogExpGL(Float density)
{
    glFogi(GL_FOG_MODE, GL_EXP);
    qngFogDensity = density;
}

void qnSetFogExp2GL(Float density)
{
    glFogi(GL_FOG_MODE, GL_EXP2);
    qngFogDensity = density;
}

void qnSetFogDensityGL(Float density) { qngFogDensity = density; }

void qnPutFogSwitchGL(QNE_BOOL on_off)
{
    if (on_off) {
        glEnable(GL_FOG);
        glFogf(GL_FOG_START, qngFogStart);
        glFogf(GL_FOG_END, qngFogEnd);
        glFogf(GL_FOG_DENSITY, qngFogDensity);
    } else {
        glDisable(GL_FOG);
        // With far clip 1000 the range is 1000 to 1001: depth 600 gives (1001 - 600) / 1 = 401,
        // clamped to 1, no fog.
        glFogf(GL_FOG_START, qngClip3d.f_clip);
        glFogf(GL_FOG_END, qngClip3d.f_clip + 1.0f);
        glFogf(GL_FOG_DENSITY, 0.0f);
    }
}
