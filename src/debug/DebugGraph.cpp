// The debug graph and the empty GPU-performance hooks.
#include "DebugGraph.h"

#include "DvPrimitive.h"

#include <cstring>
#include <vector>

namespace {

// Keeps the latest floats in a ring and draws them as one connected line inside a frame, the
// oldest at the left. Initialize sizes the ring and the vertex array together, PushValue
// overwrites the oldest value, and Draw rebuilds the vertices from the ring; the last two do
// nothing until a count above zero was given. The performance hooks share no state with the graph
// and have no effect.
constexpr unsigned kFrame = 0xFFAAAAAA, kGuide = 0xFF888888, kData = 0xFFFFFFFF;
constexpr int kMarkSpacing = 60;

ZtPolygonVertex Vertex(float x, float y, unsigned color)
{
    ZtPolygonVertex v{};
    v.x = x;
    v.y = y;
    v.z = -1.0f;
    v.col = color;
    return v;
}

// A connected line through the vertices as pairs of 2D line ends.
void ConnectedLine(const ZtPolygonVertex* v, int count)
{
    if (count < 2) return;
    std::vector<ZtPolygonVertex> pairs;
    pairs.reserve(size_t(count - 1) * 2);
    // Inner points end one line and start the next, so they are stored twice: 5 points give 4
    // lines and 8 vertices.
    for (int i = 0; i + 1 < count; ++i) {
        pairs.push_back(v[i]);
        pairs.push_back(v[i + 1]);
    }
    DvPrimitiveSetType(ZT_PRIM_TYPE_LINE_2D, false);
    DvPrimitiveSetPolygonVertex(pairs.data(), PxSint32(pairs.size()), 2, &PX_UNIT_MATRIX);
}

// Internal hooks of the GPU-performance unit; empty as the public ones.
void CGPerfPrint(void*) {}
void CGPerfSendUDP() {}
void CGPerfClearCounter() {}
void CGPerfAddCounter(CGPERFTYPE) {}
void simExpReq(void*) {}

}  // namespace

CDebugGraph::~CDebugGraph()
{
    delete[] m_pBuf;
    delete[] m_pVtx;
}

void CDebugGraph::Initialize(int n)
{
    delete[] m_pBuf;
    delete[] m_pVtx;
    m_pBuf = nullptr;
    m_pVtx = nullptr;
    m_iDataCnt = n > 0 ? n : 0;
    if (m_iDataCnt == 0) return;
    m_pBuf = new PxFloat32[size_t(m_iDataCnt)]();
    m_pVtx = new ZtPolygonVertex[size_t(m_iDataCnt)]();
}

void CDebugGraph::PushValue(float v)
{
    if (m_iDataCnt <= 0) return;
    // Initialize keeps the position, which may lie beyond a smaller new ring. The remainder brings
    // it back: position 50 with 20 values writes slot 10 and moves on to 11.
    m_pBuf[m_iDataPos % m_iDataCnt] = v;
    m_iDataPos = (m_iDataPos + 1) % m_iDataCnt;
    ++m_iTick;
}

void CDebugGraph::Draw()
{
    if (m_iDataCnt <= 0) return;
    const float x = float(m_iPosX), y = float(m_iPosY), w = float(m_iWidth), h = float(m_iHeight);
    const float min = float(m_fMin), range = float(m_fMax - m_fMin);
    const int n = m_iDataCnt;
    const float step = w / float(n);
    if (!DvPrimitiveBegin()) return;
    const ZtPolygonVertex frame[5] = {Vertex(x, y, kFrame), Vertex(x, y + h, kFrame), Vertex(x + w, y + h, kFrame),
                                      Vertex(x + w, y, kFrame), Vertex(x, y, kFrame)};
    ConnectedLine(frame, 5);
    if (m_fMax > 0 && m_fMin < 0) {
        // With limits -100 and 100, y 40 and height 200, zero lies at 40 + 200 - 0.5 * 200 = 140.
        const float y0 = y + h - (-min / range) * h;
        const ZtPolygonVertex zero[2] = {Vertex(x, y0, kGuide), Vertex(x + w, y0, kGuide)};
        ConnectedLine(zero, 2);
    }
    // The start follows the tick, so the marks travel left with the data: at tick 70 with 120
    // values they stand 10 and 70 steps from the right edge.
    for (int p = m_iTick % kMarkSpacing; p < n; p += kMarkSpacing) {
        const float mx = x + float(n - p) * step;
        const ZtPolygonVertex mark[2] = {Vertex(mx, y, kGuide), Vertex(mx, y + h, kGuide)};
        ConnectedLine(mark, 2);
    }
    for (int i = 0; i < n; ++i) {
        // m_iDataPos is the oldest slot, so i = 0 reads the oldest value and the last i the
        // newest.
        const float value = m_pBuf[(i + m_iDataPos) % n];
        m_pVtx[i] = Vertex(x + float(i) * step, y + h - ((value - min) / range) * h, kData);
    }
    ConnectedLine(m_pVtx, n);
    DvPrimitiveEnd();
}

void CGPerfInit()
{
    CGPerfClearCounter();
    CGPerfAddCounter(CGPERFTYPE_NONE);
}
void CGPerfFinish() {}
void CGPerfSampling()
{
    CGPerfSendUDP();
    simExpReq(nullptr);
}
void CGPerfDisp() { CGPerfPrint(nullptr); }
int CGPerfBeginExperiment() { return 1; }
void CGPerfEndExperiment() {}
void CGPerfBeginPass(int) {}
void CGPerfEndPass(int) {}
