// CMouseMgr: the mouse of each frame in display coordinates, with one bit a
// button (0x1 left, 0x2 right, 0x4 centre) for on, press, release and repeat.
#pragma once
#include "PxMouse.h"
#include "PxTypes.h"

class CMouseMgr {
public:
    constexpr CMouseMgr() = default;
    ~CMouseMgr() { Exit(); }

    void Init();     // creates the mouse client (and, in debug, installs the pads' keyboard maps)
    void Exit();
    void Update();   // once a frame, before anything reads input

    void GetPosition(PxVectorXYZ* v) const { *v = m_position; }
    void GetPositionD(PxVectorXYZ* v) const { *v = m_position_diff; }
    int GetPositionX() const { return int(m_position.x); }
    int GetPositionY() const { return int(m_position.y); }
    int GetPositionDX() const { return int(m_position_diff.x); }
    int GetPositionDY() const { return int(m_position_diff.y); }
    int GetPositionDZ() const { return int(m_position_diff.z); }
    PxUint8 On(int button) const { return m_buttonOn & _bit(button); }
    PxUint8 Press(int button) const { return m_buttonPress & _bit(button); }
    PxUint8 Release(int button) const { return m_buttonRelease & _bit(button); }
    PxUint8 Repeat(int button) const { return m_buttonRepeat & _bit(button); }
    bool IsReady() const { return m_ready; }
    bool IsOnScreen() const { return m_onscreen; }

private:
    static PxUint8 _bit(int button) { return button >= 0 && button < 3 ? PxUint8(1u << button) : 0; }

    PxMouse*    m_izmouse = nullptr;
    bool        m_ready = false;
    bool        m_onscreen = false;
    PxVectorXYZ m_position{};
    PxVectorXYZ m_position_prev{};
    PxVectorXYZ m_position_diff{};
    PxUint8     m_buttonOn = 0;
    PxUint8     m_buttonPress = 0;
    PxUint8     m_buttonRelease = 0;
    PxUint8     m_buttonRepeat = 0;
};

extern CMouseMgr g_Mouse;
