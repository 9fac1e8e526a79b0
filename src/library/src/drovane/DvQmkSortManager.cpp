// Sort manager, sort keys and environment entries.
// Sections: [keys] [manager] [drawing] [registration] [entry]
#include "DvQmkSortManager.h"
#include "DvEnvEntryModel.h"
#include "DvMathUtil.h"
#include "DvPrimitive.h"
#include "Prim/qnPrimitive.h"
#include "PxCast.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkPrimitive.h"
#include "ZtContext.h"
#include "ZtMath.h"

#include <GL/gl.h>
#include <cmath>
#include <utility>

namespace {

// ---- module state: what the next attachment records ----
const DvAttribute*   s_curAttr = nullptr;
const DvLightPack*   s_curLight = nullptr;
const DvUserUniform* s_curUniforms = nullptr;
// These are bare pointers. An attachment copies the pointers, not what they point to, so the
// objects have to stay valid until the blocks that recorded them are drawn.
DvEnv*               s_curEnv = nullptr;
bool                 s_curQmkFlag = false;
// Bit 0 is set while the low-level state for runtime drawables is in place. It carries over from
// one block to the next, so a run of such drawables does the costly part of the set-up once.
PxUint32             s_validate = 0;

constexpr PxUint64 kDepthBits = 40;
// Forty one-bits. Subtracting a depth code from this mask reverses the depth order without
// borrowing from the group bits above.
constexpr PxUint64 kDepthMask = (1ull << kDepthBits) - 1;
constexpr PxUint64 kSystemMask = 15ull << 56;

// Quicksort on one key. The far-to-near pass sorts an array already in
// near-to-far order, reversed within each group: a first-element pivot would
// go quadratic there, so the middle element is moved to the front as pivot.
// A range of one key would go quadratic too (each pass takes one element off
// its front): seen when nothing is below the pivot, its remaining passes
// only move each middle element to the front, and are done so, without the
// comparisons, to the same order.
template <class T, class Key>
void QuickSort(T* a, PxSint32 lo, PxSint32 hi, Key key)
{
    while (lo < hi) {
        // With lo 0 and hi 6 the element at index 3 becomes the pivot.
        std::swap(a[lo], a[lo + (hi - lo) / 2]);
        const PxUint64 pivot = key(a[lo]);
        PxSint32 last = lo;
        // Afterwards a[lo+1..last] holds the keys below the pivot and a[last+1..hi] the rest. The
        // comparison is strict, so keys equal to the pivot stay on the right.
        for (PxSint32 i = lo + 1; i <= hi; ++i)
            if (key(a[i]) < pivot) std::swap(a[++last], a[i]);
        if (last == lo) {
            // Nothing was below the pivot, so it is the smallest key. The scan finds out whether
            // the whole range shares it; the first larger key ends the scan and the normal split
            // goes on.
            PxSint32 i = lo + 1;
            while (i <= hi && key(a[i]) == pivot) ++i;
            if (i > hi) {
                // The sort is not stable: three equal keys A, B, C end as B, A, C, because the
                // first pass swaps the middle to the front and the next one swaps an element with
                // itself. Blocks of equal key therefore need not draw in the order they were
                // attached.
                for (PxSint32 l = lo + 1; l < hi; ++l) std::swap(a[l], a[l + (hi - l) / 2]);
                return;
            }
        }
        // Puts the pivot in its final place, between the smaller keys and the rest; neither side
        // includes it again.
        std::swap(a[lo], a[last]);
        // The smaller side recursively, the larger by iteration: bounded depth.
        if (last - lo < hi - last) {
            QuickSort(a, lo, last - 1, key);
            lo = last + 1;
        } else {
            QuickSort(a, last + 1, hi, key);
            hi = last - 1;
        }
    }
}

template <class T>
T* RuntimeArray(QmSint32 n)
{
    // The memory is raw: no constructor runs, so an element means nothing until Attach or Sort has
    // written it. A capacity of zero or less gives null, which makes Ok() false.
    return n > 0 ? static_cast<T*>(QmkHeapAlloc(sizeof(T) * size_t(n))) : nullptr;
}

// The runtime calls this to create its managers. A manager lacking one of its four arrays is
// deleted and null returned, so a half-built one is never handed out.
QmkSpangleSortManager* MakeManager(QmSint32 capacity)
{
    auto* m = new DvQmkSortManager(capacity);
    if (m && !m->Ok()) {
        delete m;
        return nullptr;
    }
    return m;
}

}  // namespace

