// Renderable base (spangle): world matrix, material and general colours,
// blend type, sort group, draw-action bits and a flag word, with a fixed set
// of virtual operations through which the effect engine, the sort manager and
// the game drive any renderable. QmkSpangleObject is the base of model
// renderables (motion frames, motion link, UV offset, texture surface).
#pragma once
#include "QmValueTypes.h"
#include "QmkBase.h"

class QmkCamera;
class QmkEssenceBase;

typedef QmUint32 QmkBlendType;       // 3 alpha blend, 4 add, 5 subtract (the drawers' meaning)
typedef uint8_t  QmkDrawActionType;  // bits read by the sort manager's draw passes

// Flag bits of the flag word; the base stores them, their readers give the meaning.
enum : QmUint32 {
    QMK_SPANGLE_FLAG_MATERIAL_COLOR = 0x02,       // use the material colour
    QMK_SPANGLE_FLAG_ALPHA_MASK     = 0x04,       // no alpha writes
    QMK_SPANGLE_FLAG_TRANSLUCENT    = 0x08,
    QMK_SPANGLE_FLAG_NO_DEPTH_WRITE = 0x10,
    QMK_SPANGLE_FLAG_BLEND_OVERRIDE = 0x20,
    QMK_SPANGLE_FLAG_NO_DEPTH_TEST  = 0x40,
    QMK_SPANGLE_FLAG_NO_LEAF_QUAD   = 0x20000,    // do not draw the leaf quad
    QMK_SPANGLE_FLAG_WORLD_PRIMS    = 0x40000,    // queued primitives already in world space
    QMK_SPANGLE_FLAG_MOTION_LINK    = 0x2000000,  // blend from the previous motion
};

enum QMK_COLOR_BLEND_MODE {
    QMK_COLOR_BLEND_MODULATION  = 0,
    QMK_COLOR_BLEND_ADDITION    = 1,
    QMK_COLOR_BLEND_SUBTRACTION = 2,
    QMK_COLOR_BLEND_REPLACE     = 3,
};

class QmkSpangleBase : public QmkBase {
public:
    // Tag "QPSB"; identity matrix, colours (0, 0, 0, 0), blend 3, sort group 0,
    // draw action 1, flags 0.
    QmkSpangleBase();
    ~QmkSpangleBase() override;

