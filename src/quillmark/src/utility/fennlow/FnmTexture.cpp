// Texture modules.
#include "FnmTexture.h"

#include "PxMath.h"
#include "QmkQuery.h"
#include "QmkSpangleBase.h"

#include <cmath>

using namespace fnm;

namespace {

QmkSpangleBase* Renderable(_fnkLeafStatus* s) { return s ? s->pSpangle : nullptr; }

// The texture rectangle of a row-major cell of a cols x rows grid.
void Cell(QmSint32 cell, QmSint32 cols, QmSint32 rows, float* u0, float* v0, float* u1, float* v1)
{
    const float du = 1.0f / float(cols), dv = 1.0f / float(rows);
    *u0 = float(cell % cols) * du;
    *v0 = float(cell / cols) * dv;
    *u1 = *u0 + du;
    *v1 = *v0 + dv;
}

}  // namespace

// ---- set lists: 255 s0 duration, s1 texture; 250 + s2 surface; 251 + s3 columns, s4 rows, s5 cell

_fnmTextureSurfaceAnimation::_fnmTextureSurfaceAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmTextureSurfaceAnimation(t, b, l, SURFACE)
{
}

_fnmTexturePatternAnimation::_fnmTexturePatternAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmTextureSurfaceAnimation(t, b, l, PATTERN)
{
}

_fnmTextureListAnimation::_fnmTextureListAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmTextureSurfaceAnimation(t, b, l, LIST)
{
}

_fnmTextureSurfaceAnimation::_fnmTextureSurfaceAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, Kind kind)
    : _fnkMomBase(t, b, l), m_nKind(kind)
{
    static const QmUint32 tags[] = {QMK_TAG('M', 'T', 'S', 'A'), QMK_TAG('M', 'T', 'P', 'A'), QMK_TAG('M', 'T', 'L', 'A')};
    static const QmUint32 setWords[] = {3, 6, 2};
    SetTag(tags[kind]);
    const _fndMomParam* w = Words(this, kind == LIST ? 2 : 3);
    if (!w || !m_Sets.Bind(_pDataInst, &w[0], setWords[kind]) || m_Sets.Num() == 0) {
        m_bBad = true;
        SetError();
        return;
    }
    if (kind != LIST && S(w, 2) == 1) m_uSetNum = QmkRandomI(m_Sets.Num()) % m_Sets.Num();
}

bool _fnmTextureSurfaceAnimation::_SetParam()
{
    const _fndMomParam* s = m_pParam = m_Sets.Words(m_uSetNum);
    m_fCount = F(s, 0);
    QmkEssenceBase* tex = GetLeafTexture(U(s, 1));
    QmkSpangleBase* r = Renderable(_pLeafStatus);
    if (!tex || !r) {
        SetError();
        return false;
    }
    switch (m_nKind) {
    case SURFACE:
        if (S(s, 2) < 0 || S(s, 2) >= QmkTexGetSurfaceNum(tex)) {
            SetError();
            return false;
        }
        r->AttachResource(tex);
        r->SetTextureSurfaceNumber(U(s, 2));
        break;
    case PATTERN: {
        r->SetTextureSurfaceNumber(U(s, 2));
        r->AttachResource(tex);
        // A grid of no columns is one cell; rows 0 means as many as columns.
        const QmSint32 cols = S(s, 3) > 0 ? S(s, 3) : 1;
        const QmSint32 rows = S(s, 4) > 0 ? S(s, 4) : cols;
        const QmSint32 cell = S(s, 5) < 0 ? 0 : S(s, 5);
        Cell(cell, cols, rows, &m_fU0, &m_fV0, &m_fU1, &m_fV1);
        break;
    }
    case LIST: r->AttachResource(tex); break;
    }
    ResetError();
    return m_fCount > 0.0f;
}

void _fnmTextureSurfaceAnimation::ExecCalling1st(QmMatrix*, float)
{
    if (m_bBad) return;
    _SetParam();
    m_fSubCount = GetMyCounter();  // the part of a frame already past the start
}