// ---- [keys] -------------------------------------------------------------------------

PxUint64 _dvQmkConvertSortKey(PxFloat32 z)
{
    // The code grows with z over four bands. Bit 39 marks everything in front of the camera, so it
    // sorts after everything at or behind it.
    if (z > 1.0f) {
        // Beyond 1 the code is linear in 1/z, finest near the camera. For z = 2, u is 67108864 and
        // the field 67108863; for z = 4 they are 33554432 and 100663295, so the farther one is
        // larger. The shift leaves the low 12 bits to the next band.
        const PxUint64 u = PxF32U32(134217728.0f / z);
        return (1ull << 39) | (((1ull << 27) - 1 - u) << 12);
    }
    // From 0 to 1 the distance fills the low 12 bits only: z = 1 gives 4095, below every code of
    // the band beyond 1.
    if (z > 0.0f) return (1ull << 39) | PxF32U32(z * 4095.0f);
    // At or just behind the camera the value is counted down from 4095 in bits 27 to 38, so z = 0
    // gets the highest code without bit 39.
    if (z > -1.0f) return PxUint64(4095u - PxF32U32(-z * 4095.0f)) << 27;
    // Further behind, the code shrinks towards zero: z = -1 gives 134217728 and z = -2 gives
    // 67108864.
    return PxF32U32(134217728.0f / -z);
}

static void MakeSortKey(_t_qmkSortManageBlock* b, QmkCamera* camera)
{
    if (!b->pSpangle) return;
    // Only the system bits of the old key survive, so a block can be given a new key any number of
    // times. The sort group is cut to 16 bits: -1 becomes 65535 and sorts last within its system.
    const PxUint64 group = (b->_dv_sortkey & kSystemMask) | (PxUint64(PxUint16(b->_dv_sortgroup)) << 40);
    // An environment entry answers from its draw matrix and ignores the camera, so _setDrawMatrix
    // has to run before the sort.
    const PxUint64 depth = _dvQmkConvertSortKey(b->pSpangle->GetZDistanceToCamera(camera)) & kDepthMask;
    b->_dv_sortkey = group | depth;
    // Only the depth part is reversed. Systems and groups keep their ascending order in both
    // lists, and near and far swap within a group.
    b->_dv_sortkey_rev = group | (kDepthMask - depth);
    // Clears both drawn bits, so that a freshly sorted block can be drawn in each phase again.
    b->_dv_flags &= ~3u;
}

// ---- [manager] ----------------------------------------------------------------------

DvQmkSortManager::DvQmkSortManager(QmSint32 MaxNum)
    : QmkSpangleSortManager(MaxNum),
      _pBlockStatic(RuntimeArray<_t_qmkSortManageBlock>(MaxNum)),
      _RegistNumStatic(0),
      _pBlockAuto(RuntimeArray<_t_qmkSortManageBlock>(MaxNum)),
      _RegistNumAuto(0),
      _ppBlockAutoNearToFar(RuntimeArray<_t_qmkSortManageBlock*>(MaxNum)),
      _ppBlockAutoFarToNear(RuntimeArray<_t_qmkSortManageBlock*>(MaxNum)),
      _SortedNum(0),
      _SortGroupDepthClear(false),
      _SortGroupOffset(127),
      _SortGroupExt(7),
      _SortGroupSystem(2)
{
    s_validate = 0;
}

// Frees the arrays only; the attached spangles belong to whoever attached them.
DvQmkSortManager::~DvQmkSortManager()
{
    QmkHeapFree(_pBlockStatic);
    QmkHeapFree(_pBlockAuto);
    QmkHeapFree(_ppBlockAutoNearToFar);
    QmkHeapFree(_ppBlockAutoFarToNear);
}

