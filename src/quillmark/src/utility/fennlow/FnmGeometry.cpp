// Shared helpers of the geometry modules and their registration.
#include "FnmGeometry.h"

#include "FnkMomServer.h"
#include "FnmBillboardTail.h"
#include "FnmBlurBelt.h"
#include "FnmLensFlare.h"
#include "FnmLineEx.h"
#include "FnmParticleBillboardEx.h"
#include "FnmParticleBillboardND.h"
#include "FnmParticleBillboardPV.h"
#include "FnmSparklingTail.h"
#include "FnmTexScreen.h"
#include "FnmThunder.h"
#include "QmkHeap.h"
#include "QmkInterpolation.h"
#include "QmkMath.h"
#include "QmkSpangleBase.h"
#include "QmkSpanglePrimitive.h"

#include <new>

QmUint32 FnmFitVertexPool(QmUint32 wanted, QmUint32 perItem, const char* who, bool* warned)
{
    // Dividing the pool, rather than multiplying wanted by perItem, keeps a huge count from
    // overflowing 32 bits. With 6 vertices an item, 65536 / 6 gives 10922 whole items. A perItem
    // of 0 would divide by zero, so it lets everything through.
    const QmUint32 fit = perItem ? FNM_VERTEX_POOL_MAX / perItem : wanted;
    if (wanted <= fit) return wanted;
    // A null warned pointer cuts the count without a log line.
    if (warned && !*warned) {
        QmkLogPrint("[Fnk][Wrn] %s: %u x %u vertices exceed the vertex pool (%u); %u drawn\n", who, wanted, perItem,
                    FNM_VERTEX_POOL_MAX, fit);
        *warned = true;
    }
    return fit;
}

FnmKeyList::FnmKeyList(FnkDataInst* inst, const _fndMomParam* word)
    : _pInst(inst), _pSet(inst && word ? inst->GetParamSet(word) : nullptr)
{
}

const _fndMomParam* FnmKeyList::Key(QmUint32 i, QmUint32 need) const
{
    if (!_pSet || i >= _pSet->ParamNum) return nullptr;
    // Each word of the list is itself a reference to another set, so it is resolved through the
    // instance before its length can be tested.
    const _fndMomParamSet* key = _pInst->GetParamSet(&_pSet->pParam.Get()[i]);
    // A non-null result promises that words 0 to need - 1 can be read, which is why callers index
    // it without further tests.
    if (!key || key->ParamNum < need) return nullptr;
    return key->pParam.Get();
}

bool FnmKeyList::AllKeysHave(QmUint32 need) const
{
    for (QmUint32 i = 0; i < Num(); ++i)
        if (!Key(i, need)) return false;
    // A list that did not resolve has Num() 0 and skips the loop, so it must be refused here. A
    // resolved but empty list passes, and callers that need a key have to test Num() themselves.
    return Valid();
}

void FnmRandomDirection(QmVector* d)
{
    d->x = QmkRandom(2.0f) - 1.0f;
    d->y = QmkRandom(2.0f) - 1.0f;
    d->z = QmkRandom(2.0f) - 1.0f;
    d->w = 0.0f;
    // The point is drawn in a cube and then scaled to length 1, so directions towards the cube's
    // corners come up more often than those along the axes.
    QmkVectorUnit(d, d);
}

bool FnmScaleKeys(const FnmKeyList& keys, float* maxFrame, float* rateX, float* rateY,
                  QmkInterpolationKBSpline** spline)
{
    const QmUint32 n = keys.Num();
    // Exactly two keys take the straight form and leave *spline untouched; a single key goes the
    // spline way and needs eight words. Keys (0, 1, 1) and (10, 3, 1) give a length of 10, rateX
    // 0.2 and rateY 0.
    if (n == 2) {
        const _fndMomParam* k0 = keys.Key(0, 3);
        const _fndMomParam* k1 = keys.Key(1, 3);
        if (!k0 || !k1) return false;
        *maxFrame = k0[0].fnd_f32 + k1[0].fnd_f32;
        // A zero duration would divide by zero: the second key then holds at once.
        const float d1 = k1[0].fnd_f32 != 0.0f ? k1[0].fnd_f32 : 1.0f;
        *rateX = (k1[1].fnd_f32 - k0[1].fnd_f32) / d1;
        *rateY = (k1[2].fnd_f32 - k0[2].fnd_f32) / d1;
        return true;
    }
    // Testing all keys here lets the loop below use Key(i, 8) without a null check, and nothing
    // has been allocated yet when the list is refused.
    if (n == 0 || !keys.AllKeysHave(8)) return false;
    using Key = QmkInterpolationKBSpline::Key;
    auto* tmp = static_cast<Key*>(QmkHeapAlloc(sizeof(Key) * n));
    if (!tmp) return false;
    float frame = 0.0f;
    for (QmUint32 i = 0; i < n; ++i) {
        const _fndMomParam* k = keys.Key(i, 8);
        // A key's first word is the time since the key before it, while the spline gets running
        // totals: 0, 10 and 5 become frames 0, 10 and 15.
        frame += k[0].fnd_f32;
        // The heap block is raw memory, so each key is constructed in place before SetKey writes
        // to it.
        new (&tmp[i]) Key{};
        QmkInterpolationKBSpline::SetKey(tmp[i], frame, k[1].fnd_f32, k[2].fnd_f32, 0.0f, k[3].fnd_f32, k[4].fnd_f32,
                                         k[5].fnd_f32, k[6].fnd_f32, k[7].fnd_f32);
    }
    *maxFrame = frame;
    *spline = new QmkInterpolationKBSpline(tmp, n);
    QmkHeapFree(tmp);
    return *spline != nullptr;
}

