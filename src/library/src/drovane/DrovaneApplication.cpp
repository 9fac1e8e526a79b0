// DrovaneApplication: render system start-up and shut-down around the
// framework's own set-up, and the render system's frame services.
#include "DrovaneApplication.h"
#include "PxHeap.h"
#include "ZtSystem.h"

namespace {

// Brings the render system up after the framework and takes it down before it. The constructor
// fills a default configuration, Initialize sizes and allocates one work buffer from it, and
// Finalize releases that buffer. Configuration changes therefore have to be made before Initialize
// runs.
constexpr size_t kSystemBufferAlign = 64;   // the carving starts on a 64-byte boundary

}  // namespace

DrovaneApplication::DrovaneApplication(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW,
                                       PxSint32 resoH, PxSint32 vsync, int argc, char** argv)
    : PallexApplication(caption, width, height, resoW, resoH, vsync, argc, argv),
      m_sysbuf_size(0), m_sysbuf(nullptr), m_cfg{}, m_bgcol{0, 0, 0, 0}, m_bALt(0), m_bToggleScreen(0), m_bWindow(1)
{
    // Before Create, whose system start brings up the math layer.
    _ztSetFrameworkHooks();
    DvSystemConfigureDefaults(&m_cfg, PxUint32(m_iWidth), PxUint32(m_iHeight));
}

DrovaneApplication::~DrovaneApplication() = default;

PxBool DrovaneApplication::Initialize()
{
    // The base set-up comes first because the render system is given the base class's display,
    // window and context handles.
    const PxBool base = PallexApplication::Initialize();
    m_sysbuf_size = DvSystemCalcBufferSize(&m_cfg);
    m_sysbuf = PxHeapAlign(m_sysbuf_size, kSystemBufferAlign);
    if (!m_sysbuf) return PX_FALSE;
    if (!DvSystemInit(m_hDpy, m_hWnd, m_hCtx, &m_cfg, m_sysbuf, nullptr, 0)) return PX_FALSE;
    m_bgcol = DvColorReal(0.1f, 0.1f, 0.3f, 1.0f);
    DvSystemSetBackColor(m_bgcol);
    return base;
}

PxBool DrovaneApplication::Process()
{
    // The request flag is taken up once, before the frame's processing, and then cleared.
    if (m_bToggleScreen) {
        m_bWindow = !m_bWindow;
        DvSystemSwitchScreen();
        m_bToggleScreen = 0;
    }
    return PallexApplication::Process();
}

PxBool DrovaneApplication::Finalize()
{
    // The system has to stop before the buffer it was started with is freed.
    DvSystemFinish();
    if (m_sysbuf) PxHeapFree(m_sysbuf);
    m_sysbuf = nullptr;
    m_sysbuf_size = 0;
    return PallexApplication::Finalize();
}

PxBool DrovaneApplication::BeginFrame()
{
    // The framework opens the frame before the render system does; EndFrame keeps the same order.
    const PxBool r = PallexApplication::BeginFrame();
    DvSystemBeginFrame();
    return r;
}

PxBool DrovaneApplication::EndFrame()
{
    const PxBool r = PallexApplication::EndFrame();
    DvSystemEndFrame();
    return r;
}