// Common to both arrays. Nothing looks for duplicates: a spangle attached twice takes two blocks,
// each with its own drawn bits, and is drawn twice.
bool DvQmkSortManager::Attach(_t_qmkSortManageBlock* blocks, PxSint32* count, QmkSpangleBase* spangle,
                              PxUint32 system, PxSint32 offset)
{
    if (!spangle || !blocks || *count >= _MaxNum) return false;
    _t_qmkSortManageBlock& b = blocks[(*count)++];
    b.pSpangle = spangle;
    b._dv_flags = 0;
    // Only the system bits are known here; Sort adds the group and depth once there is a camera.
    b._dv_sortkey = PxUint64(system & 15u) << 56;
    b._dv_sortkey_rev = 0;
    b._dv_sortgroup = offset + PxSint32(spangle->GetSortGroup());
    b._dv_attr = s_curAttr;
    b._dv_light = s_curLight;
    b._dv_useruniform = s_curUniforms;
    b._dv_qmkflag = s_curQmkFlag;
    return true;
}

QmUint32 DvQmkSortManager::AttachSpangle(QmkSpangleBase* spangle)
{
    return AttachSpangle(spangle, _SortGroupExt, _SortGroupSystem, _SortGroupOffset) ? 1 : 0;
}

bool DvQmkSortManager::AttachSpangle(QmkSpangleBase* spangle, PxUint32, PxUint32 system, PxSint32 offset)
{
    return Attach(_pBlockAuto, &_RegistNumAuto, spangle, system, offset);
}

// Static blocks outlast Release and stay until ClearStaticSpangle; each Sort copies them in behind
// the automatic ones.
bool DvQmkSortManager::AttachStaticSpangle(QmkSpangleBase* spangle, PxUint32, PxUint32 system, PxSint32 offset)
{
    return Attach(_pBlockStatic, &_RegistNumStatic, spangle, system, offset);
}

bool DvQmkSortManager::AttachStaticSpangle(QmkSpangleBase* spangle)
{
    return AttachStaticSpangle(spangle, _SortGroupExt, _SortGroupSystem, _SortGroupOffset);
}

void DvQmkSortManager::Sort(QmkCamera* camera)
{
    // Reset first, so that an early return leaves the draws and GetSorted with nothing instead of
    // stale pointers.
    _SortedNum = 0;
    if (!camera || !Ok()) return;
    for (PxSint32 i = 0; i < _RegistNumAuto; ++i) MakeSortKey(&_pBlockAuto[i], camera);
    // Static blocks get only the room left: with a capacity of 100 and 90 automatic blocks, the
    // first 10 static ones go in. They then count in _RegistNumAuto, so Release must come before
    // the next Sort or they would be appended a second time.
    for (PxSint32 i = 0; i < _RegistNumStatic && _RegistNumAuto < _MaxNum; ++i) {
        _pBlockAuto[_RegistNumAuto] = _pBlockStatic[i];
        MakeSortKey(&_pBlockAuto[_RegistNumAuto++], camera);
    }
    if (_RegistNumAuto == 0) return;
    // This sorts the blocks themselves, so pointers into the array taken before this point would
    // refer to other blocks.
    QuickSort(_pBlockAuto, 0, _RegistNumAuto - 1, [](const _t_qmkSortManageBlock& b) { return b._dv_sortkey; });
    for (PxSint32 i = 0; i < _RegistNumAuto; ++i)
        _ppBlockAutoNearToFar[i] = _ppBlockAutoFarToNear[i] = &_pBlockAuto[i];
    // Only this pointer array needs a second sort; the near-to-far one already follows the order
    // of the blocks.
    QuickSort(_ppBlockAutoFarToNear, 0, _RegistNumAuto - 1,
              [](const _t_qmkSortManageBlock* b) { return b->_dv_sortkey_rev; });
    _SortedNum = _RegistNumAuto;
}

const _t_qmkSortManageBlock* DvQmkSortManager::GetSorted(PxSint32 list, PxSint32 i) const
{
    if (i < 0 || i >= _SortedNum) return nullptr;
    return list ? _ppBlockAutoNearToFar[i] : _ppBlockAutoFarToNear[i];
}

// Mask 1 lets blocks draw opaque again, 2 translucent, 3 both, without a new sort.
void DvQmkSortManager::ClearProcessedFlag(PxUint32 mask)
{
    for (PxSint32 i = 0; i < _RegistNumAuto; ++i) _pBlockAuto[i]._dv_flags &= ~mask;
}

