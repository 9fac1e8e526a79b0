// Render environments: the environment list, creation, the matrix stack,
// copy-on-write state blocks and their push/pop stacks, queuing and the end
// of frame.
// Sections: [system] [matrix stack] [life] [state blocks] [stacks] [queuing] [scene runtime] [render to texture]
#include "DvEnv.h"
#include "DvCamera.h"
#include "DvNotify.h"
#include "DvQmkSortManager.h"
#include "DvQnObjectSwitch.h"
#include "DvScreen.h"
#include "DvTexture.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "PxHeap.h"

#include <algorithm>
#include <iterator>
#include "QmkEnv.h"
#include "ZtMath.h"

#include <cstring>
#include <new>

// ---- [system] -------------------------------------------------------------------------
namespace {

// ---- module state: game thread only ----
DvEnv*   _dv_env_top = nullptr;       // newest first
// Bound through DvEnvSet and cleared when that environment is destroyed, so DvEnvGet can return
// null and callers such as DvMatrixUnit test for it.
DvEnv*   _dv_env_current = nullptr;
DvEnv*   _dv_env_render = nullptr;    // set only while rendering
PxUint32 s_debugDrawTypeMask = 0;

// The bottom level counts too, so 64 levels allow 63 nested pushes.
constexpr PxSint32 kMatrixLevels = 64;
// StackPush writes ptr[0] to ptr[29] of a unit before it chains another, so the ptr array in
// DvEnvStackUnit must hold at least this many.
constexpr PxSint32 kStackUnitSlots = 30;
// Must stay a power of two, because Create turns it into a bit mask.
constexpr size_t   kEntryAlign = 64;

void* SystemHeapAlloc(size_t size) { return DvSystemHeapAlloc(size); }

}  // namespace

PxBool _dvEnvSystemOpenLibrary()
{
    _dv_env_current = nullptr;
    _dv_env_top = nullptr;
    return PX_TRUE;
}

// Forgets the list without deleting anything in it. An environment that outlives this call can
// still be destroyed, because the destructor checks the head before changing it.
PxBool _dvEnvSystemCloseLibrary()
{
    _dv_env_current = nullptr;
    _dv_env_top = nullptr;
    return PX_TRUE;
}

// Ends the frame for every listed environment, current or not.
void _dvEnvSystemCleanupAll()
{
    for (DvEnv* e = _dv_env_top; e; e = e->_getNext()) e->_cleanupEntry();
}

DvEnv* DvEnvGet() { return _dv_env_current; }

// Null is accepted and unbinds the environment. The scene runtime is told only of a non-null
// QmkEnv, so otherwise it keeps the one it had.
PxBool DvEnvSet(DvEnv* env)
{
    _dv_env_current = env;
    if (env && env->GetQmkEnv()) QmkEnvSet(env->GetQmkEnv());
    return PX_TRUE;
}

DvEnv* _dvEnvGetTop() { return _dv_env_top; }
DvEnv* _dvEnvGetRender() { return _dv_env_render; }
void _dvEnvSetRender(DvEnv* env) { _dv_env_render = env; }

PxUint32 DvEnvSetDebugDrawTypeMask(PxUint32 type)
{
    const PxUint32 old = s_debugDrawTypeMask;
    // Three bits are kept: 12 (binary 1100) is stored as 4. The old mask is returned so that a
    // caller can put it back.
    s_debugDrawTypeMask = type & 7u;
    return old;
}

PxUint32 DvEnvGetDebugDrawTypeMask() { return s_debugDrawTypeMask; }

void DvMatrixUnit()
{
    if (DvEnv* env = DvEnvGet())
        if (PxMatrix* m = env->GetCurrentMatrix()) ZtUnitMatrix(m);
}

// ---- [matrix stack] ---------------------------------------------------------------------

DvMatrixStack::DvMatrixStack(PxSint32 levels, PxHeap* heap)
    : _dv_using_heap(heap), _dv_stack_top(nullptr), _dv_current(nullptr), _dv_stack_max(levels), _dv_stack_current(0)
{
    // A level count of zero or less, or a failed allocation, leaves _dv_stack_top null. Push and
    // Pop then return null, and Create finds out through Ok().
    if (levels <= 0) return;
    const size_t bytes = sizeof(PxMatrix) * size_t(levels);
    void* storage = heap ? heap->Alloc(bytes) : PxHeapAlloc(bytes);
    if (!storage) return;
    _dv_stack_top = static_cast<PxMatrix*>(storage);
    _dv_current = _dv_stack_top;
    ZtUnitMatrix(_dv_current);
}

