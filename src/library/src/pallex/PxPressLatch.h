// The state of one key or button as the frames see it. Events arrive in
// bursts between two frame steps; the latch keeps the changes they make, in
// order, and each step shows the next one. A press and its release that both
// come between two steps thus show as down for one frame and up the next,
// instead of cancelling out. A held key changes nothing: it shows from the
// step after its press, as before.
#pragma once
#include "PxTypes.h"

class PxPressLatch {
public:
    // Changes kept beyond the shown state; more drop the oldest press and
    // release together, so that a flood of events cannot lag the frames.
    static constexpr PxUint8 kMaxPending = 16;

    // An event's new level. A change is queued behind the ones pending.
    void Latch(bool down)
    {
        if (down == Latest()) return;
        Queue();
        m_followed = false;
    }
    // The level of a wheel notch's press or release, which come at once: a
    // release that meets its own press still pending takes it back, so that
    // a notch makes no click. Apart, they act as Latch.
    void Follow(bool down)
    {
        if (down == Latest()) return;
        if (!down && m_followed) {
            --m_pending;
            m_followed = false;
            return;
        }
        Queue();
        m_followed = down;
    }
    // One frame step: the oldest pending change shows. The shown state.
    bool Step()
    {
        if (m_pending) {
            m_shown = !m_shown;
            if (--m_pending == 0) m_followed = false;
        }
        return m_shown;
    }
    bool Shown() const { return m_shown; }
    // The level of the latest event.
    bool Latest() const { return (m_pending & 1) ? !m_shown : m_shown; }
    PxUint8 Pending() const { return m_pending; }
    // Shows the level at once; pending changes are dropped.
    void Show(bool down)
    {
        m_shown = down;
        m_pending = 0;
        m_followed = false;
    }

private:
    void Queue()
    {
        if (m_pending == kMaxPending) m_pending -= 2;
        ++m_pending;
    }

    bool    m_shown = false;
    bool    m_followed = false;   // the last pending change is a wheel press
    PxUint8 m_pending = 0;        // changes after m_shown; they alternate
};
