// Pad server: device opening, the per-frame step (assign rows, ports,
// clients) and the C interface over the one server.
#include "PxPadServer.h"

#include <cstring>
#include "PxError.h"
#include "PxPad.h"
#include "harw/PxJoystick.h"

namespace {

// ---- module state: cleared by PxPadServerInitLibrary ----
PxPadServer*  s_server;
// Kept apart from the server, so it can be set before PxPadServerInit and survives
// PxPadServerFinish.
unsigned long s_window;

constexpr PxUint32 kServerInitialized = 0x80000000u;

bool _validPort(PxSint32 port) { return port >= 0 && port < PX_PAD_PORT_MAX; }

}  // namespace

PxPadServer::PxPadServer()
    : _px_num_port(PX_PAD_PORT_MAX), _px_inner_flag(kServerInitialized), _px_mode(0), _px_retry(0),
      _px_asg_buf(nullptr), _px_asg_table(nullptr), _px_pad_client(nullptr), m_bDoConfigureInput(0)
{
    SetTag(PX_TAG('P', 'A', 'D', 'S'));
    for (PxSint32 n = 0; n < PX_PAD_PORT_MAX; ++n) _px_port[n]._px_port_id = PxUint8(n);
}

PxPadServer::~PxPadServer()
{
    // Pads that outlive the server forget it: they read no port afterwards.
    for (PxPad* c = _px_pad_client; c;) {
        // Read before the links are cleared, or the walk would stop at the first pad.
        PxPad* next = c->_px_next;
        c->_px_server = nullptr;
        c->_px_next = c->_px_prev = nullptr;
        c = next;
    }
    _px_pad_client = nullptr;
    for (PxPadPort& port : _px_port) {
        PxJoystickClose(port.jsdata.fd);
        port.jsdata.fd = -1;
    }
    delete _px_asg_table;
    _px_inner_flag &= ~kServerInitialized;
}

// Resets each port's joystick state, then opens its device. The old fd is overwritten without a
// close, so no device may be open on entry. A failed open marks only its own port, and the loop
// goes on to the next.
void PxPadServer::_openDevices()
{
    for (PxPadPort& port : _px_port) {
        PxPadLinuxJoyStick& js = port.jsdata;
        js.num_axes = 2;
        js.num_buttons = 32;
        std::memset(js.tmp_axes, 0, sizeof js.tmp_axes);
        js.tmp_buttons = 0;
        for (PxPressLatch& latch : js.button_latch) latch.Show(false);
        js.fd = PxJoystickOpen(port._px_port_id, &js.num_axes, &js.num_buttons);
        js.error = js.fd < 0;
        // tmp_axes has room for 16 axes. A device with more is marked unusable, but its fd stays
        // open until the destructor closes it.
        if (!js.error && js.num_axes > PX_JS_MAX_AXES) {
            PxErrorPrint("pad init error(num_axes(%d) > PX_JS_MAX_AXES(%d))", int(js.num_axes), int(PX_JS_MAX_AXES));
            js.error = 1;
        }
    }
}

void PxPadServer::_applyAssign()
{
    // Rows run in file order, so the last row for a slot decides its value. Port and slot index
    // the arrays unchecked: the reader must keep them within 0..3 and 0..75.
    for (const PxPadAssignRow& row : _px_asg_table->rows) {
        PxPadPort& port = _px_port[row.port];
        port._px_read_data[row.slot] = PxPadAssignEvaluate(row, port.jsdata.tmp_buttons, port.jsdata.tmp_axes);
    }
    if (_px_asg_table->error >= 0) {
        PxErrorPrint("PxPadServer: assign file syntax-error[%d]", int(_px_asg_table->error));
    }
}

// Runs one frame. The first call falls through from mode 0, opens the devices and goes on to a
// full frame. Ports come before clients, so clients see this frame's masks; a button event a port
// reads in frame 1 can reach the rows, and so the mask, in frame 2 at the earliest.
PxBool PxPadServer::_server()
{
    switch (_px_mode) {
    case 0:
    case 500:
        _px_mode = 300;
        _px_retry = 16;
        _px_mode = 301;
        [[fallthrough]];
    case 301:
    case 501:
        _openDevices();
        _px_mode = 1000;
        [[fallthrough]];
    case 1000: {
        // The rows read the joystick state the ports stored last frame.
        if (_px_asg_table) _applyAssign();
        PxBool ok = 1;
        PxBool portsOk = 1;
        // The &= still calls the remaining ports after one fails, and the clients run even then;
        // the failure shows in the log and the return value.
        for (PxPadPort& port : _px_port) portsOk &= port._process();
        if (!portsOk) {
            PxErrorPrint("pad port processing error.");
            ok = 0;
        }
        PxBool clientsOk = 1;
        // The link is read after Process returns, so a pad must not be destroyed during its own
        // Process.
        for (PxPad* pad = _px_pad_client; pad; pad = pad->_px_next) clientsOk &= pad->Process();
        if (!clientsOk) {
            PxErrorPrint("pad client processing error.");
            ok = 0;
        }
        return ok;
    }
    default:
        _px_mode = -1;
        return 1;
    }
}

