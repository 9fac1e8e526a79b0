// Pad ports: activation, joystick event reading and decoding of the read
// slots into the key mask and the analog keys.
#include "PxPadServer.h"

#include <cmath>
#include <cstring>
#include "harw/PxJoystick.h"

namespace {

// Read slot of each digital key bit.
struct DigitalSlot {
    PxSint32 slot;
    PxUint32 bit;
};
// The slot numbers must match kKeyNames in PxPadAssign.cpp. Each slot is its bit number plus one:
// PX_PAD_L2 is slot 41 and bit 40.
constexpr DigitalSlot kDigitalSlots[] = {
    {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}, {10, 9},
    {11, 10}, {12, 11}, {13, 12}, {14, 13}, {41, 40}, {42, 41},
};

constexpr PxSint32 kHatSlot = 75;
constexpr PxFloat64 kPi = 3.14159265358979323846;

PxPadAnalogKey _akey(PxSint32 v) { return PxPadAnalogKey(v); }

}  // namespace

PxPadPort::PxPadPort()
    : _px_port_id(0), _px_slot_id(0), _px_inner_flag(0), _px_padmode_req(0), _px_mode(0), _px_retry(0),
      _px_default_afterscan(1), _px_on(0), _px_analog{}, _px_support_key(0), _px_support_akey{},
      _px_support_key_2(0), _px_support_akey_2{}, _px_support_level(PX_PAD_SUPPORT_NOTHING),
      _px_default_support_require_level(PX_PAD_SUPPORT_NORMAL), jsdata{}, _px_read_data{}
{
    jsdata.fd = -1;
    jsdata.error = 1;   // until the server opens the device
    // A zero here would decode as a hat pushed up (cosine 1), so this slot starts at -1 while the
    // others start at 0.
    _px_read_data[kHatSlot] = -1;
}

PxPadAnalogKey PxPadPort::GetAnalog(PxSint32 akey) const
{
    return akey >= 0 && akey < PX_PAD_AKEY_MAX ? _px_analog[akey] : 0;
}

PxBool PxPadPort::CheckSupportAnalog(PxSint32 akey) const
{
    return akey >= 0 && akey < PX_PAD_AKEY_MAX && _px_support_akey[akey] != 0;
}

// Runs the port's state machine. A new port is in mode 0 and falls through to 1001 in one call, so
// it is active and decodes its slots in its first frame; later calls enter at 1001.
PxBool PxPadPort::_process()
{
    switch (_px_mode) {
    case 1002:
        _px_mode = 1003;
        [[fallthrough]];
    case 0:
    case 1003:
        _px_mode = 0;
        _px_inner_flag &= PxUint8(~PX_PAD_PORT_ACTIVE);
        _px_on = 0;
        _px_support_key = 0;
        _px_support_key_2 = 0;
        std::memset(_px_support_akey, 0, sizeof _px_support_akey);
        std::memset(_px_support_akey_2, 0, sizeof _px_support_akey_2);
        _px_support_level = PX_PAD_SUPPORT_NOTHING;
        _px_padmode_req = 0;
        [[fallthrough]];
    case 500:
        // 0x3FFF covers bits 0 to 13, PX_PAD_UP to PX_PAD_SELECT; L2 and R2 sit apart at bits 40
        // and 41. The _2 fields are filled first, then copied to the ones clients read.
        _px_support_key_2 = 0x3FFFull | PX_PAD_L2 | PX_PAD_R2;
        std::memset(_px_support_akey_2, 1, sizeof _px_support_akey_2);
        _px_mode = 501;
        [[fallthrough]];
    case 501:
    case 1000:
        _px_mode = 1000;
        _px_inner_flag |= PX_PAD_PORT_ACTIVE | PX_PAD_PORT_FIRST_FRAME;
        _px_support_key = _px_support_key_2;
        std::memcpy(_px_support_akey, _px_support_akey_2, sizeof _px_support_akey);
        _px_support_level = PX_PAD_SUPPORT_NORMAL;
        _px_mode = 1001;
        [[fallthrough]];
    case 1001:
        if (_px_inner_flag & PX_PAD_PORT_ACTIVE) {
            // An unusable device skips only the reading; the decoding below still runs on the
            // slots as they stand.
            if (!jsdata.error) {
                PxJoystickEvent e;
                while (PxJoystickReadEvent(jsdata.fd, &e)) {
                    jsdata.js.time = e.time;
                    jsdata.js.value = e.value;
                    jsdata.js.type = e.type;
                    jsdata.js.number = e.number;
                    const PxUint8 type = PxUint8(e.type & ~PX_JS_EVENT_INIT);
                    if (type == PX_JS_EVENT_BUTTON) {
                        // A press and its release read in one step show in
                        // two; the device's initial state shows at once.
                        PxPressLatch& latch = jsdata.button_latch[e.number % 32u];
                        if (e.type & PX_JS_EVENT_INIT) latch.Show(e.value != 0);
                        else latch.Latch(e.value != 0);
                    } else if (type == PX_JS_EVENT_AXIS && e.number < PX_JS_MAX_AXES) {
                        jsdata.tmp_axes[e.number] = PxFloat32(e.value);
                    }
                }
                PxUint32 buttons = 0;
                // Every latch steps once a frame even without new events, since a change held back
                // from an earlier read must still come out.
                for (PxUint32 b = 0; b < 32; ++b) buttons |= jsdata.button_latch[b].Step() ? 1u << b : 0u;
                jsdata.tmp_buttons = buttons;
            }
            // Cleared before both decoders, because each of them only adds bits.
            _px_on = 0;
            _checkDigital();
            _checkAnalog();
        }
        return 1;
    default:
        // Mode -1 has no case of its own, so later calls land here again and keep returning 0.
        _px_mode = -1;
        return 0;
    }
}