DvMatrixStack::~DvMatrixStack()
{
    if (!_dv_stack_top) return;
    // The storage must go back to where it came from: the given heap, or the default one if none
    // was given.
    if (_dv_using_heap) _dv_using_heap->Free(_dv_stack_top);
    else PxHeapFree(_dv_stack_top);
}

PxMatrix* DvMatrixStack::Push()
{
    if (!_dv_stack_top) return nullptr;
    // The check comes before the copy below, which writes one level above the current one. With 64
    // levels the index runs from 0 to 63, and a push at 63 is reported and changes nothing.
    if (_dv_stack_current >= _dv_stack_max - 1) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MATRIX_STACK_OVER);
        return nullptr;
    }
    // The new level starts as a copy of its parent, so a caller can multiply onto it and get the
    // parent's transform back with Pop.
    _dv_current[1] = _dv_current[0];
    ++_dv_current;
    ++_dv_stack_current;
    return _dv_current;
}

PxMatrix* DvMatrixStack::Pop()
{
    if (!_dv_stack_top) return nullptr;
    // The bottom level cannot be popped, so a working stack has a current matrix at all times.
    if (_dv_stack_current <= 0) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MATRIX_STACK_UNDER);
        return nullptr;
    }
    --_dv_current;
    --_dv_stack_current;
    return _dv_current;
}

// ---- [life] -------------------------------------------------------------------------------

DvEnv::DvEnv(PxSint32 num_entry)
{
    ZtUnitMatrix(&_dv_matrix_top);
    ZtUnitMatrix(&_dv_matrix_posture);
    _dv_attribute._initialize();
    // Must run before Create, which starts with Destroy and would otherwise free uninitialised
    // pointers.
    _initialize();
    Create(num_entry);
}

void DvEnv::_initialize()
{
    SetTag(PX_TAG('D', 'E', 'N', 'V'));
    _dv_prev = nullptr;
    // Links in at the head. The old head's back pointer is set before the head moves, or the
    // destructor could not unlink from the middle of the list.
    _dv_next = _dv_env_top;
    if (_dv_env_top) _dv_env_top->_dv_prev = this;
    _dv_env_top = this;
    _dv_texture = nullptr;
    _dv_texture_unit = nullptr;
    _dv_control_param = DvDrawControlParam{};
    _dv_matrix_stack = nullptr;
    _dv_attribute_stack = nullptr;
    _dv_light_stack = nullptr;
    _dv_dv_qmk_entry_array = nullptr;
    _dv_entry_buf = nullptr;
    _dv_entry_size = 0;
    _dv_entry_matrix_top = nullptr;
    _dv_entry_num = 0;
    // Both fields are cleared before _setParameter runs below, since it frees this pointer and
    // allocates by this count. With zero it allocates nothing; Create sets the real count later.
    _dv_useruniform = nullptr;
    _dv_useruniform_num = 0;
    m_renderTexSurface = nullptr;
    m_renderDepthSurface = nullptr;
    m_bRenderTexFB = PX_FALSE;
    m_renderPBuffer = nullptr;
    m_pQmkEnv = new QmkEnv(-1, 3);   // null while the scene runtime is down
    for (DvShadowMap*& map : m_shadowMap) map = new DvShadowMap();
    // Used for object entries; primitive and Fennlow entries pass their own fixed sort types.
    m_SortType = 1;
    m_bNoDispElement = PX_FALSE;
    m_bSupressRenderSkip = PX_FALSE;
    m_bDrawScissor = PX_FALSE;
    std::fill(std::begin(m_drawScissor), std::end(m_drawScissor), 0);
    m_hideUserSamplerObject = 0;
    m_ForceDrawObjUserProfile = 0;
    m_bEnableClipping = PX_TRUE;
    m_ForceDrawObjFaceCulling = 0;
    _setParameter();
}

DvEnv::~DvEnv()
{
    _dropRenderTexture();
    Destroy();
    // Clears the module pointers that name this object, so DvEnvGet and _dvEnvGetRender do not
    // return a dead environment.
    if (_dv_env_current == this) _dv_env_current = nullptr;
    if (_dv_env_render == this) _dv_env_render = nullptr;
    if (_dv_prev) _dv_prev->_dv_next = _dv_next;
    else if (_dv_env_top == this) _dv_env_top = _dv_next;
    if (_dv_next) _dv_next->_dv_prev = _dv_prev;
    delete m_pQmkEnv;
    for (DvShadowMap* map : m_shadowMap) delete map;
}

