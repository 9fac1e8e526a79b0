// Pad server and its four ports. Port n reads the joystick device js<n>; the
// assign rows turn buttons and axes into read slots every frame, and each
// port decodes its slots into a key mask and 15 analog keys for the clients.
#pragma once
#include "PxBase.h"
#include "PxPadAssign.h"
#include "PxPressLatch.h"
#include "PxPadTypes.h"

class PxPad;

struct PxPadLinuxJoyStick {
    PxBool    error;        // the device is unusable (absent, too many axes)
    struct {
        PxUint32 time;
        PxSint16 value;
        PxUint8  type;
        PxUint8  number;
    } js;                   // the last event
    PxUint32  tmp_buttons;  // held buttons, as the frames see them
    PxPressLatch button_latch[32];   // each button's changes since the last step, shown one a step
    PxFloat32 tmp_axes[PX_JS_MAX_AXES];   // last value of each axis, -32767..32767
    PxSint32  fd;
    PxSint32  num_axes;
    PxSint32  num_buttons;
};

// Inner flag bits of a port.
enum : PxUint8 {
    PX_PAD_PORT_INITIALIZED = 0x80,
    PX_PAD_PORT_ACTIVE      = 0x40,
    PX_PAD_PORT_FIRST_FRAME = 0x20,
    PX_PAD_PORT_OFFLINE     = 0x04,
};

class PxPadPort {
public:
    PxPadPort();

    PxBool _process();   // one frame; 0 in an unknown state
    void _checkDigital();
    void _checkAnalog();

    // ---- what the clients read ----
    PxPadKey GetKey() const { return _px_on; }
    PxPadAnalogKey GetAnalog(PxSint32 akey) const;
    PxBool CheckSupport(PxPadKey keys) const { return (_px_support_key & keys) != 0; }
    PxBool CheckSupportAnalog(PxSint32 akey) const;
    PxPadSupportLevel GetSupportLevel() const { return _px_support_level; }
    PxBool IsActive() const { return (_px_inner_flag & PX_PAD_PORT_ACTIVE) != 0; }
    PxBool IsFirstFrame() const { return (_px_inner_flag & PX_PAD_PORT_FIRST_FRAME) != 0; }
    void ClearFirstFrame() { _px_inner_flag &= PxUint8(~PX_PAD_PORT_FIRST_FRAME); }

    PxUint8            _px_port_id;
    PxUint8            _px_slot_id;
    PxUint8            _px_inner_flag;
    PxUint8            _px_padmode_req;
    PxSint16           _px_mode;
    PxSint16           _px_retry;
    PxBool             _px_default_afterscan;
    PxPadKey           _px_on;
    PxPadAnalogKey     _px_analog[PX_PAD_AKEY_MAX];
    PxPadKey           _px_support_key;
    PxUint8            _px_support_akey[PX_PAD_AKEY_MAX];
    PxPadKey           _px_support_key_2;
    PxUint8            _px_support_akey_2[PX_PAD_AKEY_MAX];
    PxPadSupportLevel  _px_support_level;
    PxPadSupportLevel  _px_default_support_require_level;
    PxPadLinuxJoyStick jsdata;
    PxSint32           _px_read_data[PX_PAD_READ_SLOT_MAX];
};

class PxPadServer : public PxBase {
public:
    PxPadServer();
    ~PxPadServer() override;   // closes the devices

    PxBool _server();   // one frame
    void _applyAssign();
    void _openDevices();

    PxPadPort& GetPort(PxSint32 port) { return _px_port[port]; }

    PxPadPort         _px_port[PX_PAD_PORT_MAX];
    PxSint32          _px_num_port;
    PxUint32          _px_inner_flag;
    PxSint32          _px_mode;
    PxSint32          _px_retry;
    const char*       _px_asg_buf;      // the caller's assign text, not owned
    PxPadAssignTable* _px_asg_table;    // rows read from it, owned
    PxPad*            _px_pad_client;   // head of the client list
    PxBool            m_bDoConfigureInput;
};

PxBool PxPadServerInitLibrary();
PxBool PxPadServerFinishLibrary();
PxBool PxPadServerInit();
PxBool PxPadServerFinish();
PxPadServer* PxPadServerGetCurrent();
PxBool PxPadServerExecute();
PxBool PxPadServerAssignKey(const char* text);   // text must outlive the server's use
PxBool PxPadServerUnassignKey();
PxBool PxPadSetDefaultAfterScan(PxSint32 port, PxBool flag);
PxBool PxPadGetDefaultAfterScan(PxSint32 port);
PxPadSupportLevel PxPadGetDefaultSupportRequireLevel(PxSint32 port);
PxBool PxPadSetDefaultSupportRequireLevel(PxSint32 port, PxPadSupportLevel level);
void _PxPadSetWindowHandle(unsigned long handle);
void PxPadSetWindowHandle(unsigned long window);   // the application gives its window
unsigned long _PxPadGetWindowHandle();
void _PxPadSetDoConfigureInput();
PxBool _PxPadGetDoConfigureInput();
void _PxPadResetDoConfigureInput();
PxPadDevType _PxPadGetDeviceType(PxSint32 port);