// ---- [drawing] ----------------------------------------------------------------------

// The block's state, lights and uniforms, then the low-level state a runtime
// drawable expects.
static void SetBlockParameters(const _t_qmkSortManageBlock* b)
{
    DvEnv* env = _dvEnvGetRender();
    if (env) {
        env->_setAttribute(b->_dv_attr);
        env->_setLight(b->_dv_light, 1023);
        env->_setUseruniform(b->_dv_useruniform);
    }
    // Environment entries need none of the set-up below. The first one after a runtime drawable
    // invalidates the system context once, since that drawable worked on state set outside it.
    if (!b->_dv_qmkflag) {
        if (s_validate & DV_QMK_SORT_VALIDATE_QMK) ZtInvalidateContext(ZT_CONTEXT_TYPE_SYSTEM);
        s_validate = 0;
        return;
    }
    // Pending context state goes out first; sent later, it could overwrite the direct settings
    // below.
    ZtSendContext();
    if (env) env->_forgetLastAttribute();
    if (!(s_validate & DV_QMK_SORT_VALIDATE_QMK)) {
        // Textures were bound behind the runtime's primitive cache: its next
        // batch sends its own again.
        QmkPopCurrentTexParameter();
        const QmkEnv* qenv = env ? env->GetQmkEnv() : nullptr;
        const PxSint32 maps = qenv ? PxSint32(qenv->GetCurrentMapShadowMapSwitch()) : 0;
        // At most four shadow maps are set up, whatever the environment's count says.
        for (PxSint32 i = 0; i < maps && i < 4; ++i) env->_setupShadowMap(i, i);
        s_validate |= DV_QMK_SORT_VALIDATE_QMK;
    }
    // Repeated for each runtime drawable, as the one before may have left its own offsets, masks
    // or depth state behind.
    for (PxSint32 i = 0; i < ZT_TEXTURE_LAYER_NUM; ++i) {
        qnSetMaterialControlTextureOffsetGL(QNE_TEXTURETYPE_GL(i), QNE_MATCTRLMODE_NONE, 0.0f, 0.0f);
        qnSetMaterialControlTextureLodBiasGL(QNE_TEXTURETYPE_GL(i), QNE_MATCTRLMODE_NONE, 0.0f);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    qnSetPrimitive2DDepthMaskGL(1);
    qnSetPrimitive3DDepthMaskGL(1);
    qnSetPrimitive2DDepthFuncGL(GL_LEQUAL);
    qnSetPrimitive3DDepthFuncGL(GL_LEQUAL);
    qnSetPrimitive2DAlphaMaskGL(1);
    qnSetPrimitive3DAlphaMaskGL(1);
}

// A primitive batch entry right after one of the same blocks: setting its
// blocks sets nothing, so a run of the last one may stay open for its units.
// A block may hold any spangle (the runtime flag is only the state current
// when it was attached), so what it holds is checked before it is read as an
// environment entry.
static bool JoinsHeldRun(const _t_qmkSortManageBlock* prev, const _t_qmkSortManageBlock* b)
{
    // The blocks are compared by pointer, so equal contents at different addresses end the run.
    // The cast gives null for a spangle that is not an environment entry.
    return prev && !prev->_dv_qmkflag && !b->_dv_qmkflag && prev->_dv_attr == b->_dv_attr &&
           prev->_dv_light == b->_dv_light && prev->_dv_useruniform == b->_dv_useruniform &&
           _dvPrimitiveIsBatchEntry(dynamic_cast<const DvQmkEnvEntry*>(b->pSpangle));
}

// The pointer arrays hold this render's order only once Sort ran: a render
// without a camera (or without a scene-runtime environment) draws nothing
// rather than walking an earlier render's pointers.
void DvQmkSortManager::DrawOpaque(PxFloat32, PxSint32 list)
{
    if (_SortedNum == 0) return;
    s_validate = 0;
    _t_qmkSortManageBlock** order = list ? _ppBlockAutoNearToFar : _ppBlockAutoFarToNear;
    const _t_qmkSortManageBlock* prev = nullptr;
    // Held runs must be released after the loop, so the loop has to end without returning early.
    _dvPrimitiveHoldRuns(PX_TRUE);
    for (PxSint32 i = 0; i < _SortedNum; ++i) {
        _t_qmkSortManageBlock* b = order[i];
        QmkSpangleBase* s = b->pSpangle;
        if (!s || (b->_dv_flags & 1u)) continue;
        const PxUint32 action = s->GetDrawActionType();
        const bool trans = s->GetTranslucentFlag() != 0;
        // Bit 3 keeps a block out of this phase, bit 2 out of the translucent one, and bit 4 out
        // of both.
        if (action & 0x18u) continue;
        // With bit 0 the translucent flag picks the single phase in which the block is drawn.
        if ((action & 1u) && trans) continue;
        bool both = false;
        // With bit 1 and the override flag, both phases are drawn back to back in one pass: here
        // for an opaque spangle, in DrawTranslucent for a translucent one. Otherwise each pass
        // draws its own phase.
        if ((action & 2u) && s->CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_BLEND_OVERRIDE)) {
            if (trans) continue;
            both = true;
        }
        // Flushed before the new state is set, so that held primitives are still drawn with the
        // state they were queued under.
        if (!JoinsHeldRun(prev, b)) _dvPrimitiveFlush();
        SetBlockParameters(b);
        s->ServerDraw(1);
        if (both) s->ServerDraw(2);
        b->_dv_flags |= 1u;
        prev = b;
    }
    _dvPrimitiveHoldRuns(PX_FALSE);
}

