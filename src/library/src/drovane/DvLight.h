// The render engine's lights: DvLight, a light resource (a container) owning
// one light handle with parallel, point, pseudo-point, spot and ambient
// set-ups; DvLightPack, the light set a render environment gives each draw
// entry (ambient, emission and up to eight lights with their context slots),
// loaded into the render context before the entry draws; and the light
// system's open and close.
#pragma once
#include "DvContainer.h"
#include "ZtContext.h"
#include "harw/DvQnBinChunk.h"

class DvLightMotion;

enum DvLightType : PxSint32 {
    DV_LIGHT_TYPE_AMBIENT           = 0,
    DV_LIGHT_TYPE_EMISSION          = 1,
    DV_LIGHT_TYPE_PARALLEL          = 2,
    DV_LIGHT_TYPE_PARALLEL_SPECULAR = 3,
    DV_LIGHT_TYPE_POINT             = 4,
    DV_LIGHT_TYPE_POINT_SPECULAR    = 5,
    DV_LIGHT_TYPE_PSEUDO_POINT      = 6,
    DV_LIGHT_TYPE_TARGET_SPOT       = 7,
};

class DvLight : public DvContainer {
public:
    // Ready with TTL 0 unless the container could not be made: type parallel,
    // kind 0, position (0, 0, -1), white diffuse and specular, range 10..20,
    // intensity 1.
    DvLight();
    // Lights are not read from images: the image (size bytes; a library
    // "QHIF" file is copied up to its end chunk) is kept, the light is
    // reported as not implemented (error level), then ready as the default
    // light.
    DvLight(void* image, PxUint32 size, DvLightType type);
    ~DvLight() override;   // zeroes the handle when ready

    void PreMoveChunk(void*, const void*) override {}   // no pointer into the image
    void PostMoveChunk(const void*, void*) override {}

    // Each set-up replaces the whole record, intensity 1, and sets the
    // engine type; lights without specular get specular 0.
    void SetLightParallel(const PxVector* direction, const DvColorReal* colour);
    void SetLightParallelSpecular(const PxVector* direction, const DvColorReal* colour, const DvColorReal* specular);
    void SetLightAmbient(const DvColorReal* colour);
    void SetLightPoint(const PxVector* point, const DvColorReal* colour, PxFloat32 rnear, PxFloat32 rfar);
    void SetLightPseudoPoint(const PxVector* point, const DvColorReal* colour, PxFloat32 rnear, PxFloat32 rfar);
    void SetLightPointSpecular(const PxVector* point, const DvColorReal* colour, const DvColorReal* specular,
                               PxFloat32 rnear, PxFloat32 rfar);
    void SetLightTargetSpot(const PxVector* point, const PxVector* target, const DvColorReal* colour,
                            PxFloat32 rnear, PxFloat32 rfar, PxAngle inner, PxAngle outer);

    void SetColor(const DvColorReal* c);   // unclamped
    void GetColor(DvColorReal* c) const;
    void SetColorRGBA(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 a);   // each channel clamped to 0..1
    void SetSpecular(const DvColorReal* c);
    void GetSpecular(DvColorReal* c) const;
    void SetSpecularRGBA(PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 a);

    // Direction (stored reversed), position and target; getters write x, y, z only.
    void SetVector(const PxVector* v);
    void GetVector(PxVector* v) const;
    void SetPoint(const PxVector* p);
    void GetPoint(PxVector* p) const;
    void SetTarget(const PxVector* t);
    void GetTarget(PxVector* t) const;

    // A negative range counts as 0.
    void      SetRange(PxFloat32 rnear, PxFloat32 rfar);
    void      SetRangeNear(PxFloat32 rnear);
    void      SetRangeFar(PxFloat32 rfar);
    void      GetRange(PxFloat32* rnear, PxFloat32* rfar) const;
    PxFloat32 GetRangeNear() const;
    PxFloat32 GetRangeFar() const;

