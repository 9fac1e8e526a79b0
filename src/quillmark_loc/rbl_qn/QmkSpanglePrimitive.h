// The primitive renderable: draws its own textured leaf quad and then every
// draw entry the effect modules queued on it this frame, through the
// immediate primitive layer, and empties the queue. QmkQNSpanglePrimitive is
// the kind registered under renderable id 8. Object tag "QBPM".
#pragma once
#include "QmkPrimitive.h"
#include "QmkSpangleBase.h"

typedef QmUint32 QmkSpamglePrimType;
enum : QmkSpamglePrimType {
    QMK_PRIM_ENTRY_TEX3D = 0,          // _qmkPrimEntryTex3D
    QMK_PRIM_ENTRY_PARTICLE = 1,       // _qmkPrimEntryParticle
    QMK_PRIM_ENTRY_TEX2D = 2,          // _qmkPrimEntryTex2D
    QMK_PRIM_ENTRY_POLY2D = 3,         // _qmkPrimEntryTex2D, untextured
    QMK_PRIM_ENTRY_LIGHTPARTICLE = 4,  // _qmkPrimEntryLightParticle
};

// Entry records: the caller's, with every array they point to, valid until
// the renderable's next ServerDraw.
struct _qmkPrimEntryTex3D {
    _qmkPrimitivePolygon* _Primitive;
    QmUint32              _Point;   // vertex count
    QmUint32              _Corner;  // vertices a strip; 0 = one strip of all
    QmSint32              _Surface; // not read by the 3-D draw
};
struct _qmkPrimEntryTex2D {
    _qmkPrimitivePolygon* _Primitive;
    QmUint32              _Point;
    QmUint32              _Corner;     // not read
    QmSint32              _Surface;    // texture number; -1 = the renderable's
    QmUint32              _bUseMatrix; // non-zero: the renderable's matrix applies
};
struct _qmkPrimEntryParticle {
    _qmkPrimitiveParticle* _Primitive;
    QmUint32               _Point;
};
struct _qmkPrimEntryLightParticle {
    _qmkPrimitiveLightParticle* _Primitive;
    QmUint32                    _Point;
};

struct _qmkEntryPrimitive {
    QmkSpamglePrimType  _Type;
    void*               _Data;
    _qmkEntryPrimitive* _Next;
};

class QmkSpanglePrimitive : public QmkSpangleBase {
public:
    QmkSpanglePrimitive();  // tag "QBPM", empty queue, rectangle (0, 0)-(1, 1), half size 10 x 10
    ~QmkSpanglePrimitive() override;  // frees queued nodes

    QmUint32        AttachResource(QmkEssenceBase* resource) override;  // the texture; 1
    QmFloat32       GetDistanceToCamera(QmkCamera* camera) override;
    QmFloat32       GetZDistanceToCamera(QmkCamera* camera) override;
    void            ServerDraw(uint8_t trans_type) override;
    void            SetUV(QmUint32 layer, QmFloat32 u, QmFloat32 v) override;
    void            SetUV(QmUint32 layer, QmFloat32 u0, QmFloat32 v0, QmFloat32 u1, QmFloat32 v1) override;
    void            AddUV(QmUint32 layer, QmFloat32 u, QmFloat32 v) override;
    void            AddUV(QmUint32 layer, QmFloat32 u0, QmFloat32 v0, QmFloat32 u1, QmFloat32 v1) override;
    QmkEssenceBase* GetTexture() override { return _Texture; }
    void            SetTextureSurfaceNumber(QmUint32 number) override { _TextureSurfaceNumber = number; }
    QmSint32        GetTextureSurfaceNumber() override { return QmSint32(_TextureSurfaceNumber); }

    virtual void DrawTexture3DPolygon(_qmkPrimEntryTex3D* entry);
    virtual void DrawTexture2DPolygon(_qmkPrimEntryTex2D* entry);
    virtual void DrawTextureParticle(_qmkPrimEntryParticle* entry);
    virtual void DrawTextureLightParticle(_qmkPrimEntryLightParticle* entry);
    virtual void Draw2DPolygon(_qmkPrimEntryTex2D* entry);
    virtual void DrawLeafPolygon();

    // Queues one entry for this frame; null data is ignored. The first entry
    // of a frame takes the embedded node, later ones a node from the runtime
    // heap (dropped when none is left).
    void DrawPrimitiveEntry(QmkSpamglePrimType type, void* data);

    QmFloat32 GetPrimitiveTextureU0() const { return _U0; }
    QmFloat32 GetPrimitiveTextureV0() const { return _V0; }
    QmFloat32 GetPrimitiveTextureU1() const { return _U1; }
    QmFloat32 GetPrimitiveTextureV1() const { return _V1; }
    void      SetLeafPrimitiveWH(QmFloat32 w, QmFloat32 h);
    void      SetUpLeafPrimitive();  // colours from the material colour, positions, UVs
    const _qmkPrimitivePolygon* GetLeafPrimitive() const { return _LeafPrim; }
    QmSint32  GetCurrentTexSurfaceNumber() const { return _CurrentTexSurfaceNumber; }
    const _qmkEntryPrimitive* GetTopEntry() const { return _Top; }

protected:
    void LeafPositions();
    void LeafUVs();
    QmMatrix* EntryMatrix() { return CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_WORLD_PRIMS) ? nullptr : &_Matrix; }

    _qmkEntryPrimitive   _ReservedEntry;
    _qmkEntryPrimitive*  _Top;
    _qmkEntryPrimitive*  _Current;
    QmkEssenceBase*      _Texture;
    QmUint32             _TextureSurfaceNumber;
    QmFloat32            _U0, _V0, _U1, _V1;
    _qmkPrimitivePolygon _LeafPrim[4];
    QmFloat32            _W, _H;
    QmSint32             _CurrentTexSurfaceNumber;
    QmSint32             _ShaderID, _ShaderTechID;  // kept for the effect engine; not read here
    QmkSpanglePrimitive* _pNext;
};

class QmkQNSpanglePrimitive : public QmkSpanglePrimitive {
public:
    QmkQNSpanglePrimitive() = default;
    ~QmkQNSpanglePrimitive() override = default;
    QmUint32 AttachResource(QmkEssenceBase* resource) override { return QmkSpanglePrimitive::AttachResource(resource); }

    static QmkSpangleBase* SetUp();  // on the runtime heap
    static QmUint32        GetId() { return 8; }
};
