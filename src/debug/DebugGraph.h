// A line graph of one float a frame (the frame-rate control's measured rate),
// and the GPU-performance hooks the application calls, which do nothing here.
#pragma once
#include "PxTypes.h"

struct ZtPolygonVertex;

class CDebugGraph {
public:
    CDebugGraph() = default;
    ~CDebugGraph();
    CDebugGraph(const CDebugGraph&) = delete;
    CDebugGraph& operator=(const CDebugGraph&) = delete;

    void Initialize(int n);   // a zero-filled ring of n values; position and count kept
    void SetPosition(int x, int y) { m_iPosX = x, m_iPosY = y; }
    void SetSize(int w, int h) { m_iWidth = w, m_iHeight = h; }
    void SetMinMaxValue(int min, int max) { m_fMin = min, m_fMax = max; }
    void PushValue(float v);  // needs an initialised ring of at least one value
    void Draw();              // into the current render environment: frame, zero line, marks, data

    PxFloat32* m_pBuf = nullptr;
    PxBool     m_bInitialized = 0;
    PxSint32   m_iDataPos = 0;    // next value to write, also the oldest
    PxSint32   m_iDataCnt = 0;
    PxSint32   m_iPosX = 40, m_iPosY = 40;
    PxSint32   m_iWidth = 400, m_iHeight = 200;
    PxSint32   m_fMin = -100, m_fMax = 100;   // whole numbers
    PxSint32   m_iTick = 0;                   // values pushed so far
    ZtPolygonVertex* m_pVtx = nullptr;        // one a value, rebuilt at every draw
};

enum CGPERFTYPE {
    CGPERFTYPE_NONE = 0,
    CGPERFTYPE_Always = 1,
    CGPERFTYPE_GLCnt = 2,
    CGPERFTYPE_GPUCnt = 3,
    CGPERFTYPE_SimExp = 4,
    CGPERFTYPE_SimExpReq = 5,
    CGPERFTYPE_Sleep = 6,
};

void CGPerfInit();
void CGPerfFinish();
void CGPerfSampling();
void CGPerfDisp();
int  CGPerfBeginExperiment();   // the number of passes: 1
void CGPerfEndExperiment();
void CGPerfBeginPass(int);
void CGPerfEndPass(int);
