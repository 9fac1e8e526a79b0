// The primitive renderable and its per-frame entry queue.
#include "QmkSpanglePrimitive.h"
#include "QmkCamera.h"
#include "QmkHeap.h"
#include "QmkMath.h"

// Draws a textured quad and a queue of caller-owned entries through the immediate primitive layer.
// DrawPrimitiveEntry appends nodes to a linked list; ServerDraw draws the quad, walks the list in
// queue order, dispatches each entry by type and leaves the list empty. The first node of a list
// is embedded in the object, so a single entry needs no heap allocation, and every place that
// frees nodes has to skip it. The setters keep the quad's positions and UVs in step with the
// stored size and rectangle, while its colours are refreshed at draw time.
QmkSpanglePrimitive::QmkSpanglePrimitive()
    : _ReservedEntry{0, nullptr, nullptr}, _Top(nullptr), _Current(nullptr), _Texture(nullptr),
      _TextureSurfaceNumber(0), _U0(0.0f), _V0(0.0f), _U1(1.0f), _V1(1.0f), _LeafPrim{}, _W(10.0f), _H(10.0f),
      _CurrentTexSurfaceNumber(-1), _ShaderID(-1), _ShaderTechID(-1), _pNext(nullptr)
{
    SetTag(QMK_TAG('Q', 'B', 'P', 'M'));
    LeafPositions();
    LeafUVs();
    for (_qmkPrimitivePolygon& p : _LeafPrim) p._Col = 0xFFFFFFFFu;
}

QmkSpanglePrimitive::~QmkSpanglePrimitive()
{
    for (_qmkEntryPrimitive* e = _Top; e;) {
        _qmkEntryPrimitive* next = e->_Next;
        // The embedded node is part of this object and must not go to the heap's free function.
        if (e != &_ReservedEntry) QmkHeapFree(e);
        e = next;
    }
}

QmkSpangleBase* QmkQNSpanglePrimitive::SetUp() { return new QmkQNSpanglePrimitive(); }

QmUint32 QmkSpanglePrimitive::AttachResource(QmkEssenceBase* resource)
{
    _Texture = resource;
    return 1;
}

QmFloat32 QmkSpanglePrimitive::GetDistanceToCamera(QmkCamera* camera)
{
    if (!camera) return 0.0f;
    QmVector eye, pos, d;
    camera->GetPosition(&eye);
    QmkMatrixGetTranslate(&pos, &_Matrix);
    QmkPointToVector(&d, &eye, &pos);
    return QmkVectorGetScalar(&d);
}

QmFloat32 QmkSpanglePrimitive::GetZDistanceToCamera(QmkCamera* camera)
{
    if (!camera) return 0.0f;
    QmVector pos, view;
    QmkMatrixGetTranslate(&pos, &_Matrix);
    // The point needs w = 1 for the camera matrix's translation to apply to it.
    pos.w = 1.0f;
    QmkMatrixCalcPoint(&view, camera->GetMatrix(), &pos);
    // Points in front of the camera have negative view z, so -25 gives a distance of 25; a point
    // behind it, such as z = 3, gives 0.
    return view.z <= 0.0f ? -view.z : 0.0f;
}

void QmkSpanglePrimitive::DrawPrimitiveEntry(QmkSpamglePrimType type, void* data)
{
    if (!data) return;
    _qmkEntryPrimitive* node = &_ReservedEntry;
    // The embedded node is taken only while the list is empty; once _Top is set it is in use and a
    // further entry needs its own node.
    if (_Top) {
        node = static_cast<_qmkEntryPrimitive*>(QmkHeapAlloc(sizeof(_qmkEntryPrimitive)));
        // Leaving before any link is touched keeps the queue intact when the heap is exhausted.
        if (!node) return;
    }
    node->_Type = type;
    node->_Data = data;
    node->_Next = nullptr;
    // _Current is the tail and is only meaningful while _Top is set. Appending there makes entries
    // draw in the order they were queued.
    if (_Top) _Current->_Next = node;
    else _Top = node;
    _Current = node;
}

