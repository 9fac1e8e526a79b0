// Display resolutions.
#include "Resolution.h"
#include "SysExecOpt.h"
#include "ConfigMgr.h"
#include "PxError.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The row index is the resolution type, so the order must match initialResolutionStr. Other code
// names rows by number: 1 is 640 x 480 and 20 is 1360 x 768. The twin rows have a window twice as
// wide as the display.
constexpr ScreenSize screenSizeTbl[] = {
    {320, 240, 320, 240, 640, 480},        {640, 480, 640, 480, 640, 480},
    {1280, 480, 1280, 480, 1280, 480},     {640, 480, 1280, 480, 1280, 480},
    {800, 480, 800, 480, 800, 480},        {800, 480, 1600, 480, 1600, 480},
    {800, 600, 800, 600, 800, 600},        {800, 600, 1600, 600, 1600, 600},
    {1024, 600, 1024, 600, 1024, 600},     {1024, 600, 2048, 600, 2048, 600},
    {1024, 768, 1024, 768, 1024, 768},     {2048, 768, 2048, 768, 2048, 768},
    {1024, 768, 2048, 768, 2048, 768},     {1280, 768, 1280, 768, 1280, 768},
    {1280, 720, 1280, 720, 1280, 720},     {1280, 768, 2560, 768, 2560, 768},
    {1280, 768, 1280, 768, 1280, 960},     {1280, 1024, 1280, 1024, 1280, 1024},
    {1280, 1024, 2560, 1024, 2560, 1024},  {1280, 960, 1280, 960, 1280, 960},
    {1360, 768, 1360, 768, 1360, 768},     {1400, 1050, 1400, 1050, 1400, 1050},
    {1600, 1200, 1600, 1200, 1600, 1200},  {2048, 1536, 2048, 1536, 2048, 1536},
    {3072, 2304, 3072, 2304, 3072, 2304},  {4096, 3072, 4096, 3072, 4096, 3072},
};
constexpr const char* initialResolutionStr[] = {
    "qvga", "vga", "vgadual", "vgatwin", "wvga", "wvgatwin", "svga", "svgatwin", "wsvga",
    "wsvgatwin", "xga", "xgadual", "xgatwin", "wxga", "hdtv", "wxgatwin", "wxga2", "sxga",
    "sxgatwin", "quadvga", "fdp", "sxga+", "uxga", "u2xga", "u3xga", "u4xga",
};
// The two asserts catch a row or name added on one side only; they cannot catch a different order.
static_assert(std::size(screenSizeTbl) == RESOLUTION_TYPE_NUM);
static_assert(std::size(initialResolutionStr) == RESOLUTION_TYPE_NUM);

// The smallest accepted render width gives every display at least one row,
// and one less would not.
constexpr bool EveryDisplayHasARow(PxUint32 width)
{
    // For 2048 x 768, width 3 gives 2304 / 2048 = 1 row, while width 2 gives 1536 / 2048 = 0.
    for (const ScreenSize& r : screenSizeTbl)
        if (width * r.dispH / r.dispW == 0) return false;
    return true;
}
static_assert(EveryDisplayHasARow(RESOLUTION_RENDER_WIDTH_MIN) && !EveryDisplayHasARow(RESOLUTION_RENDER_WIDTH_MIN - 1));

// Indexed by a three-bit value, so eight entries cover every case; each must be a valid type.
constexpr PxUint32 kSwitchBankType[8] = {1, 4, 10, 13, 6, 8, 17, 20};

// ---- module state: reset by ResolutionReset ----
PxUint32 eCurrentResolution = 20;
PxUint32 GameScreenWidth = 800;
// Set once a "-rsw" width is accepted; from then on the display size no longer lowers the render
// width.
PxBool   resolutionSetFlag = 0;
PxBool   bIsChangeScreenMode = 0;

PxUint32 ClampType(PxUint32 type) { return type < RESOLUTION_TYPE_NUM ? type : 20; }

// The width is only ever lowered: after a change to 640 x 480 it stays at 640 even when type 20 is
// chosen again.
void LowerRenderWidth()
{
    const PxUint32 w = screenSizeTbl[eCurrentResolution].dispW;
    if (GameScreenWidth > w) GameScreenWidth = w;
}

}  // namespace

// An out-of-range type gets row 20 here, whereas GetResolutionName answers null.
const ScreenSize& GetScreenSizeRow(PxUint32 type) { return screenSizeTbl[ClampType(type)]; }
const char* GetResolutionName(PxUint32 type) { return type < RESOLUTION_TYPE_NUM ? initialResolutionStr[type] : nullptr; }

void GetResolution(PxUint32* w, PxUint32* h) { GetResolution(w, h, eCurrentResolution); }
void GetClientSize(PxUint32* w, PxUint32* h) { GetResolution(w, h); }

void GetResolution(PxUint32* w, PxUint32* h, PxUint32 type)
{
    const ScreenSize& r = GetScreenSizeRow(type);
    *w = r.dispW;
    *h = r.dispH;
}

void GetAllWinResolution(PxUint32* w, PxUint32* h)
{
    *w = screenSizeTbl[eCurrentResolution].winW;
    *h = screenSizeTbl[eCurrentResolution].winH;
}