void PxPadPort::_checkDigital()
{
    if (!(_px_inner_flag & PX_PAD_PORT_ACTIVE)) return;
    for (const DigitalSlot& d : kDigitalSlots) {
        if (_px_read_data[d.slot] != 0) _px_on |= 1ull << d.bit;
    }
}

void PxPadPort::_checkAnalog()
{
    const PxSint32* s = _px_read_data;
    // The vertical axes change sign so that up is positive: slot 65 at -100 gives analog key 0 the
    // value 100.
    _px_analog[0] = _akey(-s[65]);
    _px_analog[1] = _akey(s[66]);
    _px_analog[2] = _akey(-s[67]);
    _px_analog[3] = _akey(s[68]);
    for (int k = 4; k <= 8; ++k) _px_analog[k] = _akey(s[65 + k]);
    // Slot 73 feeds keys 8 and 9 and slot 74 feeds keys 10 and 11, each pair with opposite signs.
    _px_analog[9] = _akey(-s[73]);
    _px_analog[10] = _akey(s[74]);
    _px_analog[11] = _akey(-s[74]);
    if (s[kHatSlot] == -1) {
        _px_analog[12] = _px_analog[13] = _px_analog[14] = 0;
        return;
    }
    _px_analog[12] = _akey(s[kHatSlot]);
    // Hundredths of a degree to a 16-bit binary angle (65536 a turn).
    const PxUint16 angle = PxUint16(PxSint32(PxFloat64(s[kHatSlot]) / 100.0 * 65536.0 / 360.0));
    // A hat at 9000 is 90 degrees: angle 16384, sine 1, cosine 0. Key 14 then reads 127, key 13
    // reads 0 and only PX_PAD_RIGHT is set.
    const PxFloat64 radians = PxFloat64(angle) * 2.0 * kPi / 65536.0;
    // Snap the rounding left at the quarter turns, so a hat pushed right
    // does not also read as up.
    auto snap = [](PxFloat64 v) { return PxFloat32(std::fabs(v) < 1e-9 ? 0.0 : v); };
    const PxFloat32 sine = snap(std::sin(radians));
    const PxFloat32 cosine = snap(std::cos(radians));
    _px_analog[14] = _akey(PxSint32(sine * 127.0f));
    _px_analog[13] = _akey(PxSint32(cosine * 127.0f));
    // Sine and cosine are tested separately, so a diagonal sets two keys: 4500 gives right and up.
    if (sine > 0) _px_on |= PX_PAD_RIGHT;
    if (sine < 0) _px_on |= PX_PAD_LEFT;
    if (cosine > 0) _px_on |= PX_PAD_UP;
    if (cosine < 0) _px_on |= PX_PAD_DOWN;
}