// A set of no time (a duration <= 0) is consumed as 0; whole cycles of the
// list come off at once, and a cycle of no time, or a time that is no
// number, ends in error.
void _fnmTextureSurfaceAnimation::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (m_bBad || CheckError() || CheckFinish()) return;
    const QmUint32 bak = m_uSetNum;
    float cycle = 0.0f;  // the sets walked since the one the frame began in
    bool  first = true;
    for (;;) {
        if (m_fSubCount < m_fCount) {
            m_fCount -= m_fSubCount;
            m_fSubCount = TimeRate;
            if (m_nKind == PATTERN)
                if (QmkSpangleBase* r = Renderable(_pLeafStatus)) r->SetUV(0, m_fU0, m_fV0, m_fU1, m_fV1);
            return;
        }
        if (m_uSetNum + 1 >= m_Sets.Num()) {
            if (S(GetParam(), 1) == 0) {
                SetFinish();  // the last set stays attached
                return;
            }
            m_uSetNum = 0;
        } else {
            ++m_uSetNum;
        }
        const float used = m_fCount < 0.0f ? 0.0f : m_fCount;
        m_fSubCount -= used;
        if (!first) cycle += used;
        first = false;
        _SetParam();
        if (CheckError()) return;
        if (m_uSetNum == bak) {
            const float full = cycle + (m_fCount < 0.0f ? 0.0f : m_fCount);
            // The walk would go round again; a time that is no number never ends it.
            const bool more = !(m_fSubCount < m_fCount);
            if (more && (!(full > 0.0f) || !std::isfinite(m_fSubCount) ||
                         (m_fSubCount >= full && !PxTimeWrap(m_fSubCount, full)))) {
                SetError();  // a whole cycle of sets lasting no time
                return;
            }
            cycle = 0.0f;
        }
    }
}

// ---- easy surfaces: p0 frames a surface, p1, p2 start, p3, p4 end, p5 loop, p6 random start

_fnmTextureSurfaceAnimationEasy::_fnmTextureSurfaceAnimationEasy(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'A', 'E'));
    const _fndMomParam* w = Words(this, 7);
    if (!w) return;
    m_nTextureCount = GetLeafTextureCount();
    const QmSint32 t0 = S(w, 1), s0 = S(w, 2), t1 = S(w, 3), s1 = S(w, 4);
    if (m_nTextureCount == 0 || t0 < 0 || t0 > t1 || t1 >= m_nTextureCount || (t0 == t1 && s1 < s0) || s0 < 0) {
        SetError();
        return;
    }
    if (S(w, 6) == 1) {
        m_nTexture = t0 == t1 ? t0 : t0 + QmSint32(QmkRandomI(QmUint32(t1 - t0)));
        QmSint32 n = s1;
        if (m_nTexture != t1) {
            _getTexture();
            n = m_nSurfaceCount;
        }
        m_nSurface = n > 0 ? QmSint32(QmkRandomI(QmUint32(n))) : 0;
    } else {
        m_nTexture = t0;
        m_nSurface = s0;
    }
    // A step time that is no number fails the test as well.
    if (!_getTexture() || s0 >= m_nSurfaceCount || !(F(w, 0) >= 0.0001f)) SetError();
}

bool _fnmTextureSurfaceAnimationEasy::_getTexture()
{
    m_pTexture = GetLeafTexture(QmUint32(m_nTexture));
    m_nSurfaceCount = QmkTexGetSurfaceNum(m_pTexture);
    return m_pTexture != nullptr;
}

void _fnmTextureSurfaceAnimationEasy::SetAnimationParam()
{
    m_fCount = F(GetParam(), 0);
    if (QmkSpangleBase* r = Renderable(_pLeafStatus)) {
        r->AttachResource(m_pTexture);
        r->SetTextureSurfaceNumber(QmUint32(m_nSurface));
        r->AttachResource(m_pTexture);
    }
}

void _fnmTextureSurfaceAnimationEasy::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    SetAnimationParam();
    m_fCount -= GetMyCounter();
}

// At most one step a frame when a surface lasts less than a frame.
void _fnmTextureSurfaceAnimationEasy::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError() || CheckFinish()) return;
    // A frame time that is no number would stay in the count for good.
    if (std::isnan(TimeRate)) {
        SetError();
        return;
    }
    const _fndMomParam* w = GetParam();
    const float per = F(w, 0);
    while (m_fCount < TimeRate && m_fCount != per) {
        m_fCount = per;
        if (m_nTexture < S(w, 3) || (m_nSurface < S(w, 4) && m_nSurface < m_nSurfaceCount - 1)) {
            if (++m_nSurface > m_nSurfaceCount - 1) {
                ++m_nTexture;
                m_nSurface = 0;
            }
        } else if (S(w, 5) == 0) {
            SetFinish();
            return;
        } else {
            m_nTexture = S(w, 1);
            m_nSurface = S(w, 2);
        }
        if (!_getTexture()) {
            SetError();
            return;
        }
        SetAnimationParam();
    }
    m_fCount -= TimeRate;
}