void QmkSpanglePrimitive::ServerDraw(uint8_t)
{
    if (!CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_NO_LEAF_QUAD)) DrawLeafPolygon();
    for (_qmkEntryPrimitive* e = _Top; e;) {
        // Without a texture every entry is skipped, the untextured 2-D kind included, but its node
        // is still released below.
        if (e->_Data && _Texture) {
            switch (e->_Type) {
            case QMK_PRIM_ENTRY_TEX3D: DrawTexture3DPolygon(static_cast<_qmkPrimEntryTex3D*>(e->_Data)); break;
            case QMK_PRIM_ENTRY_PARTICLE: DrawTextureParticle(static_cast<_qmkPrimEntryParticle*>(e->_Data)); break;
            case QMK_PRIM_ENTRY_TEX2D: DrawTexture2DPolygon(static_cast<_qmkPrimEntryTex2D*>(e->_Data)); break;
            case QMK_PRIM_ENTRY_POLY2D: Draw2DPolygon(static_cast<_qmkPrimEntryTex2D*>(e->_Data)); break;
            case QMK_PRIM_ENTRY_LIGHTPARTICLE:
                DrawTextureLightParticle(static_cast<_qmkPrimEntryLightParticle*>(e->_Data));
                break;
            default: break;
            }
        }
        // The link has to be read before the node that holds it is freed.
        _qmkEntryPrimitive* next = e->_Next;
        if (e != &_ReservedEntry) QmkHeapFree(e);
        e = next;
    }
    // An empty _Top also makes the embedded node available again for the next entry.
    _Top = nullptr;
    _Current = nullptr;
    // The number is only set while 2-D textured entries are drawn; -1 marks that none is current.
    _CurrentTexSurfaceNumber = -1;
}

void QmkSpanglePrimitive::DrawLeafPolygon()
{
    if (!_Texture) return;
    QmkPrimitiveSetType(QMK_PRIM_TEX3D);
    QmkPrimitiveSetUpTexture(_Texture, _TextureSurfaceNumber, -1, -1);
    QmkPrimitiveSetUpBlendMode(_BlendType);
    const auto channel = [](QmFloat32 v) { return QmUint32(QmkF32U32(v * 255.0f)) & 0xFFu; };
    // Packs red in the top byte and alpha in the lowest: opaque red (1, 0, 0, 1) becomes
    // 0xFF0000FF.
    const QmColor col = channel(_MaterialColor._r) << 24 | channel(_MaterialColor._g) << 16 |
                        channel(_MaterialColor._b) << 8 | channel(_MaterialColor._a);
    for (_qmkPrimitivePolygon& p : _LeafPrim) p._Col = col;
    QmkPrimitiveBegin(_Flags);
    QmkPrimitiveDrawPolygonStrip(_LeafPrim, 4, &_Matrix);
    QmkPrimitiveEnd();
}

void QmkSpanglePrimitive::DrawTexture3DPolygon(_qmkPrimEntryTex3D* entry)
{
    if (!_Texture) return;
    QmkPrimitiveSetType(QMK_PRIM_TEX3D);
    QmkPrimitiveSetUpTexture(_Texture, _TextureSurfaceNumber, -1, -1);
    QmkPrimitiveSetUpBlendMode(_BlendType);
    QmkPrimitiveBegin(_Flags);
    // A non-zero _Corner cuts the vertices into strips of that length: 12 points with _Corner 4
    // make three quads.
    if (entry->_Corner) QmkPrimitiveDrawPolygonStrip(entry->_Primitive, entry->_Point, entry->_Corner, EntryMatrix());
    else QmkPrimitiveDrawPolygonStrip(entry->_Primitive, entry->_Point, EntryMatrix());
    QmkPrimitiveEnd();
}

void QmkSpanglePrimitive::DrawTextureParticle(_qmkPrimEntryParticle* entry)
{
    if (!_Texture) return;
    QmkPrimitiveSetType(QMK_PRIM_PARTICLE);
    QmkPrimitiveSetUpTexture(_Texture, _TextureSurfaceNumber, -1, -1);
    QmkPrimitiveSetUpBlendMode(_BlendType);
    QmkPrimitiveBegin(_Flags);
    QmkPrimitiveDrawParticle(entry->_Primitive, entry->_Point, EntryMatrix());
    QmkPrimitiveEnd();
}

void QmkSpanglePrimitive::DrawTextureLightParticle(_qmkPrimEntryLightParticle* entry)
{
    if (!_Texture) return;
    QmkPrimitiveSetType(QMK_PRIM_LIGHTPARTICLE);
    QmkPrimitiveSetUpTexture(_Texture, _TextureSurfaceNumber, -1, -1);
    QmkPrimitiveSetUpBlendMode(_BlendType);
    QmkPrimitiveBegin(_Flags);
    QmkPrimitiveDrawLightParticle(entry->_Primitive, entry->_Point, EntryMatrix());
    QmkPrimitiveEnd();
}