    void      SetInnerAngle(PxAngle a) { ZtlSetLightInnerAngle(&_dv_handle, a); }
    PxAngle   GetInnerAngle() const { return ZtlGetLightInnerAngle(&_dv_handle); }
    void      SetOuterAngle(PxAngle a) { ZtlSetLightOuterAngle(&_dv_handle, a); }
    PxAngle   GetOuterAngle() const { return ZtlGetLightOuterAngle(&_dv_handle); }
    void      SetIntensity(PxFloat32 i) { ZtlSetLightIntensity(&_dv_handle, i); }
    PxFloat32 GetIntensity() const { return ZtlGetLightIntensity(&_dv_handle); }

    // The engine type only; the kind in the handle is not touched.
    void        SetLightType(DvLightType type) { _dv_light_type = type; }
    DvLightType GetLightType() const { return _dv_light_type; }
    DvLightType _getLightType() const { return _dv_light_type; }
    ZtLightHandle*       _getHandle() { return &_dv_handle; }
    const ZtLightHandle* _getHandle() const { return &_dv_handle; }

    // Switches the context slot on and loads the record into it.
    void _setup(ZtLightSlot slot) const;

    // The motion's light at its current frame: parallel, point, target spot,
    // target directional and rotation directional lights replace this light
    // (intensity from the motion); other kinds change nothing. 0 when this
    // light or the motion is not ready (or the motion is null), and when the
    // motion's light holds a NaN or an infinity (this light is then kept as
    // it was); else 1.
    PxBool ExecMotion(DvLightMotion* motion);

private:
    void _initialize();
    bool _execQnMotion(const DvQnLightMotion* motion, PxFloat32 frame);
    bool _setQnLight(const QNS_LIGHTPTR* light);
    void _replace(const ZtLight& record, DvLightType type);

    ZtLightHandle _dv_handle;
    PxBool        _dv_handle_enable;   // declared; nothing reads or writes it
    DvLightType   _dv_light_type;
};

// Plain record, copied by value by the render environment; it does not own
// its lights (the game keeps them alive while entries that use them queue).
struct DvLightPack {
    PxUint32    _dv_light_switch;    // bit 0 ambient, bit 1 emission, bits 2-9 lights 0-7
    DvLight*    _dv_ambient;
    DvLight*    _dv_emission;        // stored; never loaded
    DvLight*    _dv_light[8];
    ZtLightSlot _dv_slot[8];         // context slot (3-10) of each light

    void _setLightAmbient(DvLight* light) { _dv_ambient = light; }
    void _setLightEmission(DvLight* light) { _dv_emission = light; }
    // id outside 0..7: reported (error level), nothing changes. A light gets
    // the kind of its engine type (specular dropped where the type has none).
    void _setLight(PxSint32 id, DvLight* light);
    // Lights of engine types 2..7, in id order, take slots 3, 4, ...; absent,
    // ambient and emission lights keep their old slot.
    void _updateLightSlot();
    // Every slot off, the light matrix, then the ambient light and the lights
    // whose switch bits are set in mask AND the pack's switch.
    void _setup(const PxMatrix* lightMatrix, PxUint32 mask) const;
    // The same switching without reloading the records.
    void _setupLightMask(PxUint32 mask) const;
};
static_assert(std::is_trivial_v<DvLightPack>);

// An animated light of a light file image ("QHLI" light, "QHML" motion),
// with its own current frame.
class DvLightMotion : public DvContainer {
public:
    // Ready with TTL 0 unless the container could not be made.
    DvLightMotion(void* image, PxUint32 size);
    ~DvLightMotion() override;   // deletes the wrapper when ready

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void*, void*) override {}

    void      SetFrame(PxFloat32 frame) { _dv_frame = frame; }
    PxFloat32 GetFrame() const { return _dv_frame; }
    void      AddFrame(PxFloat32 frame) { _dv_frame += frame; }
    // Start and end frame of the motion; 0 when not ready.
    PxFloat32 GetMinMotionFrame() const;
    PxFloat32 GetMaxMotionFrame() const;
    DvQnLightMotion* GetMotion() const { return _dv_handle; }
    DvQnLightMotion* _getHandle() const { return _dv_handle; }

private:
    DvQnLightMotion* _dv_handle;
    PxFloat32        _dv_frame;
};

// The light system: every slot switched off at open.
PxBool _dvLightSystemOpenLibrary();
PxBool _dvLightSystemCloseLibrary();
