// DrovaneApplication: render system start-up and shutdown around the frame loop.
#include "DrovaneApplication.h"
#include "ZtSystem.h"

DrovaneApplication::DrovaneApplication(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW,
                                       PxSint32 resoH, PxSint32 vsync, int argc, char** argv)
    : PallexApplication(caption, width, height, resoW, resoH, vsync, argc, argv),
      m_sysbuf_size(0), m_sysbuf(nullptr), m_cfg{}, m_bgcol{0, 0, 0, 0}, m_bALt(0), m_bToggleScreen(0), m_bWindow(1)
{
    // Before Create, whose system start runs the math layer's set-up.
    _ztSetFrameworkHooks();
    DvSystemConfigureDefaults(&m_cfg, PxUint32(m_iWidth), PxUint32(m_iHeight));
}

DrovaneApplication::~DrovaneApplication() = default;

PxBool DrovaneApplication::Initialize()
{
    const PxBool base = PallexApplication::Initialize();
    if (!DvSystemInit(m_hDpy, m_hWnd, m_hCtx, &m_cfg)) return PX_FALSE;
    m_bgcol[0] = 0.1f;
    m_bgcol[1] = 0.1f;
    m_bgcol[2] = 0.3f;
    m_bgcol[3] = 1.0f;
    DvSystemSetBackColor(m_bgcol);
    return base;
}

PxBool DrovaneApplication::Process()
{
    if (m_bToggleScreen) {
        // One window mode only on this platform: the request is taken and cleared.
        m_bWindow = !m_bWindow;
        m_bToggleScreen = 0;
    }
    return PallexApplication::Process();
}

PxBool DrovaneApplication::Finalize()
{
    DvSystemFinish();
    return PallexApplication::Finalize();
}

PxBool DrovaneApplication::BeginFrame()
{
    const PxBool r = PallexApplication::BeginFrame();
    DvSystemBeginFrame();
    return r;
}

PxBool DrovaneApplication::EndFrame()
{
    const PxBool r = PallexApplication::EndFrame();
    DvSystemEndFrame();
    SwapBuffers();
    return r;
}