void QmkSpanglePrimitive::DrawTexture2DPolygon(_qmkPrimEntryTex2D* entry)
{
    if (!_Texture) return;
    QmkPrimitiveSetType(QMK_PRIM_TEX2D);
    _CurrentTexSurfaceNumber = entry->_Surface;
    // An entry with _Surface 3 draws with texture 3; one with -1 falls back to the number set on
    // the renderable.
    const QmUint32 number = entry->_Surface == -1 ? _TextureSurfaceNumber : QmUint32(entry->_Surface);
    QmkPrimitiveSetUpTexture(_Texture, number, -1, -1);
    QmkPrimitiveSetUpBlendMode(_BlendType);
    QmkPrimitiveBegin(_Flags);
    // The entry's own flag decides about the matrix here; the world-primitives flag tested by
    // EntryMatrix plays no part.
    QmkPrimitiveDrawTexturePolygonStrip2D(entry->_Primitive, entry->_Point, entry->_bUseMatrix ? &_Matrix : nullptr);
    QmkPrimitiveEnd();
}

void QmkSpanglePrimitive::Draw2DPolygon(_qmkPrimEntryTex2D* entry)
{
    QmkPrimitiveSetType(QMK_PRIM_POLY2D);
    QmkPrimitiveSetUpBlendMode(_BlendType);
    QmkPrimitiveBegin(_Flags);
    QmkPrimitiveDrawPolygonStrip2D(entry->_Primitive, entry->_Point, EntryMatrix());
    QmkPrimitiveEnd();
}

void QmkSpanglePrimitive::LeafPositions()
{
    // The order is that of a triangle strip, left pair before right pair. _W and _H are half
    // sizes, so the default 10 x 10 spans -10 to 10 on both axes. LeafUVs relies on the same
    // corner order.
    _LeafPrim[0].SetXYZ(-_W, _H, 0.0f);
    _LeafPrim[1].SetXYZ(-_W, -_H, 0.0f);
    _LeafPrim[2].SetXYZ(_W, _H, 0.0f);
    _LeafPrim[3].SetXYZ(_W, -_H, 0.0f);
}

void QmkSpanglePrimitive::LeafUVs()
{
    // _V0 belongs to the +_H edge and _V1 to the -_H edge, matching the corners in LeafPositions.
    _LeafPrim[0].SetUV(_U0, _V0);
    _LeafPrim[1].SetUV(_U0, _V1);
    _LeafPrim[2].SetUV(_U1, _V0);
    _LeafPrim[3].SetUV(_U1, _V1);
}

// The rectangle always covers one whole unit from the given corner: (0.25, 0) gives (0.25,
// 0)-(1.25, 1). The layer is ignored further on.
void QmkSpanglePrimitive::SetUV(QmUint32 layer, QmFloat32 u, QmFloat32 v) { SetUV(layer, u, v, u + 1.0f, v + 1.0f); }

void QmkSpanglePrimitive::SetUV(QmUint32, QmFloat32 u0, QmFloat32 v0, QmFloat32 u1, QmFloat32 v1)
{
    _U0 = u0;
    _V0 = v0;
    _U1 = u1;
    _V1 = v1;
    LeafUVs();
}

// Moves both corners by the same amount, which scrolls the texture without resizing it: adding
// (0.1, 0) to (0, 0)-(1, 1) gives (0.1, 0)-(1.1, 1).
void QmkSpanglePrimitive::AddUV(QmUint32 layer, QmFloat32 u, QmFloat32 v) { AddUV(layer, u, v, u, v); }

void QmkSpanglePrimitive::AddUV(QmUint32, QmFloat32 u0, QmFloat32 v0, QmFloat32 u1, QmFloat32 v1)
{
    // The sums build up from call to call and are not wrapped back into 0..1.
    _U0 += u0;
    _V0 += v0;
    _U1 += u1;
    _V1 += v1;
    LeafUVs();
}

void QmkSpanglePrimitive::SetLeafPrimitiveWH(QmFloat32 w, QmFloat32 h)
{
    _W = w;
    _H = h;
    LeafPositions();
}

void QmkSpanglePrimitive::SetUpLeafPrimitive()
{
    const auto channel = [](QmFloat32 v) { return QmUint32(QmkF32U32(v * 255.0f)) & 0xFFu; };
    const QmColor col = channel(_MaterialColor._r) << 24 | channel(_MaterialColor._g) << 16 |
                        channel(_MaterialColor._b) << 8 | channel(_MaterialColor._a);
    // Brings the quad up to date for readers of GetLeafPrimitive. DrawLeafPolygon does not depend
    // on it, since it sets the colours again itself.
    for (_qmkPrimitivePolygon& p : _LeafPrim) p._Col = col;
    LeafPositions();
    LeafUVs();
}
