// Mouse server and clients.
#include "PxMouse.h"
#include "PxError.h"

#include <X11/Xlib.h>
#include <cstring>

namespace {

// ---- module state: cleared by InitLibrary and Finish ----
PxMouseServer* s_server;
// Set by PxMouseServerInitLibrary and kept across PxMouseServerFinish, so a server created again
// gets the same window handle.
unsigned long  s_window;

}  // namespace

// ---- [server] ---------------------------------------------------------------

PxMouseServer::PxMouseServer(unsigned long window) : _px_mouse_client(nullptr), _px_mode(0), _hwnd(window)
{
    SetTag(PX_TAG('M', 'U', 'S', 'S'));
    std::memset(&_State, 0, sizeof _State);
}

PxMouseServer::~PxMouseServer()
{
    // Clients that outlive the server forget it and its state.
    for (PxMouse* c = _px_mouse_client; c;) {
        // Fetched first, because the link is cleared below. A null _px_server keeps the client's
        // destructor off the freed server; a null pState makes its Process fail and its
        // differences read 0.
        PxMouse* next = c->_px_next;
        c->_px_server = nullptr;
        c->pState = nullptr;
        c->_px_next = c->_px_prev = nullptr;
        c = next;
    }
    _px_mouse_client = nullptr;
}

// Only records: positions go to the tmp fields and button changes to the latches. Clients see
// nothing of them until Execute moves them into the state.
void PxMouseServer::Update(const XEvent* event)
{
    switch (event->type) {
    case ButtonPress:
    case ButtonRelease: {
        // 2 is the centre button, 3 the right; every other number (wheel too) the left.
        const unsigned b = event->xbutton.button;
        const int entry = b == 2 ? PX_MOUSE_BUTTON_CENTER : b == 3 ? PX_MOUSE_BUTTON_RIGHT : PX_MOUSE_BUTTON_LEFT;
        // A wheel notch comes as a press and a release at once: it follows
        // the level only, so that scrolling makes no clicks.
        const bool wheel = b >= 4 && b <= 7;
        if (wheel) _aButtonLatch[entry].Follow(event->type == ButtonPress);
        else _aButtonLatch[entry].Latch(event->type == ButtonPress);
        break;
    }
    case MotionNotify:
        _State.tmp_x = event->xmotion.x;
        _State.tmp_y = event->xmotion.y;
        _State.tmp_z = 0;
        _px_pointer_known = 1;
        break;
    case EnterNotify:
    case LeaveNotify:
        // A window that does not hold the pointer gets no motion once it has
        // left: the crossing's place (outside after a leave) is the last one.
        _State.tmp_x = event->xcrossing.x;
        _State.tmp_y = event->xcrossing.y;
        _State.tmp_z = 0;
        _px_pointer_known = 1;
        break;
    default:
        break;
    }
}

void PxMouseServer::Execute()
{
    // The first call only sets the mode; the clients are not processed, and what events have
    // stored waits for the second call.
    if (_px_mode == 0) {
        _px_mode = 1;
        return;
    }
    // Movement is taken before the position is overwritten. With x at 100 and tmp_x at 130, lX
    // becomes 30 and x 130; a next step without motion gives lX 0.
    _State.lX = _State.tmp_x - _State.x;
    _State.lY = _State.tmp_y - _State.y;
    _State.lZ = _State.tmp_z - _State.z;
    _State.x = _State.tmp_x;
    _State.y = _State.tmp_y;
    _State.z = _State.tmp_z;
    for (int b = 0; b < 3; ++b) {
        // With nothing pending the byte stays as it was, so a held button keeps reading as down.
        // Otherwise only bit 7 changes.
        if (_aButtonLatch[b].Pending())
            _State.rgbButtons[b] = PxUint8((_State.rgbButtons[b] & 0x7F) | (_aButtonLatch[b].Step() ? 0x80 : 0));
    }
    // Last, so that each client copies a state whose position, movement and buttons belong to the
    // same step.
    for (PxMouse* c = _px_mouse_client; c; c = c->_px_next) c->Process();
}

PxBool PxMouseServerInitLibrary(unsigned long window)
{
    s_server = nullptr;
    s_window = window;
    return window != 0;
}

PxBool PxMouseServerFinishLibrary() { return PX_TRUE; }

PxBool PxMouseServerInit()
{
    if (s_server) {
        PxErrorPrint("mouse server already exists.");
        return PX_FALSE;
    }
    s_server = new PxMouseServer(s_window);
    return PX_TRUE;
}

// Clients may outlive the server, whose destructor detaches them, but they do not attach to a
// server created later.
PxBool PxMouseServerFinish()
{
    if (!s_server) {
        PxErrorPrint("mouse server does not exist.");
        return PX_FALSE;
    }
    delete s_server;
    s_server = nullptr;
    return PX_TRUE;
}

