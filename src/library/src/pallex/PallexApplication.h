// The framework's application: caption, window and video-mode sizes, refresh
// rate, server switches, the X display, window and GL context, the end flag,
// and Run, the program's frame loop. PallexApplication adds the platform side
// (servers, window, context, cursor). One application object per process.
#pragma once
#include "PxBase.h"

typedef struct _XDisplay Display;
typedef struct __GLXcontextRec* GLXContext;

class PallexApplicationBase : public PxBase {
public:
    PallexApplicationBase(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW, PxSint32 resoH,
                          PxSint32 vsync, int argc, char** argv);
    ~PallexApplicationBase() override;

    virtual PxBool OneTimeSceneInit() = 0;
    virtual PxBool Initialize() = 0;
    virtual PxBool Process() = 0;
    virtual PxBool Finalize() = 0;
    virtual PxBool BeginFrame() = 0;
    virtual PxBool EndFrame() = 0;
    virtual PxBool FrameMove() { return PX_TRUE; }
    virtual PxBool Render() { return PX_TRUE; }
    virtual PxBool GenerateWindow(void* instance) = 0;
    virtual PxBool ChangeMouseCursorDisplay(unsigned disp) = 0;

    PxBool Create(void* instance);
    PxSint32 Run();
    PallexApplicationBase* setEndFlag() { m_fEnd = 1; return this; }
    PxBool GetEndFlag() const { return m_fEnd; }
    PxBool SetDisableMouseCursor(unsigned flag);

    unsigned long GetWindowHandle() const { return m_hWnd; }
    Display* GetDisplayHandle() const { return m_hDpy; }
    GLXContext GetWindowContext() const { return m_hCtx; }
    const char* GetCaption() const { return m_lpCaption; }
    PxSint32 GetWidth() const { return m_iWidth; }
    PxSint32 GetHeight() const { return m_iHeight; }
    PxSint32 GetResoW() const { return m_iResoW; }
    PxSint32 GetResoH() const { return m_iResoH; }
    PxSint32 GetVSync() const { return m_iVSync; }
    void SetActive(PxBool active) { m_bActive = active; }
    // One pass of the loop: drain X events, then a frame when active (Run
    // repeats it between Initialize and Finalize).
    void RunOneFrame();

protected:
    void DrainEvents();

    const char*   m_strWindowTitle;
    const char*   m_lpCaption;
    PxSint32      m_iWidth;
    PxSint32      m_iHeight;
    PxSint32      m_iResoW;
    PxSint32      m_iResoH;
    PxSint32      m_iVSync;
    volatile PxBool m_fEnd;   // set from signal handlers too
    PxBool        m_bHandleWindow;
    PxBool        m_bEnableKeyboard;
    PxBool        m_bEnableMouse;
    PxBool        m_bEnableMouseCursor;
    PxBool        m_bEnableMouseCursorPrev;
    PxBool        m_bEnablePad;
    PxBool        m_bEnableFile;
    PxBool        m_bEnableJvs;
    PxBool        m_bVisible;
    PxBool        m_bActive;
    Display*      m_hDpy;
    unsigned long m_hWnd;
    GLXContext    m_hCtx;
    int           m_argc;
    char**        m_argv;
    void*         m_hInst;
    PxBool        m_bGL;
};

class PallexApplication : public PallexApplicationBase {
public:
    PallexApplication(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW, PxSint32 resoH,
                      PxSint32 vsync, int argc, char** argv);
    ~PallexApplication() override;

    PxBool OneTimeSceneInit() override;
    PxBool Initialize() override;
    PxBool Process() override;
    PxBool Finalize() override;
    PxBool BeginFrame() override { return PX_TRUE; }
    PxBool EndFrame() override { return PX_TRUE; }
    PxBool GenerateWindow(void* instance) override;
    PxBool ChangeMouseCursorDisplay(unsigned disp) override;

    PxBool Initialize3DEnvironment() { return PX_TRUE; }
    void Cleanup3DEnvironment() {}

    // Swaps the window's buffers and paces to the next vertical count.
    void SwapBuffers();
};

// The one application object, recorded by the constructor.
extern PallexApplicationBase* g_pApp;
