// The PC side of the simulated cabinet's input panel: the program's X window
// stands in for the screen the guns aim at. The mouse aims and fires player
// 1's gun, keys aim and fire player 2's and give the cabinet's buttons:
//
//   mouse                 player 1 gun: left trigger, right side button,
//                         middle held (or pointer off the window) aims off screen
//   arrow keys            player 2 gun aim (8 pixels a frame)
//   X / C / R             player 2 trigger / side button / aim off screen
//   1 / 2                 START 1 / START 2
//   5 / 6                 COIN 1 / COIN 2 (one coin a press)
//   F2 / F3               TEST / SERVICE (the base board's push switches)
//
// A gun position becomes the raw reading the default calibration maps back
// to that position; a gun aimed off screen reads 0, 0.
#pragma once
#include "HbbInputPanel.h"
#include "PxTypes.h"

// A gun calibration: raw readings of the left-top point, the centre and the
// right-bottom point, the outer points 32 pixels inside the screen edges.
struct HbbGunCalibration {
    PxUint16 pos[3][2];
};
extern const HbbGunCalibration kHbbDefaultGunCalibration[2];

// The raw reading of a gun aimed at pixel (x, y) of a width x height screen;
// outside the screen both are 0. False when off screen.
bool HbbGunRawFromPixel(const HbbGunCalibration& calibration, PxSint32 x, PxSint32 y, PxSint32 width,
                        PxSint32 height, PxUint16* rawX, PxUint16* rawY);

// What the PC gives in one frame.
struct HbbPanelPcInput {
    PxSint32 pointerX, pointerY;    // window pixels
    bool left, right, middle;       // mouse buttons held
    const PxUint8* keys;            // 256 cabinet key states, bit 7 held; null: none
    bool pointerKnown;              // an event has placed the pointer
};

class HbbPanelFeed {
public:
    static constexpr PxSint32 kKeyAimStep = 8;

    explicit HbbPanelFeed(HbbInputPanel& panel) : m_panel(panel) {}
    // Sets the panel from this frame's input on a width x height window.
    void Update(const HbbPanelPcInput& in, PxSint32 width, PxSint32 height);
    // Whether a player's gun has been used since the feed began: player 1's
    // pointer moved from where it was first placed or a mouse button
    // pressed, player 2's aim, trigger, side or off-screen key pressed.
    bool Used(int player) const { return player >= 0 && player < 2 && m_used[player]; }

private:
    HbbInputPanel& m_panel;
    bool m_used[2] = {};
    bool m_pointerPlaced = false;
    PxSint32 m_placedX = 0, m_placedY = 0;
    PxSint32 m_p2x = -1, m_p2y = -1;  // player 2's aim; centred on first use
    bool m_coinHeld[2] = {};
};

// Program side: feeds the installed cabinet's first node from the framework's
// mouse and keyboard servers (no keys while a debug tool has the keyboard,
// PxKeybdSetTaken); nothing without an installed cabinet.
void HbbPanelFeedFromServers(PxSint32 width, PxSint32 height);
// HbbPanelFeed::Used of the program side's feed; false before it runs.
bool HbbPanelFeedGunUsed(int player);
