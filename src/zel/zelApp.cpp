// The layout loader and the one-frame play calls.
#include "zelApp.h"

#include "FrameRateMgr.h"
#include "PxError.h"
#include "SysMain.h"
#include "WnZelDevice.h"

#include <string>

namespace {
// Builds a layout's path, loads it into a decoder the caller owns, and plays it one frame at a
// time. Playing borrows the installed renderer's priority and draw flag for that frame and puts
// both back afterwards.
constexpr size_t kPathMax = 255;
constexpr char kZelDir[] = "../fs/zel/";
}  // namespace

zel::Decoder* zelApp_Load(const char* name)
{
    const std::string path = std::string(kZelDir) + (name ? name : "");
    zel::Decoder* decoder = nullptr;
    // The limit counts the 10 characters of kZelDir but not the module directory, which leaves 245
    // for the name.
    if (name && path.size() <= kPathMax) {
        decoder = new zel::Decoder;
        // The data tree lies beside the program's directory.
        if (!decoder->Load(std::string(GetModuleDir()) + path)) {
            delete decoder;
            decoder = nullptr;
        }
    }
    if (!decoder) {
        PxPrint("Coundn't load zel : %s\n", path.c_str());
        PX_ASSERT(decoder);
    }
    return decoder;
}

zel::Decoder* zelApp_Destroy(zel::Decoder* decoder)
{
    delete decoder;
    return decoder;
}

bool zelApp_PlayEx(zel::Decoder* decoder, bool draw, int priority)
{
    if (!decoder) return false;
    WnZelPriorityStack scope(priority);
    auto* renderer = dynamic_cast<WnZel3DRenderer*>(zel::system_GetRenderer());
    const bool drawEnable = renderer ? renderer->IsDrawEnable() : true;
    // Can only turn drawing off: draw = true does not override a renderer whose flag is already
    // down.
    if (renderer) renderer->SetDrawEnable(drawEnable && draw);
    decoder->Play();
    if (renderer) renderer->SetDrawEnable(drawEnable);
    return decoder->IsEnded();
}

bool zelApp_Play(zel::Decoder* decoder, int priority)
{
    return zelApp_PlayEx(decoder, FrameRateMgr_GetSkipFrames() == 0, priority);
}
