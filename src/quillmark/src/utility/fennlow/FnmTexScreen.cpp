// Screen texture module: corner tracks, scrolling and the queued rectangle.
#include "FnmTexScreen.h"
#include "PxNumber.h"

#include "QmkHeap.h"
#include "QmkMath.h"

#include <cstdint>

// ---- key track -----------------------------------------------------------------------------

void _fnmTexScreen::_ElementCtrl::_InitElement()
{
    // Frames from data: the span saturates instead of overflowing.
    MaxFrame = PxSubSat<QmSint32>(EndFrame, StartFrame);
    // A track whose end frame is not after its start never moves: it keeps StartElem and never
    // shows EndElem.
    bMove = MaxFrame > 0;
    for (int i = 0; i < 4; ++i) {
        VaryElem[i] = 0.0f;
        CurElem[i] = StartElem[i];
    }
    m_fCount = float(MaxFrame);
    m_fSubCount = 0.0f;
}

// The frame number only picks the phase (before, inside or after the window); the fraction comes
// from the rates summed in m_fCount. Up to and including StartFrame the start values stay.
void _fnmTexScreen::_ElementCtrl::_CalcCurElemnt(int frame, float rate)
{
    if (!bMove) return;
    // The countdown trails by one call and would stop short of the end, so the end values are
    // copied outright. Clearing bMove makes later calls return at once.
    if (frame > EndFrame) {
        for (int i = 0; i < 4; ++i) CurElem[i] = EndElem[i];
        bMove = 0;
    } else if (frame > StartFrame) {
        // The rate used is the previous frame's: the first moving frame still shows the start.
        m_fCount -= m_fSubCount;
        m_fSubCount = rate;
        // With frames 0 to 4 and rate 1, frames 1 to 4 give r = 0, 0.25, 0.5 and 0.75, and frame 5
        // lands on the end. bMove guarantees a divisor above zero.
        const float r = (float(MaxFrame) - m_fCount) / float(MaxFrame);
        for (int i = 0; i < 4; ++i) {
            VaryElem[i] = (EndElem[i] - StartElem[i]) * r;
            CurElem[i] = StartElem[i] + VaryElem[i];
        }
    }
}

// ---- module ---------------------------------------------------------------------------------

_fnmTexScreen::_fnmTexScreen(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnmTexScreen(trunk, branch, leaf, kParamWords)
{
}

// minWords must cover every record word read later, overrides of _SetTracks and _MatColorWord
// included, since those reads index _pParam unchecked.
_fnmTexScreen::_fnmTexScreen(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf, QmUint32 minWords)
    : _fnkMomBase(trunk, branch, leaf), m_Primitive{}, m_pVtx(nullptr), m_ElementPos(nullptr),
      m_ElementCol(nullptr), m_nMode(0), m_nSortGroup(0), m_fZValue(0), m_bPunch(0), m_fUSpeed(0), m_fVSpeed(0),
      m_nUVStart(0), m_nUVEnd(0), m_bDraw(0), m_nBlendMode(3), m_bGetMatColor(0)
{
    SetTag(QMK_TAG('M', 'P', 'B', 'E'));
    SetIsDraw();
    if (!_pParam || GetParamNum() < minWords) SetError();
}

_fnmTexScreen::~_fnmTexScreen()
{
    if (m_pVtx) QmkHeapFree(m_pVtx);
    if (m_ElementPos) QmkHeapFree(m_ElementPos);
    if (m_ElementCol) QmkHeapFree(m_ElementCol);
}

_fnkMomBase* _fnmTexScreen::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmTexScreen(trunk, branch, leaf);
}

void _fnmTexScreen::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    m_pVtx = static_cast<_qmkPrimitivePolygon*>(QmkHeapAlloc(sizeof(_qmkPrimitivePolygon) * 4));
    m_ElementPos = static_cast<_ElementCtrl*>(QmkHeapAlloc(sizeof(_ElementCtrl) * 4));
    m_ElementCol = static_cast<_ElementCtrl*>(QmkHeapAlloc(sizeof(_ElementCtrl) * 4));
    // A partial failure needs no cleanup here: the blocks obtained stay in their members until the
    // destructor frees them.
    if (!m_pVtx || !m_ElementPos || !m_ElementCol) {
        SetError();
        return;
    }
    const _fndMomParam* p = _pParam;
    m_nMode = p[0].fnd_s32;
    m_nSortGroup = p[1].fnd_s32;
    m_nBlendMode = p[2].fnd_u32;
    m_bPunch = QmBool(p[3].fnd_s32);
    // Negated, so a positive speed lowers the coordinates and slides the picture toward larger u
    // and v.
    m_fUSpeed = -p[5].fnd_f32;
    m_fVSpeed = -p[6].fnd_f32;
    m_nUVStart = p[7].fnd_s32;
    m_nUVEnd = p[8].fnd_s32;
    m_fZValue = p[9].fnd_f32;
    if (!_SetTracks(p)) {
        SetError();
        return;
    }
    const float u0 = p[10].fnd_f32, v0 = p[11].fnd_f32, u1 = p[12].fnd_f32, v1 = p[13].fnd_f32;
    m_pVtx[0].SetUV(u0, v0);
    m_pVtx[1].SetUV(u0, v1);
    m_pVtx[2].SetUV(u1, v0);
    m_pVtx[3].SetUV(u1, v1);
    m_bGetMatColor = QmBool(p[_MatColorWord()].fnd_s32);
    m_bDraw = 1;
    _refreshPolygon(false, nullptr);
}