// Can be called again on a live environment: the old stacks, entries and uniforms are dropped
// first. On failure the object stays in the list with its error set, but has no matrix stack and
// no entries, so pushes return null and queuing is reported.
PxBool DvEnv::Create(PxSint32 num_entry)
{
    ClearStatus();
    Destroy();
    _dv_matrix_stack = new (std::nothrow) DvMatrixStack(kMatrixLevels, DvSystemHeapGet());
    bool ok = _dv_matrix_stack && _dv_matrix_stack->Ok();
    // With a count of zero or less the environment is still valid and has a matrix stack, but each
    // attempt to queue an entry fails.
    if (ok && num_entry > 0) {
        _dv_dv_qmk_entry_array = new DvQmkEnvEntry[size_t(num_entry)];   // null while the scene runtime is down
        // One matrix slot per entry, plus 128 spare bytes so that the start can be moved up to an
        // aligned address.
        _dv_entry_buf = SystemHeapAlloc(size_t(num_entry) * kDvEntryMatrixSlot + 128);
        ok = _dv_dv_qmk_entry_array && _dv_entry_buf;
    }
    if (!ok) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_ENV_CREATE);
        SetError();
        Destroy();
        return PX_FALSE;
    }
    if (_dv_entry_buf) {
        // Rounds up to the next multiple of 64: 0x1010 + 63 = 0x104F, and masking gives 0x1040. At
        // most 63 bytes are skipped, which the spare bytes cover. _dv_entry_buf keeps the raw
        // address, because that is the one to free.
        const uintptr_t at = (reinterpret_cast<uintptr_t>(_dv_entry_buf) + kEntryAlign - 1) & ~uintptr_t(kEntryAlign - 1);
        _dv_entry_matrix_top = reinterpret_cast<PxMatrix*>(at);
    }
    _dv_entry_size = num_entry > 0 ? num_entry : 0;
    // Destroy set this to zero, and _setParameter sizes the uniform array by it, so it has to be
    // filled in before that call.
    _dv_useruniform_num = PxSint32(DvSystemGetShaderUserUniformNum());
    _setParameter();
    return PX_TRUE;
}

// Frees the units but not the blocks they point to, which belong to the environment or to entry
// work. The next pointer is read before its unit is freed.
static void FreeStack(DvEnvStackUnit** stack)
{
    for (DvEnvStackUnit* u = *stack; u;) {
        DvEnvStackUnit* next = u->next;
        DvSystemHeapFree(u);
        u = next;
    }
    *stack = nullptr;
}

// Leaves every pointer it frees null, so it can run repeatedly: Create calls it at the start and
// again on failure, and the destructor once more.
void DvEnv::Destroy()
{
    FreeStack(&_dv_attribute_stack);
    FreeStack(&_dv_light_stack);
    delete _dv_matrix_stack;
    _dv_matrix_stack = nullptr;
    delete[] _dv_dv_qmk_entry_array;
    _dv_dv_qmk_entry_array = nullptr;
    DvSystemHeapFree(_dv_entry_buf);
    _dv_entry_buf = nullptr;
    _dv_entry_matrix_top = nullptr;
    _dv_entry_size = 0;
    _dv_entry_num = 0;
    // A copy in entry work goes too: that memory is reused by the next frame.
    _dv_current_useruniform = nullptr;
    _dv_used_useruniform = false;
    DvSystemHeapFree(_dv_useruniform);
    _dv_useruniform = nullptr;
    _dv_useruniform_num = 0;
}

void DvEnv::_setParameter()
{
    // Points back at the environment's own block and drops any copy in entry work. The values in
    // _dv_attribute are not reset here, unlike the light pack below.
    _dv_current_attribute = &_dv_attribute;
    _dv_used_attribute = false;
    _dv_last_set_attribute = nullptr;
    _dv_light = DvLightPack{};
    _dv_light._dv_light_switch = 1023;
    _dv_current_light = &_dv_light;
    _dv_used_light = false;
    _dv_last_set_light = nullptr;
    _dv_last_set_light_mask = 1023;
    DvSystemHeapFree(_dv_useruniform);
    _dv_useruniform = nullptr;
    if (_dv_useruniform_num > 0) {
        // If this fails the pointer stays null: SetUserUniform then does nothing and entries are
        // queued with null uniforms.
        _dv_useruniform = static_cast<DvUserUniform*>(SystemHeapAlloc(sizeof(DvUserUniform) * size_t(_dv_useruniform_num)));
        if (_dv_useruniform)
            for (PxSint32 i = 0; i < _dv_useruniform_num; ++i) _dv_useruniform[i] = DvUserUniform{};
    }
    _dv_current_useruniform = _dv_useruniform;
    _dv_used_useruniform = false;
    _dv_last_set_useruniform = nullptr;
    _dv_camera = nullptr;
    _dv_screen = nullptr;
    _dv_projection_immediate = nullptr;
    ZtUnitMatrix(&_dv_matrix_top);
    _dv_draw_type = DV_DRAW_TYPE_NORMAL;
    _dv_control_param = DvDrawControlParam{};
}