// The entry keeps the pointer to entries, so that array must stay alive as long as *data does. The
// count is turned unsigned and must not be negative.
void FnmQueueParticles(QmkSpanglePrimitive* prim, _qmkPrimEntryParticle* data, _qmkPrimitiveParticle* entries,
                       QmSint32 count, QmSint32 blend)
{
    *data = _qmkPrimEntryParticle{entries, QmUint32(count)};
    prim->SetBlendType(QmkBlendType(blend));
    prim->SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_WORLD_PRIMS);
    prim->DrawPrimitiveEntry(QMK_PRIM_ENTRY_PARTICLE, data);
}

void FnmQueueLightParticles(QmkSpanglePrimitive* prim, _qmkPrimEntryLightParticle* data,
                            _qmkPrimitiveLightParticle* entries, QmSint32 count, QmSint32 blend)
{
    *data = _qmkPrimEntryLightParticle{entries, QmUint32(count)};
    prim->SetBlendType(QmkBlendType(blend));
    prim->SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_WORLD_PRIMS);
    prim->DrawPrimitiveEntry(QMK_PRIM_ENTRY_LIGHTPARTICLE, data);
}

int FnmNextCell(int n, int order, int start, int end, int cells, bool loop)
{
    switch (order) {
    case 0:
        // For a run from 2 to 5, cell 5 steps to 6, which becomes 2 when looping and 5 again when
        // not. The test against cells also stops a run whose end lies outside the grid.
        ++n;
        if (n > end || n >= cells) n = loop ? start : n - 1;
        break;
    case 1:
        // The run crosses the grid's edge, so the end is found by equality and not by order. With
        // 8 cells, start 6 and end 1, it goes 6, 7, 0, 1, and the next step, 2, turns into 6 or
        // stays at 1.
        if (++n >= cells) n = 0;
        if (n == end + 1) n = loop ? start : n - 1;
        break;
    case 2:
        // The mirror of order 1: with 8 cells, start 1 and end 6, it goes 1, 0, 7, 6, and the next
        // step, 5, turns into 1 or stays at 6.
        if (--n < 0) n = cells - 1;
        if (n == end - 1) n = loop ? start : n + 1;
        break;
    default:
        --n;
        if (n < end) n = loop ? start : n + 1;
        break;
    }
    return n;
}

int FnmRandomCell(int order, int start, int end, int cells)
{
    int n;
    switch (order) {
    // The size of the run is passed unsigned, so order 0 needs end no lower than start, and order
    // 3 the reverse.
    case 0: return start + int(QmkRandomI(QmUint32(end - start + 1)));
    case 1: n = start + int(QmkRandomI(QmUint32(cells - start + end + 1))); break;
    case 2: n = end + int(QmkRandomI(QmUint32(cells - end + start + 1))); break;
    default: return end + int(QmkRandomI(QmUint32(start - end + 1)));
    }
    // The wrapping orders draw past the grid's edge and are folded back here. With 8 cells, start
    // 6 and end 1, order 1 has 8 - 6 + 1 + 1 = 4 cells, and 8 and 9 become 0 and 1.
    return n >= cells ? n - cells : n;
}