// Record words 14 to 17 each lead to one corner's set: position start and end (0-3), its frames
// (4-5), colour start and end (6-13), its frames (14-15).
bool _fnmTexScreen::_SetTracks(const _fndMomParam* p)
{
    for (int i = 0; i < 4; ++i) {
        // A corner without its full track would be read past its set.
        const _fndMomParam* w = FnmKeyList(_pDataInst, &p[14 + i]).Key(0, kTrackWords);
        if (!w) return false;
        _ElementCtrl& pos = m_ElementPos[i];
        _ElementCtrl& col = m_ElementCol[i];
        // Zeroed first because a position fills just two of the four elements, while the track
        // methods process all four.
        pos = _ElementCtrl{};
        col = _ElementCtrl{};
        pos.StartElem[0] = w[0].fnd_f32, pos.StartElem[1] = w[1].fnd_f32;
        pos.EndElem[0] = w[2].fnd_f32, pos.EndElem[1] = w[3].fnd_f32;
        pos.StartFrame = w[4].fnd_s32, pos.EndFrame = w[5].fnd_s32;
        for (int k = 0; k < 4; ++k) {
            col.StartElem[k] = w[6 + k].fnd_f32;
            col.EndElem[k] = w[10 + k].fnd_f32;
        }
        col.StartFrame = w[14].fnd_s32, col.EndFrame = w[15].fnd_s32;
        pos._InitElement();
        col._InitElement();
    }
    return true;
}

void _fnmTexScreen::ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate)
{
    if (CheckError() || !m_pVtx || TimeRate == 0.0f) return;
    const int frame = QmkF32S32(GetMyCounter());
    for (int i = 0; i < 4; ++i) {
        m_ElementPos[i]._CalcCurElemnt(frame, TimeRate);
        m_ElementCol[i]._CalcCurElemnt(frame, TimeRate);
    }
    // Both ends count, so 10 to 20 scrolls on 11 frame numbers. An end of -1 leaves the window
    // open; equal ends turn scrolling off.
    const bool scroll = m_nUVStart != m_nUVEnd &&
                        ((m_nUVStart <= frame && frame <= m_nUVEnd) || (frame >= m_nUVStart && m_nUVEnd == -1));
    _refreshPolygon(scroll, pMomMatrix);
}

void _fnmTexScreen::_refreshPolygon(bool scroll, QmMatrix*)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    for (int i = 0; i < 4; ++i) {
        QmColor col;
        // The general colour overrides the tracks and tints all corners alike; without a
        // renderable the tracks are used.
        if (m_bGetMatColor && s) {
            const QmColorReal* g = s->GetGeneralColor();
            auto ch = [](float v) { return QmkF32U32(v * 255.0f) & 0xFFu; };
            col = ch(g->_r) << 24 | ch(g->_g) << 16 | ch(g->_b) << 8 | ch(g->_a);
        } else {
            const float* c = m_ElementCol[i].CurElem;  // alpha, red, green, blue
            // Track channels are already on a 0 to 255 scale. The mask wraps rather than clamps:
            // 256 becomes 0.
            auto ch = [](float v) { return QmUint32(QmkF32S32(v)) & 0xFFu; };
            col = ch(c[1]) << 24 | ch(c[2]) << 16 | ch(c[3]) << 8 | ch(c[0]);
        }
        m_pVtx[i].SetCol(col);
        m_pVtx[i].SetXYZ(m_ElementPos[i].CurElem[0], m_ElementPos[i].CurElem[1], 0.0f);
    }
    if (!scroll) return;
    for (int i = 0; i < 4; ++i) {
        // The step is added whole on each call, not scaled by TimeRate.
        m_pVtx[i]._Uv.u += m_fUSpeed;
        m_pVtx[i]._Uv.v += m_fVSpeed;
        // Copied because the loop below also changes corner i, and its tests must all see one
        // value. From u = 0, 0, 1, 1 with step 0.1, corner 2 reaches 1.1, all drop by 1, and the
        // result is -0.9, -0.9, 0.1, 0.1: the width is kept.
        const float u = m_pVtx[i]._Uv.u, v = m_pVtx[i]._Uv.v;
        // Shift every corner together so the texture keeps its layout.
        for (int k = 0; k < 4; ++k) {
            if (u > 1.0f) m_pVtx[k]._Uv.u -= 1.0f;
            if (v > 1.0f) m_pVtx[k]._Uv.v -= 1.0f;
            if (u < -1.0f) m_pVtx[k]._Uv.u += 1.0f;
            if (v < -1.0f) m_pVtx[k]._Uv.v += 1.0f;
        }
    }
}

void _fnmTexScreen::DrawCallingNow(QmMatrix*, float)
{
    if (CheckError() || !m_bDraw) return;
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    auto* prim = dynamic_cast<QmkSpanglePrimitive*>(s);
    if (!prim) return;
    // The entry points at the module's own vertices, not a copy, so they must outlive its use.
    m_Primitive._Primitive = m_pVtx;
    m_Primitive._Point = 4;
    m_Primitive._Corner = 0;
    m_Primitive._Surface = -1;
    m_Primitive._bUseMatrix = _UseMatrix();
    prim->SetBlendType(m_nBlendMode);
    prim->DrawPrimitiveEntry(QMK_PRIM_ENTRY_TEX2D, &m_Primitive);
}