// ---- matrices ----

PxMatrix* DvEnv::PushMatrix() { return _dv_matrix_stack ? _dv_matrix_stack->Push() : nullptr; }
PxMatrix* DvEnv::PopMatrix() { return _dv_matrix_stack ? _dv_matrix_stack->Pop() : nullptr; }
PxMatrix* DvEnv::GetCurrentMatrix() { return _dv_matrix_stack ? _dv_matrix_stack->Current() : nullptr; }

// Reads four values from box. Null switches the scissor off and leaves the old values in place;
// _cleanupEntry also switches it off at the end of the frame.
void DvEnv::SetDrawScissor(const PxSint32* box)
{
    m_bDrawScissor = box ? PX_TRUE : PX_FALSE;
    if (box) std::copy(box, box + 4, m_drawScissor);
}

// Overwrites the top level and leaves the levels below alone. Does nothing without a matrix stack,
// but m itself must not be null.
void DvEnv::SetCurrentMatrix(const PxMatrix* m)
{
    if (PxMatrix* top = GetCurrentMatrix()) *top = *m;
}

PxBool DvEnv::SetStageTextureUnit(PxSint32 stage, DvTextureUnit* unit)
{
    if (stage < 0 || stage >= DV_USER_SAMPLER_NUM) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_ENV_BAD_TEXTURE_STAGE);
        return PX_FALSE;
    }
    // A null unit is accepted and empties the stage, which is what SetStageTextureSurface passes
    // for a null surface.
    _dv_control_param._dv_stage_texture_unit[stage] = unit;
    return PX_TRUE;
}

// n must name one of the texture's surfaces; anything else is reported.
static bool CheckSurfaceIndex(const DvTexture* texture, PxSint32 n)
{
    if (texture && n >= 0 && n < texture->GetTextureSurfaceCount()) return true;
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_INDEX);
    return false;
}

PxBool DvEnv::SetTexture(DvTexture* texture, PxSint32 n)
{
    // A bad texture or index returns before anything is stored, so the previous texture stays
    // selected.
    if (!CheckSurfaceIndex(texture, n)) return PX_FALSE;
    _dv_texture = texture;
    _dv_texture_unit = texture->_getTextureUnit(n);
    return PX_TRUE;
}

void DvEnv::SetTextureSurface(DvTextureSurface* surface)
{
    // Changes the unit but not _dv_texture, which still names whatever SetTexture last stored.
    _dv_texture_unit = surface ? surface->_getTextureUnit() : nullptr;
}

PxBool DvEnv::SetStageTexture(PxSint32 stage, DvTexture* texture, PxSint32 n)
{
    // SetStageTextureUnit repeats this test. Doing it first means a bad stage is reported as such,
    // even if the texture is bad as well.
    if (stage < 0 || stage >= DV_USER_SAMPLER_NUM) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_ENV_BAD_TEXTURE_STAGE);
        return PX_FALSE;
    }
    if (!CheckSurfaceIndex(texture, n)) return PX_FALSE;
    return SetStageTextureUnit(stage, texture->_getTextureUnit(n));
}

PxBool DvEnv::SetStageTextureSurface(PxSint32 stage, DvTextureSurface* surface)
{
    return SetStageTextureUnit(stage, surface ? surface->_getTextureUnit() : nullptr);
}

// ---- [state blocks] ------------------------------------------------------------------------

void* DvEnv::_copyOnWrite(void* current, bool* used, size_t size)
{
    // A set flag means that a queued entry or a push stack holds this block, so it must not change
    // any more. The first write after that moves to a copy and clears the flag, and later writes
    // reuse the copy: queue A, set two values, queue B costs one copy.
    if (!*used) return current;
    *used = false;
    // Entry work lasts for one frame, so _cleanupEntry must bring the final values back into the
    // environment's own blocks.
    void* copy = DvSystemGetEntryWork(size);
    if (!copy) {
        PxErrorPrint("prim buffer full.");
        return current;   // the captured block changes in place
    }
    // A plain byte copy, so the attribute, light and uniform types must stay trivially copyable.
    std::memcpy(copy, current, size);
    return copy;
}