QmColorReal FnmParticleColor(const FnmKeyList& keys, QmSint32 mode, bool loop, float maxFrame, QmkSpangleBase* s,
                             float* frame, float dt)
{
    QmColorReal col{1.0f, 1.0f, 1.0f, 1.0f};
    // Mode 1 leaves before the colour frame is advanced and before clipping; without a spangle it
    // gives white.
    if (mode == 1) return s ? *s->GetMaterialColor() : col;
    const _fndMomParam* k0 = keys.Key(0, 5);
    if (k0) col.SetRGBA(k0[1].fnd_f32, k0[2].fnd_f32, k0[3].fnd_f32, k0[4].fnd_f32);
    // With one key, or next to no length, the first key's colour stands and *frame does not move.
    if (keys.Num() > 1 && maxFrame >= 0.0001f) {
        *frame += dt;
        FnmKeepTime(frame, maxFrame, loop);
        float t = *frame;
        bool taken = false;
        for (QmUint32 i = 0; i + 1 < keys.Num() && !taken; ++i) {
            const _fndMomParam* a = keys.Key(i, 5);
            const _fndMomParam* b = keys.Key(i + 1, 5);
            // Word 0 of a key is the time from the key before it, and t is what is left after the
            // segments already passed. With times 0, 10 and 20 and a frame of 15, the first
            // segment takes 10, and the second blends at 5 / 20 = 0.25.
            if (b[0].fnd_f32 > t) {
                const float r = t / b[0].fnd_f32;
                col.SetRGBA(a[1].fnd_f32 + r * (b[1].fnd_f32 - a[1].fnd_f32), a[2].fnd_f32 + r * (b[2].fnd_f32 - a[2].fnd_f32),
                            a[3].fnd_f32 + r * (b[3].fnd_f32 - a[3].fnd_f32), a[4].fnd_f32 + r * (b[4].fnd_f32 - a[4].fnd_f32));
                taken = true;
            } else {
                t -= b[0].fnd_f32;
            }
        }
        // The segment test is strict, so a frame held at maxFrame falls in no segment and gets the
        // last key's colour.
        if (!taken) {
            const _fndMomParam* l = keys.Key(keys.Num() - 1, 5);
            col.SetRGBA(l[1].fnd_f32, l[2].fnd_f32, l[3].fnd_f32, l[4].fnd_f32);
        }
    }
    if ((mode == 2 || mode == 3) && s) {
        QmColorReal m;
        // The material colour passes through its packed form here, whereas mode 1 returns the real
        // values directly.
        m.SetColor(s->GetMaterialColor()->GetColor());
        if (mode == 2) col.SetRGBA(col._r + m._r, col._g + m._g, col._b + m._b, col._a + m._a);
        else col.SetRGBA(col._r * m._r, col._g * m._g, col._b * m._b, col._a * m._a);
    }
    if (mode != 0) _fnkColorRealClipUnderZero(&col);
    return col;
}

QmAngle FnmVelocityRoll(const QmVector* v, const QmVector* camX, const QmVector* camY, bool arcCos)
{
    const float fx = QmkVectorInnerProduct(v, camX), fy = QmkVectorInnerProduct(v, camY);
    QmVector d{};
    d.x = fx, d.y = fy;
    QmkVectorUnit(&d, &d);
    // The sign depends on which side of camY the particle flies, so the roll covers both halves.
    // Flight along camY gives g = 1 and an estimate of 0; flight against it gives g = -1 and
    // 32768.
    const float g = fx > 0.0f ? -d.y : d.y;
    if (arcCos) return QmkArcCos(g);
    const float a = g < 0.0f ? -g : g;
    // When both parts are non-zero, same is true exactly when g is negative, so each band has one
    // factor for either sign of g. At g = 0.7 the result is -0.3 * -27000 = 8100, at g = -0.7 it
    // is -1.7 * -14200 = 24140.
    const bool same = fx * fy > 0.0f;
    float k;
    if (a > 0.9f) k = -16384.0f;
    else if (a > 0.8f) k = same ? -15000.0f : -21500.0f;
    else if (a > 0.6f) k = same ? -14200.0f : -27000.0f;
    else if (a > 0.4f) k = same ? -15000.0f : -23500.0f;
    else if (a > 0.2f) k = same ? -15600.0f : -20000.0f;
    else k = -16384.0f;
    return QmkF32S32((g - 1.0f) * k);
}

bool FnmAttachGeometryMomentum(FnkMomServer* server)
{
    if (!server) return false;
    bool ok = true;
    // The call stands left of && so that it runs even after an earlier refusal; with ok first, one
    // refused module would keep all later ones from being registered.
    ok = server->AttachMomentum(_fnmParticleBillboardEx::SetUp, _fnmParticleBillboardEx::GetId) && ok;
    ok = server->AttachMomentum(_fnmTexScreen::SetUp, _fnmTexScreen::GetId) && ok;
    ok = server->AttachMomentum(_fnmThunder::SetUp, _fnmThunder::GetId) && ok;
    ok = server->AttachMomentum(_fnmLensFlare::SetUp, _fnmLensFlare::GetId) && ok;
    ok = server->AttachMomentum(_fnmBillboardTail::SetUp, _fnmBillboardTail::GetId) && ok;
    ok = server->AttachMomentum(_fnmLineEx::SetUp, _fnmLineEx::GetId) && ok;
    ok = server->AttachMomentum(_fnmParticleBillboardPV::SetUp, _fnmParticleBillboardPV::GetId) && ok;
    ok = server->AttachMomentum(_fnmParticleBillboardND::SetUp, _fnmParticleBillboardND::GetId) && ok;
    ok = server->AttachMomentum(_fnmSparklingTail::SetUp, _fnmSparklingTail::GetId) && ok;
    ok = server->AttachMomentum(_fnmBlurBelt::SetUp, _fnmBlurBelt::GetId) && ok;
    return ok;
}
