// The render system's application: a PallexApplication that starts and
// stops the render system around the framework's own set-up. The game's
// application derives from it and replaces the configuration in its
// constructor.
#pragma once
#include "DvSystem.h"
#include "PallexApplication.h"

class DrovaneApplication : public PallexApplication {
public:
    DrovaneApplication(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW, PxSint32 resoH,
                       PxSint32 vsync, int argc, char** argv);
    ~DrovaneApplication() override;

    PxBool Initialize() override;
    PxBool Process() override;
    PxBool Finalize() override;
    PxBool BeginFrame() override;
    PxBool EndFrame() override;

protected:
    size_t            m_sysbuf_size;   // DvSystemCalcBufferSize of m_cfg
    void*             m_sysbuf;        // global heap, 64-byte aligned
    DvSystemConfigure m_cfg;
    DvColorReal       m_bgcol;
    PxBool            m_bALt;
    PxBool            m_bToggleScreen;
    PxBool            m_bWindow;
};
