// What the tools that load banks and draw stand on: the data tree's drives,
// and an X window with the render system started on it as the game
// configures it (resolution type 1), the scene runtime, the shader manager
// and the render passes.
#pragma once
#include "DvNotify.h"
#include "DvSystem.h"
#include "EnvMgr.h"
#include "GL/qnGL.h"
#include "PxFileServer.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "ShaderMgr.h"
#include "SysMain.h"
#include "System/qnSystemGL.h"
#include "harw/PxAdxSystem.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// "data+" the banks, "SHD+" the shaders, "SYS+" and "fsys+" the tree itself.
class ToolDrives {
public:
    bool Open(const std::string& fsDir)
    {
        PxFileServerInitLibrary();
        if (PxFileServerInit() != PX_TRUE) return false;
        open_ = true;
        bankDir_ = fsDir + "/bank/", shaderDir_ = fsDir + "/shader/", rootDir_ = fsDir + "/";
        if (!PxFileServerAssign("data+", PXFS_DEVICE_HOST, bankDir_.c_str(), PXFS_TYPE_ADX) ||
            !PxFileServerAssign("SHD+", PXFS_DEVICE_HOST, shaderDir_.c_str(), PXFS_TYPE_ADX) ||
            !PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, rootDir_.c_str(), PXFS_TYPE_STDIO) ||
            !PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, rootDir_.c_str(), PXFS_TYPE_STDIO))
            return false;
        PxAdxInitParameter adx{};
        adx.maxOpenFile = 19;
        adx_ = PxAdxSystemInit(&adx, PX_TRUE) == PX_TRUE;
        return adx_;
    }
    ~ToolDrives()
    {
        if (adx_) PxAdxSystemFinish();
        if (open_) PxFileServerFinish();
    }

private:
    std::string bankDir_, shaderDir_, rootDir_;
    bool open_ = false, adx_ = false;
};

class ToolScreen {
public:
    static constexpr int kW = 640, kH = 480;   // the display of resolution type 1

    // Prints why it cannot and answers false; the drives come first.
    bool Open(const char* tool)
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return Fail(tool, "no X display");
        int attr[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                      GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, 0};
        XVisualInfo* vi = glXChooseVisual(dpy_, DefaultScreen(dpy_), attr);
        if (!vi) return Fail(tool, "no GLX visual");
        XSetWindowAttributes swa{};
        swa.colormap = XCreateColormap(dpy_, RootWindow(dpy_, vi->screen), vi->visual, AllocNone);
        win_ = XCreateWindow(dpy_, RootWindow(dpy_, vi->screen), 0, 0, kW, kH, 0, vi->depth, InputOutput, vi->visual,
                             CWColormap, &swa);
        ctx_ = glXCreateContext(dpy_, vi, nullptr, True);
        XFree(vi);
        if (!ctx_ || !glXMakeCurrent(dpy_, win_, ctx_)) return Fail(tool, "no GL context");
        ResolutionReset();
        SetResolutionType(1);
        QNS_CONFIG_GL qc{kW, kH};
        qnConfigureSystemGL(&qc);

        DvSystemConfigure cfg{};
        SetDvSystemConfigure(&cfg, kW, kH);   // as the game configures it
        sysbuf_.resize(DvSystemCalcBufferSize(&cfg) + 64);
        if (!DvSystemInit(dpy_, win_, ctx_, &cfg, sysbuf_.data(), nullptr, 0))
            return Fail(tool, "the render system did not start");
        system_ = true;
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);   // report and go on: the picture tells
        runtime_.resize(16 << 20);
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        server_ = std::make_unique<QmkSpangleServer>(4096);
        QmkSetDefaultSpangleServer(server_.get());
        ShaderMgrInit();
        EnvMgrInit();
        return true;
    }
    ~ToolScreen()
    {
        if (system_) {
            EnvMgrExit();
            ShaderMgrFinish();
            QmkEraseDefaultSpangleServer();
            server_.reset();
            QmkExitQuillmarkSystem();
            DvSystemFinish();
        }
        if (ctx_) {
            glXMakeCurrent(dpy_, 0, nullptr);
            glXDestroyContext(dpy_, ctx_);
        }
        if (win_) XDestroyWindow(dpy_, win_);
        if (dpy_) XCloseDisplay(dpy_);
    }

    // The window's pixels, RGBA rows from the bottom.
    void Read(std::vector<unsigned char>* rgba) const
    {
        rgba->resize(size_t(4 * kW * kH));
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    }

private:
    static bool Fail(const char* tool, const char* why)
    {
        std::fprintf(stderr, "%s: %s\n", tool, why);
        return false;
    }

    Display* dpy_ = nullptr;
    Window win_ = 0;
    GLXContext ctx_ = nullptr;
    bool system_ = false;
    std::vector<unsigned char> sysbuf_, runtime_;
    std::unique_ptr<QmkSpangleServer> server_;
};