// The way to get a writable block. Fetch the pointer again after anything was queued or pushed,
// since an older one may lead into a block that is now captured.
DvAttribute* DvEnv::_stackAttribute()
{
    _dv_current_attribute =
        static_cast<DvAttribute*>(_copyOnWrite(_dv_current_attribute, &_dv_used_attribute, sizeof(DvAttribute)));
    return _dv_current_attribute;
}

DvLightPack* DvEnv::_stackLight()
{
    _dv_current_light = static_cast<DvLightPack*>(_copyOnWrite(_dv_current_light, &_dv_used_light, sizeof(DvLightPack)));
    return _dv_current_light;
}

DvUserUniform* DvEnv::_stackUserUniform()
{
    if (!_dv_current_useruniform) return nullptr;
    // Entries hold one pointer to the whole array, so changing a single uniform copies all of
    // them.
    _dv_current_useruniform = static_cast<DvUserUniform*>(_copyOnWrite(
        _dv_current_useruniform, &_dv_used_useruniform, sizeof(DvUserUniform) * size_t(_dv_useruniform_num)));
    return _dv_current_useruniform;
}

const DvAttribute* DvEnv::_getAttribute()
{
    // Handing out the pointer freezes the block: the next write goes through _copyOnWrite and
    // lands in a copy.
    _dv_used_attribute = true;
    return _dv_current_attribute;
}

const DvLightPack* DvEnv::_getLight()
{
    _dv_used_light = true;
    _dv_current_light->_updateLightSlot();
    return _dv_current_light;
}

const DvUserUniform* DvEnv::_getUseruniform()
{
    // Without a uniform array there is nothing to protect, so the flag stays clear and null is
    // returned.
    if (_dv_current_useruniform) _dv_used_useruniform = true;
    return _dv_current_useruniform;
}

void DvEnv::SetUserUniform(PxSint32 n, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w, DvUserUniformType type)
{
    // An index out of range is ignored without a report. The test comes before _stackUserUniform,
    // so a bad index does not cost a copy.
    if (n < 0 || n >= _dv_useruniform_num) return;
    DvUserUniform* u = _stackUserUniform();
    if (!u) return;
    u[n].type = type;
    u[n].uniform[0] = x;
    u[n].uniform[1] = y;
    u[n].uniform[2] = z;
    u[n].uniform[3] = w;
}

void DvEnv::SetUserUniform(PxSint32 n, const PxVector* v, DvUserUniformType type)
{
    SetUserUniform(n, v->x, v->y, v->z, v->w, type);
}

// ---- [stacks] ------------------------------------------------------------------------------

static bool StackPush(DvEnvStackUnit** stack, const void* block)
{
    DvEnvStackUnit* top = *stack;
    // The 31st push finds the first unit full and chains a second in front of it. If that
    // allocation fails the stack is unchanged.
    if (!top || top->num >= kStackUnitSlots) {
        auto* unit = static_cast<DvEnvStackUnit*>(DvSystemHeapAlloc(sizeof(DvEnvStackUnit)));
        if (!unit) return false;
        unit->next = top;
        unit->num = 0;
        *stack = top = unit;
    }
    // Stores the pointer and not the contents, so the caller has to make sure the block is not
    // written to afterwards.
    top->ptr[top->num++] = block;
    return true;
}

static const void* StackPop(DvEnvStackUnit** stack)
{
    DvEnvStackUnit* top = *stack;
    if (!top || top->num == 0) return nullptr;
    const void* block = top->ptr[--top->num];
    // An emptied unit is freed at once. After 31 pushes, one pop frees the second unit and the
    // first, still holding 30, is on top again.
    if (top->num == 0) {
        *stack = top->next;
        DvSystemHeapFree(top);
    }
    return block;
}

PxBool DvEnv::PushAttribute()
{
    if (!StackPush(&_dv_attribute_stack, _dv_current_attribute)) {
        PxErrorPrint("attr stack over.");
        return PX_FALSE;
    }
    // Nothing may have been queued with this block yet, so the flag is set by hand to force a
    // copy. The pushed block then keeps its values while later changes go to the copy.
    _dv_used_attribute = true;
    _stackAttribute();
    return PX_TRUE;
}

PxBool DvEnv::PopAttribute()
{
    const void* block = StackPop(&_dv_attribute_stack);
    if (!block) {
        PxErrorPrint("attr stack under.");
        return PX_FALSE;
    }
    // Goes through _stackAttribute because an entry queued since the push may hold the current
    // block; restoring straight into it would change that entry.
    DvAttribute* cur = _stackAttribute();
    // Both are the same block if no copy could be made at the push, and memcpy must not be given
    // overlapping memory.
    if (cur != block) std::memcpy(cur, block, sizeof(DvAttribute));
    return PX_TRUE;
}

