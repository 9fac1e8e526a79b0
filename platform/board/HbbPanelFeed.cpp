// The simulated cabinet's input panel fed from the program's window.
#include "HbbPanelFeed.h"
#include "HbbSimHost.h"
#include "PxKeybd.h"
#include "PxMouse.h"
#include "harw/PxXInput.h"

#include <X11/keysym.h>

#include <cmath>
#include <memory>

const HbbGunCalibration kHbbDefaultGunCalibration[2] = {
    {{{0x1400, 0x2400}, {0x7C00, 0x8800}, {0xE600, 0xED00}}},
    {{{0x1E00, 0x1F00}, {0x8600, 0x8200}, {0xEE00, 0xE600}}},
};

namespace {

// One axis: the inverse of the game's calibration, so that the aim lands on
// the pointer. The game reads a raw value r left of the centre as
// (r - lim) x 128 / range on a 0..256 screen, range = (centre - low) x (1 + m),
// lim = low - range x m, m = 32 pixels over half the screen; right of it as
// 128 + (r - centre) x 128 / range with range = (high - centre) x (1 + m).
PxUint16 Axis(PxSint32 p, PxSint32 size, PxUint16 low, PxUint16 centre, PxUint16 high)
{
    const double m = 32.0 / (size / 2.0);
    const double o = p * 256.0 / size;
    double raw;
    if (o < 128.0) {
        const double range = (double(centre) - low) * (1.0 + m);
        raw = double(low) - range * m + o * range / 128.0;
    } else {
        raw = centre + (o - 128.0) * (double(high) - centre) * (1.0 + m) / 128.0;
    }
    raw = std::ceil(raw);           // never short of the pixel
    if (raw < 256.0) return 256;    // still on screen: keep clear of the "no gun" reading
    if (raw > 65535.0) return 65535;
    return PxUint16(raw);
}

bool Held(const PxUint8* keys, unsigned long keysym)
{
    if (!keys) return false;
    const PxUint8 code = PxXKeysymToCabinetCode(keysym);
    return code && (keys[code] & 0x80);
}

std::unique_ptr<HbbPanelFeed> s_feed;
HbbInputPanel* s_feedPanel = nullptr;

}  // namespace

bool HbbGunRawFromPixel(const HbbGunCalibration& c, PxSint32 x, PxSint32 y, PxSint32 width, PxSint32 height,
                        PxUint16* rawX, PxUint16* rawY)
{
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width || y >= height) {
        *rawX = *rawY = 0;
        return false;
    }
    *rawX = Axis(x, width, c.pos[0][0], c.pos[1][0], c.pos[2][0]);
    *rawY = Axis(y, height, c.pos[0][1], c.pos[1][1], c.pos[2][1]);
    return true;
}

void HbbPanelFeed::Update(const HbbPanelPcInput& in, PxSint32 width, PxSint32 height)
{
    const PxUint8* k = in.keys;
    PxUint16 x = 0, y = 0;
    if (!in.middle) HbbGunRawFromPixel(kHbbDefaultGunCalibration[0], in.pointerX, in.pointerY, width, height, &x, &y);
    m_panel.SetAnalog(0, x);
    m_panel.SetAnalog(1, y);
    if (in.pointerKnown && !m_pointerPlaced) {
        m_pointerPlaced = true;
        m_placedX = in.pointerX;
        m_placedY = in.pointerY;
    }
    if ((m_pointerPlaced && (in.pointerX != m_placedX || in.pointerY != m_placedY)) || in.left || in.right || in.middle)
        m_used[0] = true;
    for (unsigned long key : {XK_Left, XK_Right, XK_Up, XK_Down, XK_x, XK_c, XK_r})
        if (Held(k, key)) m_used[1] = true;

    if (m_p2x < 0) {
        m_p2x = width / 2;
        m_p2y = height / 2;
    }
    if (Held(k, XK_Left)) m_p2x -= kKeyAimStep;
    if (Held(k, XK_Right)) m_p2x += kKeyAimStep;
    if (Held(k, XK_Up)) m_p2y -= kKeyAimStep;
    if (Held(k, XK_Down)) m_p2y += kKeyAimStep;
    if (m_p2x < 0) m_p2x = 0;
    if (m_p2y < 0) m_p2y = 0;
    if (m_p2x >= width) m_p2x = width - 1;
    if (m_p2y >= height) m_p2y = height - 1;
    x = y = 0;
    if (!Held(k, XK_r)) HbbGunRawFromPixel(kHbbDefaultGunCalibration[1], m_p2x, m_p2y, width, height, &x, &y);
    m_panel.SetAnalog(2, x);
    m_panel.SetAnalog(3, y);

    // Player bytes: bit 7 start, bit 1 trigger; second byte bit 7 side button.
    m_panel.SetSwitches(0, 0, PxUint8((Held(k, XK_1) ? 0x80 : 0) | (in.left ? 0x02 : 0)));
    m_panel.SetSwitches(0, 1, PxUint8(in.right ? 0x80 : 0));
    m_panel.SetSwitches(1, 0, PxUint8((Held(k, XK_2) ? 0x80 : 0) | (Held(k, XK_x) ? 0x02 : 0)));
    m_panel.SetSwitches(1, 1, PxUint8(Held(k, XK_c) ? 0x80 : 0));

    m_panel.SetCabinetSwitches(PxUint8((Held(k, XK_F2) ? HbbInputPanel::kCabinetTest : 0) |
                                       (Held(k, XK_F3) ? HbbInputPanel::kCabinetService : 0)));

    const unsigned long coinKeys[2] = {XK_5, XK_6};
    for (int s = 0; s < 2; ++s) {
        const bool held = Held(k, coinKeys[s]);
        if (held && !m_coinHeld[s]) m_panel.InsertCoin(s + 1);
        m_coinHeld[s] = held;
    }
}

void HbbPanelFeedFromServers(PxSint32 width, PxSint32 height)
{
    HbbSimHost* host = HbbSimGetHost();
    if (!host || host->Board().Jvs().NodeCount() == 0) {
        s_feed.reset();
        s_feedPanel = nullptr;
        return;
    }
    HbbInputPanel& panel = host->Board().Jvs().Node(0).panel;
    if (!s_feed || s_feedPanel != &panel) {
        s_feed = std::make_unique<HbbPanelFeed>(panel);
        s_feedPanel = &panel;
    }
    // A debug tool that has the keyboard keeps its keys from the cabinet (F2 is TEST).
    const bool taken = PxKeybdGetTaken() & PX_KEYBD_TAKEN_CABINET;
    HbbPanelPcInput in{-1, -1, false, false, false, taken ? nullptr : PxKeybdServerGetData(), false};
    if (PxMouseServer* mouse = PxMouseServerGetCurrent()) {
        const DIMOUSESTATE* st = mouse->GetState();
        in.pointerKnown = mouse->PointerKnown();
        in.pointerX = st->tmp_x;
        in.pointerY = st->tmp_y;
        in.left = st->rgbButtons[PX_MOUSE_BUTTON_LEFT] & 0x80;
        in.right = st->rgbButtons[PX_MOUSE_BUTTON_RIGHT] & 0x80;
        in.middle = st->rgbButtons[PX_MOUSE_BUTTON_CENTER] & 0x80;
    }
    s_feed->Update(in, width, height);
}

bool HbbPanelFeedGunUsed(int player) { return s_feed && s_feed->Used(player); }