// ---- C interface --------------------------------------------------------------

PxBool PxPadServerInitLibrary()
{
    // Drops the pointer without deleting, so call this before PxPadServerInit and not while a
    // server exists.
    s_server = nullptr;
    return 1;
}

PxBool PxPadServerFinishLibrary() { return 1; }

PxBool PxPadServerInit()
{
    if (s_server) {
        PxErrorPrint("pad server already exists.");
        return 0;
    }
    s_server = new PxPadServer();
    return 1;
}

PxBool PxPadServerFinish()
{
    if (!s_server) {
        PxErrorPrint("pad server does not exist.");
        return 0;
    }
    delete s_server;
    s_server = nullptr;
    return 1;
}

PxPadServer* PxPadServerGetCurrent() { return s_server; }

PxBool PxPadServerExecute()
{
    if (!s_server) {
        PxErrorPrint("pad server does not exist.");
        return 0;
    }
    return s_server->_server();
}

PxBool PxPadServerAssignKey(const char* text)
{
    if (!s_server) {
        PxErrorPrint("pad server does not exist.");
        return 0;
    }
    s_server->_px_asg_buf = text;
    delete s_server->_px_asg_table;
    // The table stays null when no reader is installed or the text does not parse, and _server
    // then skips the rows. The call returns 1 even so: the result tells only that a server exists.
    s_server->_px_asg_table = nullptr;
    if (PxPadAssignReadFunc reader = PxPadServerGetAssignReader()) {
        s_server->_px_asg_table = reader(text);
    } else {
        PxErrorPrint("pad assign reader is not installed.");
    }
    return 1;
}

PxBool PxPadServerUnassignKey()
{
    // Having no server counts as success here, as there is nothing to drop.
    if (!s_server) return 1;
    s_server->_px_asg_buf = nullptr;
    delete s_server->_px_asg_table;
    s_server->_px_asg_table = nullptr;
    return 1;
}

PxBool PxPadSetDefaultAfterScan(PxSint32 port, PxBool flag)
{
    if (!s_server || !_validPort(port)) return 0;
    s_server->_px_port[port]._px_default_afterscan = flag;
    return 1;
}

PxBool PxPadGetDefaultAfterScan(PxSint32 port)
{
    // 0 stands for a missing server or a bad port as well as for a cleared flag.
    if (!s_server || !_validPort(port)) return 0;
    return s_server->_px_port[port]._px_default_afterscan;
}

PxPadSupportLevel PxPadGetDefaultSupportRequireLevel(PxSint32 port)
{
    if (!s_server || !_validPort(port)) return PX_PAD_SUPPORT_NOTHING;
    return s_server->_px_port[port]._px_default_support_require_level;
}

PxBool PxPadSetDefaultSupportRequireLevel(PxSint32, PxPadSupportLevel)
{
    PxLogPrint("PxPadSetDefaultSupportRequireLevel() is not supported.");
    return 1;
}

void _PxPadSetWindowHandle(unsigned long handle) { s_window = handle; }
void PxPadSetWindowHandle(unsigned long window) { _PxPadSetWindowHandle(window); }
unsigned long _PxPadGetWindowHandle() { return s_window; }

void _PxPadSetDoConfigureInput()
{
    if (!s_server) {
        PxErrorPrint("pad server does not exist.");
        return;
    }
    s_server->m_bDoConfigureInput = 1;
}

PxBool _PxPadGetDoConfigureInput()
{
    if (!s_server) {
        PxErrorPrint("pad server does not exist.");
        return 0;
    }
    // Reading does not clear the request; _PxPadResetDoConfigureInput does.
    return s_server->m_bDoConfigureInput;
}

void _PxPadResetDoConfigureInput()
{
    if (!s_server) {
        PxErrorPrint("pad server does not exist.");
        return;
    }
    s_server->m_bDoConfigureInput = 0;
}

PxPadDevType _PxPadGetDeviceType(PxSint32) { return PX_PAD_DEVTYPE_UNKNOWN; }