    // ---- virtual operations, in slot order, with the neutral base behaviour ----
    virtual QmUint32  AttachResource(QmkEssenceBase* resource) = 0;
    virtual QmFloat32 GetDistanceToCamera(QmkCamera* camera);  // -1
    // Squared distance from the matrix's translation to the point (no root).
    virtual QmFloat32 GetDistanceToCamera(QmVector* point);
    virtual QmFloat32 GetZDistanceToCamera(QmkCamera* camera);  // -1
    virtual QmUint32  GetNodeMatrix(QmMatrix* out, QmUint32 node);  // identity, 0
    virtual QmUint32  GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 node);
    virtual QmUint32  GetNodeMatrix(QmMatrix* out, char* name);
    virtual QmUint32  GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, char* name);
    virtual QmUint32  GetCalculateMotionMoved(QmMatrix* out, QmUint32 node, QmFloat32 frame);  // 1, out untouched
    virtual void      ServerPreExec() {}
    virtual void      ServerExec() {}
    virtual void      ServerDraw(uint8_t trans_type) { (void)trans_type; }
    virtual void      ServerPostExec() {}
    virtual void      SetUV(QmUint32 layer, QmFloat32 u, QmFloat32 v);
    virtual void      SetUV(QmUint32 layer, QmFloat32 u0, QmFloat32 v0, QmFloat32 u1, QmFloat32 v1);
    virtual void      ClearUV() {}
    virtual void      AddUV(QmUint32 layer, QmFloat32 u, QmFloat32 v);
    virtual void      AddUV(QmUint32 layer, QmFloat32 u0, QmFloat32 v0, QmFloat32 u1, QmFloat32 v1);
    virtual void      SetMotionFrame(QmFloat32 frame);
    virtual void      SetMotionFrame(QmUint32 type, QmFloat32 frame);
    virtual QmFloat32 GetMotionFrame(QmUint32 type);  // 0
    virtual void      SetPictrelActionNo(QmUint32 action);
    virtual QmkEssenceBase* GetTexture() { return nullptr; }
    virtual void      SetTextureSurfaceNumber(QmUint32 number);
    virtual QmSint32  GetTextureSurfaceNumber() { return -1; }
    virtual QmFloat32 GetMotionLinkFrame() { return 0.0f; }
    virtual QmFloat32 GetMotionLinkRate() { return 0.0f; }
    virtual void      SetMotionLinkFrame(QmFloat32 frame, QmFloat32 rate);
    virtual QmFloat32 GetPictrelMotionMaxFrame() { return 0.0f; }
    virtual QmUint32  InitMultiDrawObject(QmSint32 count, QmMatrix* matrices);  // 0
    virtual void      DirectDrawInitial(QmMatrix* matrix);

    // ---- plain operations ----
    void      SetMatrix(const QmMatrix* m) { _Matrix = *m; }
    QmMatrix* GetMatrixPtr() { return &_Matrix; }
    void      SetMaterialColor(const QmColorReal& c) { _MaterialColor = c; }
    QmColorReal* GetMaterialColor() { return &_MaterialColor; }
    QmFloat32 GetMaterialColorR() const { return _MaterialColor._r; }
    QmFloat32 GetMaterialColorG() const { return _MaterialColor._g; }
    QmFloat32 GetMaterialColorB() const { return _MaterialColor._b; }
    QmFloat32 GetMaterialColorA() const { return _MaterialColor._a; }
    void      SetGeneralColor(const QmColorReal& c) { _Color = c; }
    QmColorReal* GetGeneralColor() { return &_Color; }
    // Channel by channel: multiply, add, subtract or copy (QMK_COLOR_BLEND_*);
    // any other mode changes nothing. No clamping.
    void CtrlMaterialColor(QmUint32 mode, const QmColorReal* c) { CtrlColor(&_MaterialColor, mode, c); }
    void CtrlGeneralColor(QmUint32 mode, const QmColorReal* c) { CtrlColor(&_Color, mode, c); }

    void              SetBlendType(QmkBlendType type) { _BlendType = type; }
    QmkBlendType      GetBlendType() const { return _BlendType; }
    void              SetSortGroup(QmUint32 group) { _SortGroup = group; }
    QmUint32          GetSortGroup() const { return _SortGroup; }
    void              SetDrawActionType(QmkDrawActionType action) { _DrawAction = action; }
    QmkDrawActionType GetDrawActionType() const { return _DrawAction; }

    void SetSpangleBaseFlag(QmUint32 on, QmUint32 bits) { _Flags = on ? (_Flags | bits) : (_Flags & ~bits); }
    QmUint32 CheckSpangleBaseFlag(QmUint32 bits) const { return _Flags & bits; }
    void ClearAllFlags() { _Flags = 0; }
    QmkSpangleBase* SetUseMaterialColor(QmUint32 on) { SetSpangleBaseFlag(on, QMK_SPANGLE_FLAG_MATERIAL_COLOR); return this; }
    QmkSpangleBase* SetTranslucentFlag(QmUint32 on) { SetSpangleBaseFlag(on, QMK_SPANGLE_FLAG_TRANSLUCENT); return this; }
    QmUint32 GetTranslucentFlag() const { return _Flags & QMK_SPANGLE_FLAG_TRANSLUCENT; }

    // No child renderables in this runtime: both do nothing.
    void Attach(QmkSpangleBase*) {}
    void Detach(QmkSpangleBase*) {}

protected:
    static void CtrlColor(QmColorReal* dst, QmUint32 mode, const QmColorReal* c);

    QmMatrix          _Matrix;
    QmColorReal       _MaterialColor;
    QmColorReal       _Color;
    QmkBlendType      _BlendType;
    QmUint32          _SortGroup;
    QmkDrawActionType _DrawAction;
    QmUint32          _Flags;
};

constexpr QmUint32 QMK_MOTION_TYPE_NUM = 3;  // 0 node, 1 morph, 2 material

class QmkSpangleObject : public QmkSpangleBase {
public:
    QmkSpangleObject();  // tag "QBPM"; offsets, frames and link 0, surface -1
    ~QmkSpangleObject() override;

    QmUint32  AttachResource(QmkEssenceBase* resource) override;  // 0
    void      ServerDraw(uint8_t trans_type) override;
    void      SetMotionFrame(QmFloat32 frame) override;  // node motion
    // Types other than 0..2 are refused: set does nothing, get answers 0.
    void      SetMotionFrame(QmUint32 type, QmFloat32 frame) override;
    QmFloat32 GetMotionFrame(QmUint32 type) override;
    void      SetTextureSurfaceNumber(QmUint32 number) override { _TexSurfaceNumber = QmSint32(number); }
    QmSint32  GetTextureSurfaceNumber() override { return _TexSurfaceNumber; }
    QmFloat32 GetMotionLinkFrame() override { return _MotionLinkFrame; }
    QmFloat32 GetMotionLinkRate() override { return _MotionLinkRate; }
    void      SetMotionLinkFrame(QmFloat32 frame, QmFloat32 rate) override;
    void      DirectDrawInitial(QmMatrix* matrix) override;

protected:
    QmFloat32 _OffsetU, _OffsetV;
    QmSint32  _MotionNo;
    QmFloat32 _MotionFrame[QMK_MOTION_TYPE_NUM];
    QmFloat32 _MotionLinkFrame;
    QmFloat32 _MotionLinkRate;
    QmUint32  _TexLayer;
    QmSint32  _TexSurfaceNumber;  // -1 none
};
