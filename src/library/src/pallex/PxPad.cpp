// Pad clients: construction against the server's port, the per-frame update
// (keys, analog keys, keyboard map, virtual keys, edges, repeat) and the
// built-in tables.
#include "PxPad.h"

#include <cmath>
#include <cstring>
#include "PxError.h"
#include "PxKeybd.h"
#include "PxPadServer.h"

namespace {

// The shift must be of a 64-bit 1, since the tables use bits up to 47.
constexpr PxPadKey Bit(int n) { return 1ull << n; }

constexpr int kKeybdMapRowsMax = 256;

}  // namespace

// ---- built-in tables ------------------------------------------------------------

const PxPadAnalogConfig PxPad::_an_cfg_init[PX_PAD_AKEY_MAX] = {
    {0, 16, 2, 64, Bit(32), Bit(33)},
    {0, 16, 2, 64, Bit(35), Bit(34)},
    {0, 16, 2, 64, Bit(36), Bit(37)},
    {0, 16, 2, 64, Bit(39), Bit(38)},
    {0, 0, 2, 128, 0, 0}, {0, 0, 2, 128, 0, 0}, {0, 0, 2, 128, 0, 0}, {0, 0, 2, 128, 0, 0},
    {0, 0, 2, 128, 0, 0}, {0, 0, 2, 128, 0, 0}, {0, 0, 2, 128, 0, 0}, {0, 0, 2, 128, 0, 0},
    {0, 0, 2, 64, 0, 0},
    {0, 16, 2, 64, Bit(44), Bit(45)},
    {0, 16, 2, 64, Bit(47), Bit(46)},
};

// One row per analog key: a raw -128..127 becomes -1..1, while the key at index 12 has no negative
// side and maps 0..127 to 0..1.
const _pxPadRegularizeTable PxPad::_regularize_table[PX_PAD_AKEY_MAX] = {
    {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f},
    {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f},
    {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f},
    {0, 127, 0.0f, 1.0f},
    {-128, 127, -1.0f, 1.0f}, {-128, 127, -1.0f, 1.0f},
};

// Process sets a row's second mask when any key of its first is held: PX_PAD_UP, or bit 32, 36 or
// 44 alone, gives bit 28. Those three bits come from the analog keys of _an_cfg_init. The zero row
// ends the walk and must stay last.
const PxPadVirtualKeyConfig PxPad::_vk_cfg_init[] = {
    {PX_PAD_B | PX_PAD_X, Bit(24)},
    {PX_PAD_A | PX_PAD_Y, Bit(25)},
    {PX_PAD_L | Bit(40) | Bit(42), Bit(26)},
    {PX_PAD_R | Bit(41) | Bit(43), Bit(27)},
    {PX_PAD_UP | Bit(32) | Bit(36) | Bit(44), Bit(28)},
    {PX_PAD_DOWN | Bit(33) | Bit(37) | Bit(45), Bit(29)},
    {PX_PAD_LEFT | Bit(34) | Bit(38) | Bit(46), Bit(30)},
    {PX_PAD_RIGHT | Bit(35) | Bit(39) | Bit(47), Bit(31)},
    {0, 0},
};

// X key codes of a PC keyboard.
const PxPadKeybdMap PxPad::_kb_cfg_init[] = {
    {38, PxUint32(PX_PAD_A)},     {56, PxUint32(PX_PAD_B)},     {54, PxUint32(PX_PAD_C)},
    {53, PxUint32(PX_PAD_X)},     {29, PxUint32(PX_PAD_Y)},     {52, PxUint32(PX_PAD_Z)},
    {46, PxUint32(PX_PAD_L)},     {27, PxUint32(PX_PAD_R)},     {98, PxUint32(PX_PAD_UP)},
    {104, PxUint32(PX_PAD_DOWN)}, {100, PxUint32(PX_PAD_LEFT)}, {102, PxUint32(PX_PAD_RIGHT)},
    {36, PxUint32(PX_PAD_START)}, {22, PxUint32(PX_PAD_SELECT)}, {0, 0},
};

// ---- analog steps ------------------------------------------------------------------