void GetCrtResolution(PxUint32* w, PxUint32* h)
{
    *w = screenSizeTbl[eCurrentResolution].crtW;
    *h = screenSizeTbl[eCurrentResolution].crtH;
}

// The height follows the display's aspect, rounded down: 800 on 1360 x 768 gives 614400 / 1360 =
// 451. Multiplying first keeps the precision, and even 8192 * 3072 fits in 32 bits.
void GetRenderResolution(PxUint32* w, PxUint32* h)
{
    const ScreenSize& r = screenSizeTbl[eCurrentResolution];
    *w = GameScreenWidth;
    *h = PxUint32(GameScreenWidth * r.dispH) / r.dispW;
}

PxSint32 GetSpriteRatio()
{
    PxUint32 w = 0, h = 0;
    ConfigMgr_GetScreenSize(&w, &h);
    // This also keeps the division below from a zero height.
    if (w == 0 || h == 0) return -1;
    // A configured ratio of 1 forces the 4:3 space whatever the screen's shape.
    if (ConfigMgr_GetScreenRatio() == 1) return 1;
    const double r = double(w) / double(h);
    // 1280 x 1024 (1.25) is nearer 4:3 and gives 1; 1280 x 768 (1.67) is nearer 1.77 and gives 2.
    // A tie goes to 1.
    return std::fabs(r - 4.0 / 3.0) <= std::fabs(r - 1360.0 / 768.0) ? 1 : 2;
}

PxSint32 GetSpriteResolution(PxUint32* w, PxUint32* h)
{
    const PxSint32 ratio = GetSpriteRatio();
    if (ratio == 1) GetResolution(w, h, 1);
    else if (ratio == 2) GetResolution(w, h, 20);
    else GetResolution(w, h);
    return ratio;
}

PxUint32 GetResolutionType() { return eCurrentResolution; }

void SetResolutionType(PxUint32 type)
{
    // Callers pass 0..25; anything else would index past the table.
    if (!PX_VERIFY(type < RESOLUTION_TYPE_NUM)) return;
    // Choosing the current type again raises no change flag, but the width is still lowered below
    // if needed.
    if (type != eCurrentResolution) {
        eCurrentResolution = type;
        bIsChangeScreenMode = 1;
    }
    if (!resolutionSetFlag) LowerRenderWidth();
}

// Reading clears the flag, so several changes between two calls are reported once, and only to the
// first caller that asks.
PxBool CheckScreenMode()
{
    const PxBool old = bIsChangeScreenMode;
    bIsChangeScreenMode = 0;
    return old;
}

PxBool SetInitialResolution(int argc, char** argv)
{
    // The loop below writes eCurrentResolution directly, not through SetResolutionType, so the
    // start-up choice is not reported as a mode change.
    bIsChangeScreenMode = 0;
    PxBool chosen = 0;
#if PX_DEBUG
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || arg[0] != '-') continue;
        const char* rest = arg + 1;
        // A name that matches no type is passed over silently, since other options also begin with
        // a dash.
        for (PxUint32 t = 0; t < RESOLUTION_TYPE_NUM; ++t) {
            if (std::strcmp(rest, initialResolutionStr[t]) == 0) {
                eCurrentResolution = t;
                chosen = 1;
                break;
            }
        }
        if (std::strncmp(rest, "rsw", 3) == 0) {
            // Only a sane width is taken; anything else keeps the previous one.
            const long width = std::strtol(rest + 3, nullptr, 10);
            // The range is tested on the long, before the cast, so negative and huge values are
            // refused. Text without digits parses as 0 and is refused too; digits followed by
            // other text count up to the first non-digit.
            if (width >= long(RESOLUTION_RENDER_WIDTH_MIN) && width <= long(RESOLUTION_RENDER_WIDTH_MAX)) {
                GameScreenWidth = PxUint32(width);
                resolutionSetFlag = 1;
            } else {
                PxErrorPrint("-rsw: render width %ld refused (%u to %u)", width, RESOLUTION_RENDER_WIDTH_MIN,
                             RESOLUTION_RENDER_WIDTH_MAX);
            }
        }
    }
#else
    (void)argc;
    (void)argv;
#endif
    // An explicit width wins over both the lowering and the doubling below. The result reports
    // only whether a type was named, not a width.
    if (resolutionSetFlag) return chosen;
    LowerRenderWidth();
#if PX_DEBUG
    // The effect viewer and the capture run render at twice the display width.
    if (SysIsExecOpt(0) || SysIsExecOpt(1)) {
        // This replaces the lowered width: type 20 gives 2720. Since resolutionSetFlag stays 0, a
        // later valid SetResolutionType call cuts it back to the display width.
        GameScreenWidth = 2 * screenSizeTbl[eCurrentResolution].dispW;
    }
#endif
    return chosen;
}

// The shift leaves 0 to 7: 0x60 gives index 3, which is type 13 (1280 x 768).
PxUint32 ResolutionTypeFromSwitchBank(PxUint8 dipsw) { return kSwitchBankType[dipsw >> 5]; }

void AddSystemScreenDebugMenu() {}

// These values must match the initializers of the module state above.
void ResolutionReset()
{
    eCurrentResolution = 20;
    GameScreenWidth = 800;
    resolutionSetFlag = 0;
    bIsChangeScreenMode = 0;
}