// After the window, unless it keeps its affection, the start pair shows again.
void _fnmTextureSurfaceAnimationEasy::ExecCallingAfter(QmMatrix*, float)
{
    if (CheckError() || CheckFinish() || _isKeepAffection()) return;
    m_nTexture = S(GetParam(), 1);
    m_nSurface = S(GetParam(), 2);
    if (_getTexture()) SetAnimationParam();
}

// ---- easy pattern: p0 frames a cell, p1 columns, p2 rows, p3 texture, p4 surface,
// p5 start cell, p6 end cell, p7 loop, p8 direction, p9 random start

_fnmTexturePatternAnimationEasy::_fnmTexturePatternAnimationEasy(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'P', 'E'));
    const _fndMomParam* w = Words(this, 10);
    if (!w) return;
    m_nCol = S(w, 1) > 0 ? S(w, 1) : 1;
    m_nRow = S(w, 2) == 0 ? S(w, 1) : S(w, 2);
    if (m_nRow <= 0) m_nRow = 1;
    // A grid of more cells than a texture can hold is refused.
    const int64_t cells = int64_t(m_nCol) * m_nRow;
    if (cells > (1 << 24)) {
        SetError();
        return;
    }
    m_nPatternCount = QmSint32(cells);
    const QmSint32 from = S(w, 5), to = S(w, 6);
    if (GetLeafTextureCount() == 0 || S(w, 3) < 0 || S(w, 3) >= GetLeafTextureCount() || from < 0 ||
        from >= m_nPatternCount || to < 0 || to >= m_nPatternCount) {
        SetError();
        return;
    }
    if (from == to) {
        m_nOrder = 4;
    } else if (S(w, 8) == 0) {
        m_nOrder = from < to ? 0 : 1;
    } else if (S(w, 8) == 1) {
        m_nOrder = from < to ? 2 : 3;
    } else {
        SetError();  // no stepping direction for a range
        return;
    }
    m_nPattern = S(w, 9) == 1 ? _getRandomPattern() : from;
    m_pTexture = GetLeafTexture(U(w, 3));
    if (S(w, 4) < 0 || S(w, 4) >= QmkTexGetSurfaceNum(m_pTexture) || !(F(w, 0) >= 0.0001f)) SetError();
}

QmSint32 _fnmTexturePatternAnimationEasy::_getRandomPattern()
{
    const QmSint32 from = S(GetParam(), 5), to = S(GetParam(), 6), n = m_nPatternCount;
    QmSint32 cell = from;
    switch (m_nOrder) {
    case 0: cell = from + QmSint32(QmkRandomI(QmUint32(to - from + 1))); break;
    case 3: cell = to + QmSint32(QmkRandomI(QmUint32(from - to + 1))); break;
    case 1: cell = from + QmSint32(QmkRandomI(QmUint32(n + to - from + 1))); break;
    case 2: cell = to + QmSint32(QmkRandomI(QmUint32(n + from - to + 1))); break;
    default: break;
    }
    return cell >= n ? cell - n : cell;
}

void _fnmTexturePatternAnimationEasy::SetAnimationParam()
{
    m_fCount = F(GetParam(), 0) + 0.0001f;
    if (QmkSpangleBase* r = Renderable(_pLeafStatus)) {
        r->AttachResource(m_pTexture);
        r->SetTextureSurfaceNumber(U(GetParam(), 4));
    }
    Cell(m_nPattern, m_nCol, m_nRow, &m_fU0, &m_fV0, &m_fU1, &m_fV1);
    ResetError();
}

void _fnmTexturePatternAnimationEasy::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    SetAnimationParam();
    m_fCount -= GetMyCounter();
}