PxPadKey _pxPadAnalogStatus::_threshold()
{
    // Values within minimum of the center snap to it, small changes are then held back, and the
    // held value is compared with the threshold to pick at most one direction mask.
    const PxSint32 d = _data - _cfg.center;
    if (-_cfg.minimum <= d && d <= _cfg.minimum) {
        _data = _cfg.center;
        _modify_data = _cfg.center;
    }
    const PxSint32 distance = _data > _modify_data ? _data - _modify_data : _modify_data - _data;
    // _modify_data follows only changes larger than quantify, which keeps a key from flickering
    // near the threshold. With center 0, quantify 2 and threshold 64, a held 65 stays 65 when the
    // data falls to 63, and key_forward stays on; at 62 the distance is 3, the held value becomes
    // 62 and the key goes off.
    if (distance > _cfg.quantify) _modify_data = _data;
    const PxSint32 m = _modify_data - _cfg.center;
    if (_modify_data > _cfg.center) return m >= _cfg.threshold ? _cfg.key_forward : 0;
    // The center itself also comes here, so a threshold of 0 would give key_backward at rest; keep
    // it positive.
    return m <= -_cfg.threshold ? _cfg.key_backward : 0;
}

PxFloat32 _calcRegularizeData(const _pxPadRegularizeTable& row, PxSint32 v)
{
    // Without this case the middle would not be 0: on a -128..127 row, 0 would map to -1 + 2 * 128
    // / 255, about 0.004. The ends are exact, -128 giving -1 and 127 giving 1.
    if (v == 0) return 0.0f;
    return row.fmin + (row.fmax - row.fmin) * PxFloat32(v - row.min) / PxFloat32(row.max - row.min);
}

// ---- construction -------------------------------------------------------------------

PxPad::PxPad(PxSint32 port)
    : _px_server(nullptr), _px_next(nullptr), _px_prev(nullptr), _px_port_id(port), _px_press_count(0.0f),
      _px_cycle_count(-1.0f), _px_frame_count(1.0f), _px_repeat_wait(26.0f), _px_repeat_cycle(4.0f),
      _px_afterscan(1), _px_mode_req(0), _px_enable(1), _px_force_enable(0), _px_on(0), _px_press(0),
      _px_release(0), _px_repeat(0), _px_keep_on(0), _px_an_stat{}, _px_an_initial{}, _px_an_moved{},
      _px_vk_cfg(_vk_cfg_init), _px_support_require_level(PX_PAD_SUPPORT_NORMAL), _px_keyboard(nullptr),
      _px_keyboardmap(nullptr)
{
    SetTag(PX_TAG('P', 'A', 'D', 'C'));
    for (int k = 0; k < PX_PAD_AKEY_MAX; ++k) {
        _px_an_stat[k]._cfg = _an_cfg_init[k];
        _px_an_stat[k]._data = _px_an_stat[k]._modify_data = _an_cfg_init[k].center;
    }
    if (port < 0 || port >= PX_PAD_PORT_MAX) {
        PxErrorPrint("Illegal port number.");
        SetError();
        return;
    }
    PxPadServer* server = PxPadServerGetCurrent();
    if (!server) {
        PxErrorPrint("Pad server does not exist.");
        SetError();
        return;
    }
    _px_server = server;
    _px_next = server->_px_pad_client;
    if (_px_next) _px_next->_px_prev = this;
    server->_px_pad_client = this;

    const PxPadPort& p = server->GetPort(port);
    _px_support_require_level = p._px_default_support_require_level;
    _px_afterscan = p._px_default_afterscan;
    // The values at construction serve as a reference: Process treats an analog key as centred
    // until it reports something else.
    for (int k = 0; k < PX_PAD_AKEY_MAX; ++k) _px_an_initial[k] = p.CheckSupportAnalog(k) ? p.GetAnalog(k) : 0;
    // Reads the port at once, so the queries have a current state right after construction.
    Process();
}

PxPad::~PxPad()
{
    if (_px_server) {
        if (_px_prev) _px_prev->_px_next = _px_next;
        else _px_server->_px_pad_client = _px_next;
        if (_px_next) _px_next->_px_prev = _px_prev;
        _px_server = nullptr;
    }
    ClearPadKeybdMap();
}