PxBool DvEnv::PushLight()
{
    if (!StackPush(&_dv_light_stack, _dv_current_light)) {
        PxErrorPrint("light stack over.");
        return PX_FALSE;
    }
    // Forces the copy, as in PushAttribute.
    _dv_used_light = true;
    _stackLight();
    return PX_TRUE;
}

PxBool DvEnv::PopLight()
{
    const void* block = StackPop(&_dv_light_stack);
    if (!block) {
        PxErrorPrint("light stack under.");
        return PX_FALSE;
    }
    // Takes a writable pack first, so entries queued since the push keep their lights.
    DvLightPack* cur = _stackLight();
    if (cur != block) std::memcpy(cur, block, sizeof(DvLightPack));
    return PX_TRUE;
}

// ---- [queuing] ----------------------------------------------------------------------------

DvQmkEnvEntry* DvEnv::_getDvQmkEntryObject() { return _getDvQmkEntry(7, 2, m_SortType); }
DvQmkEnvEntry* DvEnv::_getDvQmkEntryPrimitive() { return _getDvQmkEntry(7, 2, 4); }
DvQmkEnvEntry* DvEnv::_getDvQmkEntryFennlow() { return _getDvQmkEntry(7, 2, 5); }
void* DvEnv::_getEntryWork(size_t size) { return DvSystemGetEntryWork(size); }

DvQmkEnvEntry* DvEnv::_getDvQmkEntry(PxUint32 ext, PxUint32 system, PxUint32 sorttype)
{
    // The entry array has a fixed size and does not grow. Callers must handle null, which also
    // comes back when the environment was created without entries.
    if (_dv_entry_num >= _dv_entry_size || !_dv_dv_qmk_entry_array) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_ENV_ENTRY_ALLOCATION);
        return nullptr;
    }
    DvQmkEnvEntry* e = &_dv_dv_qmk_entry_array[_dv_entry_num];
    e->_setControlFlag(_dv_current_attribute->_getControl());
    e->_setSortGroup(_dv_current_attribute->_getSortGroup());
    e->_setSortType(sorttype);
    e->_setSortSystem(system);
    e->_setSortExt(ext);
    // Two matrices per entry: entry 3 gets matrices 6 and 7. This has to precede the write through
    // _getLocalMatrix below.
    e->_setMatrix(_dv_entry_matrix_top + 2 * _dv_entry_num);
    e->_setDrawCallback(nullptr, nullptr);
    // Copied by value, so later pushes, pops and changes of the current matrix do not reach
    // entries already queued.
    if (const PxMatrix* top = GetCurrentMatrix()) *e->_getLocalMatrix() = *top;
    else ZtUnitMatrix(e->_getLocalMatrix());
    // These three calls capture the current blocks and mark them used. Entries queued with no
    // state change between them share the same pointers, which lets _setAttribute and _setLight
    // skip repeated work.
    e->_setAttribute(_getAttribute());
    e->_setLight(_getLight());
    e->_setUseruniform(_getUseruniform());
    ++_dv_entry_num;
    return e;
}

DvQmkEnvEntry* DvEnv::_getEntry(PxSint32 i) const
{
    // Slots at or past _dv_entry_num may hold an earlier frame's data, so they are not returned.
    return i >= 0 && i < _dv_entry_num ? &_dv_dv_qmk_entry_array[i] : nullptr;
}

void DvEnv::_cleanupEntry()
{
    // State set during a frame carries over to the next. The latest values may be in a copy in
    // entry work, so they are brought home before the pointer is reset. Pushed values are not
    // restored.
    if (_dv_current_attribute != &_dv_attribute) _dv_attribute = *_dv_current_attribute;
    _dv_current_attribute = &_dv_attribute;
    _dv_used_attribute = false;
    if (_dv_current_light != &_dv_light) _dv_light = *_dv_current_light;
    _dv_current_light = &_dv_light;
    _dv_used_light = false;
    if (_dv_useruniform) {
        if (_dv_current_useruniform && _dv_current_useruniform != _dv_useruniform)
            std::memcpy(_dv_useruniform, _dv_current_useruniform, sizeof(DvUserUniform) * size_t(_dv_useruniform_num));
        _dv_current_useruniform = _dv_useruniform;
        _dv_used_useruniform = false;
    }
    // What was pushed may point into the frame's entry work, which is reused
    // next frame: a left stack is reported and dropped.
    if (_dv_attribute_stack && _dv_attribute_stack->num > 0) PxErrorPrint("Attr stack was left.");
    if (_dv_light_stack && _dv_light_stack->num > 0) PxErrorPrint("Light stack was left.");
    FreeStack(&_dv_attribute_stack);
    FreeStack(&_dv_light_stack);
    _dv_entry_num = 0;
    // The last-set checks compare addresses. Next frame a different block can land at the same
    // address in the reused memory, and without this reset it would be skipped as already applied.
    _dv_last_set_attribute = nullptr;
    _dv_last_set_light = nullptr;
    _dv_last_set_useruniform = nullptr;
    m_bDrawScissor = PX_FALSE;
}

