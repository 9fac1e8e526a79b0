// PxPad: a pad client reading one port of the pad server. Key masks held,
// pressed, released and repeating this frame; 15 analog keys with dead zone,
// hysteresis and direction keys; virtual keys; an optional keyboard map.
#pragma once
#include "PxBase.h"
#include "PxPadTypes.h"

class PxPadServer;
class PxKeybd;

struct _pxPadAnalogStatus {
    PxPadAnalogConfig _cfg;
    PxPadAnalogKey    _data;          // after the dead zone
    PxPadAnalogKey    _modify_data;   // after the hysteresis
    PxFloat32         _regular_data;
    PxFloat32         _regular_modify_data;

    // Dead zone, hysteresis; returns the direction key the value reports.
    PxPadKey _threshold();
};

struct _pxPadRegularizeTable {
    PxSint16  min, max;
    PxFloat32 fmin, fmax;
};

PxFloat32 _calcRegularizeData(const _pxPadRegularizeTable& row, PxSint32 v);

class PxPad : public PxBase {
public:
    explicit PxPad(PxSint32 port);
    ~PxPad() override;

    virtual PxBool Process();   // the server calls it once a frame
    virtual PxPadKey ReadKey();
    virtual PxPadAnalogKey ReadAnalogKey(PxSint32 akey);

    PxBool On(PxPadKey keys) const { return (_px_on & keys) != 0; }
    PxBool Press(PxPadKey keys) const { return (_px_press & keys) != 0; }
    PxBool Release(PxPadKey keys) const { return (_px_release & keys) != 0; }
    PxBool Repeat(PxPadKey keys) const { return (_px_repeat & keys) != 0; }
    PxPadKey GetOn() const { return _px_on; }
    PxPadAnalogKey GetAnalog(PxSint32 akey) const;
    const _pxPadAnalogStatus* GetAnalogStatus(PxSint32 akey) const;   // null out of range

    void SetAnalogConfig(PxSint32 akey, const PxPadAnalogConfig* config);
    void GetAnalogConfig(PxSint32 akey, PxPadAnalogConfig* config) const;
    void SetVirtualKeyConfig(const PxPadVirtualKeyConfig* table);   // not copied; null: none
    void SetRepeat(PxSint32 wait, PxSint32 cycle);
    PxBool SetMode(PxUint32 mode);
    PxBool GetActive() const;
    PxBool CheckSupport(PxPadKey keys) const;
    PxBool CheckSupportAnalog(PxSint32 akey) const;
    PxPadSupportLevel GetSupportLevel() const;
    PxBool SetPadKeybdMap(const PxPadKeybdMap* map);   // null: the built-in map; not copied
    PxBool ClearPadKeybdMap();
    void SetAfterScan(PxBool flag) { _px_afterscan = flag; }

    static const PxPadAnalogConfig _an_cfg_init[PX_PAD_AKEY_MAX];
    static const _pxPadRegularizeTable _regularize_table[PX_PAD_AKEY_MAX];
    static const PxPadVirtualKeyConfig _vk_cfg_init[];
    static const PxPadKeybdMap _kb_cfg_init[];

private:
    friend class PxPadServer;
    class PxPadPort* _port() const;

    PxPadServer*                  _px_server;
    PxPad*                        _px_next;
    PxPad*                        _px_prev;
    PxSint32                      _px_port_id;
    PxFloat32                     _px_press_count;
    PxFloat32                     _px_cycle_count;
    PxFloat32                     _px_frame_count;
    PxFloat32                     _px_repeat_wait;
    PxFloat32                     _px_repeat_cycle;
    PxBool                        _px_afterscan;
    PxUint32                      _px_mode_req;
    PxBool                        _px_enable;
    PxBool                        _px_force_enable;
    PxPadKey                      _px_on, _px_press, _px_release, _px_repeat, _px_keep_on;
    _pxPadAnalogStatus            _px_an_stat[PX_PAD_AKEY_MAX];
    PxPadAnalogKey                _px_an_initial[PX_PAD_AKEY_MAX];
    PxBool                        _px_an_moved[PX_PAD_AKEY_MAX];
    const PxPadVirtualKeyConfig*  _px_vk_cfg;
    PxPadSupportLevel             _px_support_require_level;
    PxKeybd*                      _px_keyboard;
    const PxPadKeybdMap*          _px_keyboardmap;
};