PxMouseServer* PxMouseServerGetCurrent() { return s_server; }

PxBool PxMouseServerExecute()
{
    if (!s_server) {
        PxErrorPrint("mouse server does not exist.");
        return PX_FALSE;
    }
    s_server->Execute();
    return PX_TRUE;
}

PxBool PxMouseServerUpdate(const XEvent* event)
{
    if (!s_server) {
        PxErrorPrint("mouse server does not exist.");
        return PX_FALSE;
    }
    if (event) s_server->Update(event);
    return PX_FALSE;
}

// ---- [client] ---------------------------------------------------------------

PxMouse::PxMouse()
    : _px_next(nullptr), _px_prev(nullptr), _hwnd(0), pState(nullptr), nFrameWidth(640), nFrameHeight(480),
      _px_server(s_server), Button{}, _repeat_wait(0), _cycle_count(1), pos_x(0), pos_y(0), pos_z(0)
{
    SetTag(PX_TAG('M', 'U', 'S', 'C'));
    // A client binds to the server that exists now. Without one it stays in the error state,
    // unlinked and with a null pState.
    if (!_px_server) {
        PxErrorPrint("Mouse server does not exist.");
        SetError();
        return;
    }
    _hwnd = _px_server->GetWindowHandle();
    pState = _px_server->GetState();
    _px_next = _px_server->_px_mouse_client;
    if (_px_next) _px_next->_px_prev = this;
    _px_server->_px_mouse_client = this;
}

PxMouse::~PxMouse()
{
    if (!_px_server) return;
    if (_px_prev) _px_prev->_px_next = _px_next;
    else if (_px_server->_px_mouse_client == this) _px_server->_px_mouse_client = _px_next;
    if (_px_next) _px_next->_px_prev = _px_prev;
}

// Runs once per server step, from Execute. A second call in the same step would copy On[0] into
// On[1] and so lose the Press and Release edges.
PxBool PxMouse::Process()
{
    if (!pState) return PX_FALSE;
    pos_x = pState->x;
    pos_y = pState->y;
    pos_z = 0;
    for (int b = 0; b < 3; ++b) {
        Button[b].On[1] = Button[b].On[0];
        Button[b].On[0] = (pState->rgbButtons[b] & 0x80) ? 1 : 0;
        Button[b].nCount = Button[b].On[0] ? Button[b].nCount + 1 : 0;
    }
    return PX_TRUE;
}

static bool ValidButton(PxSint32 b) { return b >= 0 && b < 3; }

PxBool PxMouse::On(PxSint32 b) const { return ValidButton(b) ? Button[b].On[0] : 0; }
PxBool PxMouse::Press(PxSint32 b) const { return ValidButton(b) && Button[b].On[0] && !Button[b].On[1]; }
PxBool PxMouse::Release(PxSint32 b) const { return ValidButton(b) && !Button[b].On[0] && Button[b].On[1]; }

PxBool PxMouse::Repeat(PxSint32 b) const
{
    if (!ValidButton(b)) return 0;
    const PxSint32 n = Button[b].nCount;
    // With a wait of 20 and a cycle of 5, count 20 is not past the wait, so repeats come at 25,
    // 30, 35: multiples counted from the press. The defaults 0 and 1 answer true on each held
    // frame.
    return (n > _repeat_wait && n % _cycle_count == 0) ? 1 : 0;
}

void PxMouse::SetRepeat(PxSint32 wait, PxSint32 cycle)
{
    _repeat_wait = wait;
    // Repeat divides by this, so it must never be 0.
    _cycle_count = cycle <= 0 ? 1 : cycle;
}

void PxMouse::GetRepeat(PxSint32* wait, PxSint32* cycle) const
{
    if (wait) *wait = _repeat_wait;
    if (cycle) *cycle = _cycle_count;
}

// Changes only this client's copy; the next successful Process overwrites it from the server's
// state.
void PxMouse::SetPosition(PxSint32 x, PxSint32 y, PxSint32 z)
{
    pos_x = x;
    pos_y = y;
    pos_z = z;
}

void PxMouse::GetPosition(PxVectorXYZ* v) const
{
    v->x = PxFloat32(pos_x);
    v->y = PxFloat32(pos_y);
    v->z = PxFloat32(pos_z);
}

// Read from the server's state, so SetPosition does not affect the differences; 0 for a client
// without a server.
PxSint32 PxMouse::GetDifferenceX() const { return pState ? pState->lX : 0; }
PxSint32 PxMouse::GetDifferenceY() const { return pState ? pState->lY : 0; }
PxSint32 PxMouse::GetDifferenceZ() const { return pState ? pState->lZ : 0; }