// ---- applying snapshots ----

void DvEnv::_setAttribute(const DvAttribute* attr)
{
    // Comparing pointers is enough because a captured block is not meant to change: the same
    // address means the same values.
    if (!attr || attr == _dv_last_set_attribute) return;
    attr->_setupModel(this);
    _dv_last_set_attribute = attr;
}

void DvEnv::_setLight(const DvLightPack* light, PxUint32 mask)
{
    // The mask is compared as well, since one light pack can be applied with different masks.
    if (!light || (light == _dv_last_set_light && mask == _dv_last_set_light_mask)) return;
    // Without a camera the lights take the identity view, not the last camera's.
    light->_setup(_dv_camera ? &_dv_matrix_top : nullptr, mask);
    _dv_last_set_light = light;
    _dv_last_set_light_mask = mask;
}


// ---- [scene runtime] -------------------------------------------------------------------------

PxBool DvEnv::SetQmkCamera()
{
    // Needs both the scene runtime and a camera; otherwise nothing is passed on and the caller
    // gets false.
    if (!m_pQmkEnv || !_dv_camera) return PX_FALSE;
    const PxVector* p = _dv_camera->GetPosition();
    const PxVector* t = _dv_camera->GetTarget();
    const PxVector* u = _dv_camera->GetUpVector();
    const QmVector eye(p->x, p->y, p->z), target(t->x, t->y, t->z), up(u->x, u->y, u->z);
    m_pQmkEnv->SetApplicationCamera(&eye, &target, &up, _dv_camera->GetQNFovy(), _dv_camera->GetQNZNear(),
                                    _dv_camera->GetQNZFar(), _dv_camera->GetQNAspect());
    return PX_TRUE;
}

void DvEnv::SetQmkDrawShadowMap(PxBool on)
{
    if (m_pQmkEnv) m_pQmkEnv->SetCurrentDrawShadowMapSwitch(on ? 1 : 0);
}

void DvEnv::SetQmkMapShadowMap(PxUint32 count)
{
    if (m_pQmkEnv) m_pQmkEnv->SetCurrentMapShadowMapSwitch(count);
}

void DvEnv::SetQmkDrawShadowPolygonOffset(PxFloat32 factor, PxFloat32 units)
{
    if (!m_pQmkEnv) return;
    m_pQmkEnv->SetCurrentDrawShadowMapOffsetFactor(factor);
    m_pQmkEnv->SetCurrentDrawShadowMapOffsetUnits(units);
}

void DvEnv::SetShadowMapParam(PxSint32 slot, DvTextureSurface* surface, const PxMatrix* m, PxFloat32 r, PxFloat32 g,
                              PxFloat32 b)
{
    // A bad slot is ignored silently here, while _setupShadowMap returns false for one.
    if (slot < 0 || slot >= 4) return;
    m_shadowMap[slot]->SetShadowParam(surface, m, r, g, b);
}

PxBool DvEnv::_setupShadowMap(PxSint32 stage, PxSint32 slot)
{
    if (slot < 0 || slot >= 4) return PX_FALSE;
    return m_shadowMap[slot]->_setup(stage);
}

void DvEnv::SetHideUserSampleredObject(QNF_DRAWOBJ flags)
{
    // Keeps the top six bits, 58 to 63, and drops the rest. The value is stored even when there is
    // no scene runtime to pass it to.
    m_hideUserSamplerObject = flags & 0xFC00000000000000ull;
    if (m_pQmkEnv) m_pQmkEnv->SetHideUserSampleredObject(m_hideUserSamplerObject);
}

void DvEnv::SetForceDrawObjShaderUserProfile(PxUint32 profile)
{
    // Held as draw-flag bits, while the runtime gets the plain low byte: a profile of 0x1FF
    // reaches it as 0xFF.
    m_ForceDrawObjUserProfile = DvDrawFlagUserProfile(profile);
    if (m_pQmkEnv) m_pQmkEnv->SetAddObjectProfile(profile & 0xFFu);
}