PxPadPort* PxPad::_port() const { return _px_server ? &_px_server->GetPort(_px_port_id) : nullptr; }

// ---- per frame -------------------------------------------------------------------------

PxPadKey PxPad::ReadKey()
{
    const PxPadPort* p = _port();
    return p ? p->GetKey() : 0;
}

PxPadAnalogKey PxPad::ReadAnalogKey(PxSint32 akey)
{
    const PxPadPort* p = _port();
    return p ? p->GetAnalog(akey) : 0;
}

PxBool PxPad::Process()
{
    PxPadPort* port = _port();
    if (CheckError() || !port) return 0;

    // The force flag overrides both the support level and the enable flag. When not reading, the
    // port's keys count as up, so held ones show as released.
    const PxBool reading =
        (port->GetSupportLevel() >= _px_support_require_level && _px_enable) || _px_force_enable;
    _px_keep_on = _px_on;
    _px_on = reading ? ReadKey() : 0;

    PxPadKey analogKeys = 0;
    for (PxSint32 k = 0; k < PX_PAD_AKEY_MAX; ++k) {
        _pxPadAnalogStatus& st = _px_an_stat[k];
        bool done = false;
        if (reading && port->CheckSupportAnalog(k)) {
            const PxPadAnalogKey v = ReadAnalogKey(k);
            // Once a value has differed from the reference the key stays live. With a reference of
            // 3, a steady 3 is taken as the center; after a 40, a 3 goes through _threshold like
            // any other value.
            if (_px_an_moved[k] || v != _px_an_initial[k]) {
                _px_an_moved[k] = 1;
                st._data = v;
                analogKeys |= st._threshold();
                done = true;
            }
        }
        if (!done) st._data = st._modify_data = st._cfg.center;
        st._regular_data = _calcRegularizeData(_regularize_table[k], st._data);
        st._regular_modify_data = _calcRegularizeData(_regularize_table[k], st._modify_data);
    }

    // A debug tool that has the keyboard keeps its keys from the pads.
    if (_px_keyboard && _px_keyboardmap && !(PxKeybdGetTaken() & PX_KEYBD_TAKEN_PADS)) {
        // This runs even when the port is not being read, so mapped keys work without it. Only a
        // row with both fields 0 ends the map early.
        for (int i = 0; i < kKeybdMapRowsMax; ++i) {
            const PxPadKeybdMap& row = _px_keyboardmap[i];
            if (row.keybdkey == 0 && row.padkey == 0) break;
            if (_px_keyboard->On(row.keybdkey)) _px_on |= row.padkey;
        }
    }

    // Virtual rows are tested against this snapshot and not against each other's results, so the
    // row order does not matter and one virtual key cannot set off another.
    const PxPadKey held = _px_on | analogKeys;
    PxPadKey virtualKeys = 0;
    if (_px_vk_cfg) {
        for (const PxPadVirtualKeyConfig* row = _px_vk_cfg; row->checkkey || row->setkey; ++row) {
            if (row->checkkey & held) virtualKeys |= row->setkey;
        }
    }
    _px_on = held | virtualKeys;

    // Keys already down on the port's first frame are taken as held before, so they give neither
    // press nor release.
    if (port->IsFirstFrame()) {
        port->ClearFirstFrame();
        _px_press = 0;
        _px_release = 0;
        _px_keep_on = _px_on;
    } else {
        _px_press = _px_on & ~_px_keep_on;
        _px_release = _px_keep_on & ~_px_on;
    }

    _px_repeat = 0;
    if (_px_press) {
        _px_repeat = _px_press;
        // A new press restarts the wait only when _px_afterscan is 0. Otherwise the count runs on:
        // if one key has been held for 20 frames, a second key joins its repeat timing.
        if (!_px_afterscan) {
            _px_press_count = 0.0f;
            _px_cycle_count = -1.0f;
        }
    } else if (!_px_on) {
        _px_press_count = 0.0f;
        _px_cycle_count = -1.0f;
    } else {
        _px_press_count += _px_frame_count;
        if (_px_press_count > _px_repeat_wait) {
            // At count 27 the cycle is 0.25, and its ceiling 1 differs from that of the starting
            // -1; 28 to 30 keep the ceiling at 1, and 31 gives 1.25, ceiling 2, so the held keys
            // repeat again.
            const PxFloat32 cycle = (_px_press_count - _px_repeat_wait) / _px_repeat_cycle;
            // Counted by the cycle's ceiling: the first repeat comes on the
            // frame the wait is exceeded, the next ones every cycle after it
            // (26/4: frames 27, 31, 35 ...).
            if (std::ceil(cycle) != std::ceil(_px_cycle_count)) _px_repeat = _px_on;
            _px_cycle_count = cycle;
        }
    }
    return 1;
}

