// Screen texture modules 2 and P.
#include "FnrTexScreenMom.h"

#include "QmkEnv.h"
#include "Resolution.h"

namespace {

void EnvScreen(float* w, float* h)
{
    QmkEnv* env = QmkEnvGet();
    *w = env ? float(env->GetScreenSizeW()) : 0.0f;
    *h = env ? float(env->GetScreenSizeH()) : 0.0f;
}

}  // namespace

// S0-S1 start corner (percent), S2-S3 size (pixels), S4-S5 size scale
// (percent), S6-S7 end corner (percent), S8-S9 position frames, S10-S13 and
// S14-S17 start and end colour (alpha, red, green, blue), S18-S19 colour frames.
bool _fnmTexScreen_2::_SetTracks(const _fndMomParam* p)
{
    const _fndMomParam* s = FnmKeyList(_pDataInst, &p[14]).Key(0, kSetWords);
    if (!s) return false;
    float W, H;
    EnvScreen(&W, &H);
    const float w = float(s[2].fnd_s32) * (s[4].fnd_f32 / 100.0f), h = float(s[3].fnd_s32) * (s[5].fnd_f32 / 100.0f);
    const float xs = W * s[0].fnd_f32 / 100.0f, ys = H * s[1].fnd_f32 / 100.0f;
    const float xe = W * s[6].fnd_f32 / 100.0f, ye = H * s[7].fnd_f32 / 100.0f;
    // Corners 0 and 1 on the left edge, 2 and 3 on the right; 1 and 3 below.
    const float dx[4] = {-w, -w, 0.0f, 0.0f}, dy[4] = {0.0f, h, 0.0f, h};
    for (int i = 0; i < 4; ++i) {
        _ElementCtrl& pos = m_ElementPos[i];
        _ElementCtrl& col = m_ElementCol[i];
        pos = _ElementCtrl{};
        col = _ElementCtrl{};
        pos.StartElem[0] = xs + dx[i], pos.StartElem[1] = ys + dy[i];
        pos.EndElem[0] = xe + dx[i], pos.EndElem[1] = ye + dy[i];
        pos.StartFrame = s[8].fnd_s32, pos.EndFrame = s[9].fnd_s32;
        for (int k = 0; k < 4; ++k) {
            col.StartElem[k] = s[10 + k].fnd_f32;
            col.EndElem[k] = s[14 + k].fnd_f32;
        }
        col.StartFrame = s[18].fnd_s32, col.EndFrame = s[19].fnd_s32;
        pos._InitElement();
        col._InitElement();
    }
    return true;
}

// The engine's corner sets with start and end positions in percent of the
// display (modes 3 to 5) or of the environment's screen.
bool _fnmTexScreenP::_SetTracks(const _fndMomParam* p)
{
    float W, H;
    if (m_nMode >= 3 && m_nMode <= 5) {
        PxUint32 rw = 0, rh = 0;
        GetResolution(&rw, &rh);
        W = float(rw), H = float(rh);
    } else {
        EnvScreen(&W, &H);
    }
    if (!_fnmTexScreen::_SetTracks(p)) return false;
    for (int i = 0; i < 4; ++i) {
        _ElementCtrl& pos = m_ElementPos[i];
        pos.StartElem[0] = pos.StartElem[0] / 100.0f * W, pos.StartElem[1] = pos.StartElem[1] / 100.0f * H;
        pos.EndElem[0] = W * pos.EndElem[0] / 100.0f, pos.EndElem[1] = H * pos.EndElem[1] / 100.0f;
        pos._InitElement();
    }
    return true;
}