PxUint32 DvEnv::GetForceDrawObjShaderUserProfile() const
{
    // Undoes the packing by masking out the profile field and shifting it down to a plain number.
    return PxUint32((m_ForceDrawObjUserProfile & DV_DRAWFLAG_USER_PROFILE_MASK) >> DV_DRAWFLAG_USER_PROFILE_SHIFT);
}

void DvEnv::SetForceDrawObjFaceCulling(QNF_DRAWOBJ flags)
{
    // Bits outside the culling mask are dropped, so a caller can pass a full set of draw flags.
    m_ForceDrawObjFaceCulling = flags & QNF_DRAWOBJ_CULL_MASK;
    if (m_pQmkEnv) m_pQmkEnv->SetForceFaceCulling(m_ForceDrawObjFaceCulling);
}

void DvEnv::SetClippingEnable(PxBool on)
{
    m_bEnableClipping = on ? PX_TRUE : PX_FALSE;
    if (m_pQmkEnv) m_pQmkEnv->SetObjectClippingEnable(on ? 1 : 0);
}

// ---- [render to texture] ------------------------------------------------------------------------

void DvEnv::_dropRenderTexture()
{
    // The pixel buffer is owned here and deleted; the two surfaces are borrowed and merely
    // forgotten.
    delete m_renderPBuffer;
    m_renderPBuffer = nullptr;
    m_renderTexSurface = nullptr;
    m_renderDepthSurface = nullptr;
    m_bRenderTexFB = PX_FALSE;
}

void DvEnv::_setRenderTextureSurface(DvTextureSurface* colour, DvTextureSurface* depth, PxBool copy)
{
    // Selecting the same colour surface in the same mode keeps the existing buffer. With no
    // surface before or after, the mode does not matter.
    if (colour == m_renderTexSurface && (!colour || bool(copy) == bool(m_bRenderTexFB))) return;
    // A pixel buffer goes with a target set without copy, so leaving such a target releases it.
    if (m_renderTexSurface && !m_bRenderTexFB) {
        delete m_renderPBuffer;
        m_renderPBuffer = nullptr;
    }
    m_renderTexSurface = colour;
    m_renderDepthSurface = depth;
    m_bRenderTexFB = colour ? copy : PX_FALSE;
    // In copy mode no pixel buffer is made.
    if (colour && !copy) _makePbuffer(colour, depth);
}

PxBool DvEnv::_makePbuffer(DvTextureSurface* colour, DvTextureSurface* depth)
{
    PxSint32 w = _dvRenderTargetSurfaceWidth(colour), h = _dvRenderTargetSurfaceHeight(colour);
    // A screen, if set, decides the size of the pixel buffer; the textures below keep the sizes of
    // their own surfaces.
    if (_dv_screen) {
        w = PxSint32(_dv_screen->GetWidth());
        h = PxSint32(_dv_screen->GetHeight());
    }
    delete m_renderPBuffer;
    m_renderPBuffer = new (std::nothrow) DvPBuffer(w, h, 0);
    // Covers both a failed allocation and a buffer that was allocated but could not be set up.
    // Either way m_renderPBuffer ends up null.
    if (!m_renderPBuffer || !m_renderPBuffer->Ok()) {
        delete m_renderPBuffer;
        m_renderPBuffer = nullptr;
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_ENV_RENDERTEX_BUFFER_SETUP);
        return PX_FALSE;
    }
    if (const PxUint32 name = _dvRenderTargetSurfaceName(depth)) {
        // A border depth of 1.0 is the far end of the range. With the LEQUAL compare below, a
        // lookup outside the map passes: a reference of 0.7 is not greater than 1.0, so the point
        // counts as unshadowed.
        const GLfloat border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glBindTexture(GL_TEXTURE_2D, name);
        // Null data reserves storage without filling it, so the contents are undefined until
        // something is rendered or copied in.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, _dvRenderTargetSurfaceWidth(depth),
                     _dvRenderTargetSurfaceHeight(depth), 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        // The default minifying filter expects mipmaps. Level 0 is the only one defined here, so
        // without this setting the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Makes a lookup return the result of the depth comparison instead of the stored depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    }
    if (const PxUint32 name = _dvRenderTargetSurfaceName(colour)) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _dvRenderTargetSurfaceWidth(colour), _dvRenderTargetSurfaceHeight(colour),
                     0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Keeps filtering at the border from blending in texels of the opposite edge, as the
        // default repeat mode would.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Leaves no 2D texture bound on the active unit. The caller's earlier binding is not restored.
    glBindTexture(GL_TEXTURE_2D, 0);
    return PX_TRUE;
}