// Mirrors DrawOpaque with the translucent tests turned round and its own drawn bit, so a block may
// pass through both.
void DvQmkSortManager::DrawTranslucent(PxFloat32, PxSint32 list)
{
    if (_SortedNum == 0) return;
    s_validate = 0;
    _t_qmkSortManageBlock** order = list ? _ppBlockAutoNearToFar : _ppBlockAutoFarToNear;
    const _t_qmkSortManageBlock* prev = nullptr;
    _dvPrimitiveHoldRuns(PX_TRUE);
    for (PxSint32 i = 0; i < _SortedNum; ++i) {
        _t_qmkSortManageBlock* b = order[i];
        QmkSpangleBase* s = b->pSpangle;
        if (!s || (b->_dv_flags & 2u)) continue;
        const PxUint32 action = s->GetDrawActionType();
        const bool trans = s->GetTranslucentFlag() != 0;
        if (action & 0x14u) continue;
        if ((action & 1u) && !trans) continue;
        bool both = false;
        if ((action & 2u) && s->CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_BLEND_OVERRIDE)) {
            if (!trans) continue;
            both = true;
        }
        if (!JoinsHeldRun(prev, b)) _dvPrimitiveFlush();
        SetBlockParameters(b);
        // The opaque part still goes first, so the blended part lies over it.
        if (both) s->ServerDraw(1);
        s->ServerDraw(2);
        b->_dv_flags |= 2u;
        prev = b;
    }
    _dvPrimitiveHoldRuns(PX_FALSE);
}

// ---- [registration] -------------------------------------------------------------------

void _dvQmkSetSortManagerCurrentEnvParameter(const DvAttribute* attr, const DvLightPack* light,
                                             const DvUserUniform* uniforms)
{
    // The values stay in force for every later attachment, in any manager, until set again.
    s_curAttr = attr;
    s_curLight = light;
    s_curUniforms = uniforms;
}
void _dvQmkSetSortManagerCurrentEnv(DvEnv* env) { s_curEnv = env; }
void _dvQmkSetSortManagerCurrentQmkFlag(bool flag) { s_curQmkFlag = flag; }

PxBool _dvQmkSortManagerOpen()
{
    QmkSetSpangleSortManagerMaker(MakeManager);
    // Reads the maker back, so the result tells whether the runtime really holds this one.
    return _qmkGetSpangleSortManagerMaker() == MakeManager ? PX_TRUE : PX_FALSE;
}

void _dvQmkSortManagerClose()
{
    // A maker that somebody else has registered since is left alone.
    if (_qmkGetSpangleSortManagerMaker() == MakeManager) QmkEraseSpangleSortManagerMaker();
}