// ---- settings and queries -----------------------------------------------------------

PxPadAnalogKey PxPad::GetAnalog(PxSint32 akey) const
{
    return akey >= 0 && akey < PX_PAD_AKEY_MAX ? _px_an_stat[akey]._data : 0;
}

const _pxPadAnalogStatus* PxPad::GetAnalogStatus(PxSint32 akey) const
{
    return akey >= 0 && akey < PX_PAD_AKEY_MAX ? &_px_an_stat[akey] : nullptr;
}

void PxPad::SetAnalogConfig(PxSint32 akey, const PxPadAnalogConfig* config)
{
    if (!PX_VERIFY(akey >= 0 && akey < PX_PAD_AKEY_MAX && config)) return;
    _px_an_stat[akey]._cfg = *config;
}

void PxPad::GetAnalogConfig(PxSint32 akey, PxPadAnalogConfig* config) const
{
    if (!PX_VERIFY(akey >= 0 && akey < PX_PAD_AKEY_MAX && config)) return;
    *config = _px_an_stat[akey]._cfg;
}

// The table is kept by pointer, so it must outlive its use and end with a zero row. Null turns the
// virtual keys off.
void PxPad::SetVirtualKeyConfig(const PxPadVirtualKeyConfig* table) { _px_vk_cfg = table; }

void PxPad::SetRepeat(PxSint32 wait, PxSint32 cycle)
{
    // A cycle of 0 divides to infinity in Process, so one repeat follows the wait and no more.
    _px_repeat_wait = PxFloat32(wait);
    _px_repeat_cycle = PxFloat32(cycle);
}

PxBool PxPad::SetMode(PxUint32 mode)
{
    // Bit 7 is set in each request, so even mode 0 is stored as nonzero.
    _px_mode_req = mode | 0x80u;
    return 1;
}

PxBool PxPad::GetActive() const
{
    const PxPadPort* p = _port();
    if (CheckError() || !p) return 0;
    return p->GetSupportLevel() >= _px_support_require_level && p->IsActive();
}

PxBool PxPad::CheckSupport(PxPadKey keys) const
{
    const PxPadPort* p = _port();
    return CheckError() || !p ? 0 : p->CheckSupport(keys);
}

PxBool PxPad::CheckSupportAnalog(PxSint32 akey) const
{
    const PxPadPort* p = _port();
    return CheckError() || !p ? 0 : p->CheckSupportAnalog(akey);
}

PxPadSupportLevel PxPad::GetSupportLevel() const
{
    const PxPadPort* p = _port();
    return CheckError() || !p ? PX_PAD_SUPPORT_NOTHING : p->GetSupportLevel();
}

// Null selects the built-in map. A caller's map is kept by pointer and must stay alive until it is
// cleared or replaced. Clearing first frees the earlier PxKeybd.
PxBool PxPad::SetPadKeybdMap(const PxPadKeybdMap* map)
{
    ClearPadKeybdMap();
    _px_keyboardmap = map ? map : _kb_cfg_init;
    _px_keyboard = new PxKeybd();
    return 1;
}

PxBool PxPad::ClearPadKeybdMap()
{
    delete _px_keyboard;
    _px_keyboard = nullptr;
    _px_keyboardmap = nullptr;
    return 1;
}