void _fnmTexturePatternAnimationEasy::ExecCallingNow(QmMatrix*, float TimeRate)
{
    if (CheckError() || CheckFinish()) return;
    const _fndMomParam* w = GetParam();
    const QmSint32 from = S(w, 5), to = S(w, 6), last = m_nPatternCount - 1;
    const bool loop = S(w, 7) != 0;
    // A frame time that is no number, or one without end for a looping run,
    // leaves no cell to stop at: an error, as for the set lists.
    if (std::isnan(TimeRate) || (loop && std::isinf(TimeRate))) {
        SetError();
        return;
    }
    // Cells of the run: a looping run is back at a cell with a fresh time
    // after this many steps, so whole runs come off the time at once.
    QmSint32 run = 0;
    switch (m_nOrder) {
    case 0: run = to - from + 1; break;
    case 1: run = m_nPatternCount - from + to + 1; break;
    case 2: run = from + 1 + m_nPatternCount - to; break;
    case 3: run = from - to + 1; break;
    default: break;
    }
    float rate = TimeRate;
    while (m_fCount <= rate) {
        rate -= m_fCount;
        const QmSint32 shown = m_nPattern;
        bool wrapped = false;  // reached the end of the range
        switch (m_nOrder) {
        case 0: wrapped = ++m_nPattern > to || m_nPattern > last; break;
        case 1:
            m_nPattern = m_nPattern >= last ? 0 : m_nPattern + 1;
            wrapped = m_nPattern == to + 1;
            break;
        case 2:
            m_nPattern = m_nPattern <= 0 ? last : m_nPattern - 1;
            wrapped = m_nPattern == to - 1;
            break;
        case 3: wrapped = --m_nPattern < to; break;
        default: return;
        }
        if (wrapped) {
            if (!loop) {
                m_nPattern = shown;  // the last cell of the range
                SetFinish();
                return;
            }
            m_nPattern = from;
        }
        SetAnimationParam();
        if (loop && run > 0) {
            const float cycle = float(run) * m_fCount;
            if (rate >= cycle) PxTimeWrap(rate, cycle);
        }
    }
    m_fCount -= rate;
}

void _fnmTexturePatternAnimationEasy::Exec(QmMatrix*, float)
{
    if (CheckError() || CheckFinish()) return;
    if (QmkSpangleBase* r = Renderable(_pLeafStatus)) r->SetUV(0, m_fU0, m_fV0, m_fU1, m_fV1);
}

void _fnmTexturePatternAnimationEasy::ExecCallingAfter(QmMatrix*, float)
{
    if (CheckError() || CheckFinish() || _isKeepAffection()) return;
    m_fU0 = m_fV0 = 0.0f;
    m_fU1 = m_fV1 = 1.0f;
    m_nPattern = S(GetParam(), 5);
}

// ---- texture set: p0 texture (largest when random), p1 random, p2 surface, p3 random ----

_fnmTextureSet::_fnmTextureSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
{
    SetTag(QMK_TAG('M', 'T', 'X', 'S'));
    Words(this, 4);
}

bool _fnmTextureSet::_GetTexture(QmSint32 no)
{
    m_nTexture = no;
    m_pTexture = GetLeafTexture(QmUint32(no));
    m_nSurfaceCount = QmkTexGetSurfaceNum(m_pTexture);
    return m_pTexture != nullptr;
}

void _fnmTextureSet::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    m_nTextureCount = GetLeafTextureCount();
    const QmSint32 tex = S(w, 1) != 0 ? QmSint32(QmkRandomI(U(w, 0) + 1)) : S(w, 0);
    if (m_nTextureCount > 0 && tex >= 0 && tex < m_nTextureCount && _GetTexture(tex)) {
        m_nSurface = S(w, 3) != 0 ? QmSint32(QmkRandomI(U(w, 2) + 1)) : S(w, 2);
        if (m_nSurface >= 0 && m_nSurface < m_nSurfaceCount) return;
    }
    SetError();
}

void _fnmTextureSet::_SetTexture()
{
    QmkSpangleBase* r = Renderable(_pLeafStatus);
    if (!r || !m_pTexture) return;
    r->AttachResource(m_pTexture);
    r->SetTextureSurfaceNumber(QmUint32(m_nSurface));
    r->AttachResource(m_pTexture);
}

void _fnmTextureSet::ExecCallingNow(QmMatrix*, float)
{
    if (!CheckError()) _SetTexture();
}

// An unknown texture falls back to 0, an unknown (or negative) surface to -1.
void _fnmTextureSet::ControlCallback(int Param0, int Param1)
{
    _GetTexture(Param0 >= 0 && Param0 < m_nTextureCount ? Param0 : 0);
    m_nSurface = Param1 >= 0 && Param1 < m_nSurfaceCount ? Param1 : -1;
}