// ---- [entry] ------------------------------------------------------------------------------

DvQmkEnvEntry::DvQmkEnvEntry()
    : _dv_control_flag(0), _dv_sort_type(0), _dv_sort_group(0), _dv_sort_ext(0), _dv_sort_system(0),
      _dv_matrix(nullptr), _dv_func(nullptr), _dv_data(nullptr), _dv_attribute(nullptr), _dv_light(nullptr),
      _dv_useruniform(nullptr)
{
}

DvQmkEnvEntry::~DvQmkEnvEntry() = default;

// The slot set by _setMatrix must hold two matrices in a row: the local one, read here, and the
// draw one, written here.
void DvQmkEnvEntry::_setDrawMatrix(const PxMatrix* view)
{
    PxMatrix* local = _getLocalMatrix();
    PxMatrix* draw = _getDrawMatrix();
    if (!local) return;
    const PxUint32 c = _dv_control_flag & 0x7F00u;
    // This flag wins over all other camera flags: the local matrix is used as it is and the view
    // is never applied.
    if (c & DV_ATTR_CONTROL_IGNORE_CAMERA) {
        *draw = *local;
        return;
    }
    ZtMulMatrix(draw, view, local);
    if (c == 0) return;
    // Facing corrections are applied only when no camera bit outside 0x7000 is set; several may
    // follow one another on the same matrix.
    if ((c & ~0x7000u) == 0) {
        if (c & DV_ATTR_CONTROL_FACE_CAMERA_X) DvMatrixFixCameraAxisX(draw, draw);
        if (c & DV_ATTR_CONTROL_FACE_CAMERA_Y) DvMatrixFixCameraAxisY(draw, draw);
        if (c & DV_ATTR_CONTROL_FACE_CAMERA_Z) DvMatrixFixCameraAxisZ(draw, draw);
        return;
    }
    // The chosen part is copied back from the local matrix, which removes the view's effect on it.
    if (c & DV_ATTR_CONTROL_KEEP_TRANSLATION) ZtCopyMatrixTranslation(draw, local);
    if (c & DV_ATTR_CONTROL_KEEP_ROTATION) ZtCopyMatrixRotation(draw, local);
}

QmFloat32 DvQmkEnvEntry::GetDistanceToCamera(QmkCamera* camera)
{
    if (!camera || !_dv_matrix) return 0.0f;
    const QmVector* eye = camera->GetPosition();
    // Uses the translation of the local matrix against the camera position, so the result does not
    // depend on the draw matrix.
    const PxFloat32 dx = _dv_matrix->m[12] - eye->x, dy = _dv_matrix->m[13] - eye->y, dz = _dv_matrix->m[14] - eye->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

QmFloat32 DvQmkEnvEntry::GetZDistanceToCamera(QmkCamera*)
{
    // View space looks down negative z, so the negated value is positive in front of the camera,
    // as the sort key expects.
    const PxMatrix* draw = _getDrawMatrix();
    if (!draw) return 0.0f;
    if (_dv_sort_type >= 1 && _dv_sort_type <= 3) {
        PxVector centre(0.0f, 0.0f, 0.0f, 1.0f);
        PxFloat32 radius = 0.0f;
        // When no bounds are found, the values are set again in case the call changed them, and
        // the entry sorts by its origin.
        if (!_dvEntryModelBounds(this, &centre, &radius)) {
            centre = PxVector(0.0f, 0.0f, 0.0f, 1.0f);
            radius = 0.0f;
        }
        PxVector p;
        ZtCalcPoint(&p, draw, &centre);
        // With the centre at view z -10 and radius 2, type 1 gives 10, type 2 the near side at 8
        // and type 3 the far side at 12.
        if (_dv_sort_type == 2) return -p.z - radius;
        if (_dv_sort_type == 3) return -p.z + radius;
        return -p.z;
    }
    return -draw->m[14];
}

void DvQmkEnvEntry::ServerDraw(uint8_t phase)
{
    // An entry without a callback draws nothing. The callback's result is ignored, so the block
    // counts as drawn either way.
    if (_dv_func) _dv_func(this, _dvEnvGetRender(), phase);
}
