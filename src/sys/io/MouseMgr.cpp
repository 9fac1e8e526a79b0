// The game's mouse manager: pointer position scaled to the display, kept
// while the pointer is off the display, and the button bytes of each frame.
#include "io/MouseMgr.h"

#include "Resolution.h"
#include "io/Pad.h"

CMouseMgr g_Mouse;

void CMouseMgr::Init()
{
    // Deleting the old device first lets Init be called again without a leak.
    delete m_izmouse;
    m_izmouse = new PxMouse();
    m_onscreen = false;
    m_position = m_position_prev = m_position_diff = PxVectorXYZ{};
    m_ready = m_izmouse != nullptr;
#if PX_DEBUG
    SetKeybdPad(0);
    SetKeybdPad(1);
#endif
}

void CMouseMgr::Exit()
{
    delete m_izmouse;
    m_izmouse = nullptr;
    m_ready = false;
    // No pointer and no button of this run stays for whoever reads next.
    m_onscreen = false;
    m_position = m_position_prev = m_position_diff = PxVectorXYZ{};
    m_buttonOn = m_buttonPress = m_buttonRelease = m_buttonRepeat = 0;
}

void CMouseMgr::Update()
{
    // This is saved before the new reading, so a frame with the pointer off the display leaves
    // both positions equal and shows no movement.
    m_position_prev = m_position;
    if (m_izmouse) {
        PxUint32 dispW = 0, dispH = 0, clientW = 0, clientH = 0;
        GetResolution(&dispW, &dispH);
        GetClientSize(&clientW, &clientH);
        PxVectorXYZ pos;
        m_izmouse->GetPosition(&pos);
        const PxVectorXYZ diff{PxFloat32(m_izmouse->GetDifferenceX()), PxFloat32(m_izmouse->GetDifferenceY()),
                               PxFloat32(m_izmouse->GetDifferenceZ())};
        // Client pixels become display pixels: 320 in a client 640 wide gives 640 on a display
        // 1280 wide. A client size of zero leaves the raw value rather than dividing by it.
        const PxFloat32 x = clientW > 0 ? pos.x * PxFloat32(dispW) / PxFloat32(clientW) : pos.x;
        const PxFloat32 y = clientH > 0 ? pos.y * PxFloat32(dispH) / PxFloat32(clientH) : pos.y;
        if (x >= 0.0f && x < PxFloat32(dispW) && y >= 0.0f && y < PxFloat32(dispH)) {
            m_onscreen = true;
            m_position = PxVectorXYZ{x, y, pos.z};
            // Unlike the position, the differences are stored as the device gives them, without
            // scaling.
            m_position_diff = diff;
        } else {
            m_onscreen = false;
        }
    }
    // The bytes are rebuilt from zero on each call, whether or not the pointer is on the display,
    // and stay zero without a device.
    m_buttonOn = m_buttonPress = m_buttonRelease = m_buttonRepeat = 0;
    if (!m_izmouse) return;
    for (int b = 0; b < 3; ++b) {
        // Button b owns bit b, so buttons 0 and 2 held together give 5.
        const PxUint8 bit = PxUint8(1u << b);
        if (m_izmouse->On(b)) m_buttonOn |= bit;
        if (m_izmouse->Press(b)) m_buttonPress |= bit;
        if (m_izmouse->Release(b)) m_buttonRelease |= bit;
        if (m_izmouse->Repeat(b)) m_buttonRepeat |= bit;
    }
}
