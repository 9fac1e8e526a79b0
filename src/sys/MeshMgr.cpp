// Mesh manager: the mesh list, the frame's draws with flash, scattering,
// light, shadow and transparency settings, batching and level of detail.
// Sections: [module state] [seams] [array list] [blob shadows] [manager]
//           [list] [drawing] [debug graphic options]
#include "MeshMgr.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvObject3D.h"
#include "Mesh.h"
#include "PxError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

// ---- [module state] --------------------------------------------------------------
CMeshManager* g_pMeshMan = nullptr;

namespace {
// The registered table is kept by address, not copied, so it must stay alive while registered.
// Each wrapper below tests both the table and its own entry, so a table may leave entries null.
const MeshMgrLighting*  s_lighting = nullptr;
const MeshMgrDebugMenu* s_menu = nullptr;

// The report carries the expression as the system writes it.
#if PX_DEBUG
#define MESHMAN_ASSERT(cond, text) \
    do { if (!(cond)) _pxErrorAssertStop(text, __FILE__, __LINE__); } while (0)
#else
// Without PX_DEBUG the condition is not evaluated at all, so it must not have side effects the
// code relies on.
#define MESHMAN_ASSERT(cond, text) ((void)0)
#endif

// Fog beyond any visible depth: the flash strength holds over the whole view.
constexpr PxFloat32 kFlashFogFar = -1.0e14f;
constexpr PxFloat32 kFlashAlphaMax = 0.99f;
constexpr PxFloat32 kOpaqueAlpha = 0.99f;
constexpr PxUint32  kControlTranslucent = 1u << 3;
constexpr PxUint32  kControlIgnoreLight = 1u << 4;
constexpr PxUint32  kControlIgnoreFragLight = 1u << 23;
constexpr int       kMainCamera = 5;

// ---- [seams] ---------------------------------------------------------------------
// The lighting facades as the manager calls them; nothing without a registration.
void LightMgr_SetLightScene(int category, const PxVector* pos)
{
    if (s_lighting && s_lighting->setLightScene) s_lighting->setLightScene(category, pos);
}
void LSMgr_SetLightScatteringEnable(PxBool on)
{
    if (s_lighting && s_lighting->scatteringEnable) s_lighting->scatteringEnable(on);
}
void LSMgr_calcUserUniform(int category)
{
    if (s_lighting && s_lighting->calcUserUniform) s_lighting->calcUserUniform(category);
}
void LSMgr_SetLightScatteringEnv(DvEnv* env, PxBool ground, int a, int b)
{
    if (s_lighting && s_lighting->scatteringEnv) s_lighting->scatteringEnv(env, ground, a, b);
}
void LSMgr_ResetLightScatteringEnv(DvEnv* env)
{
    if (s_lighting && s_lighting->resetScatteringEnv) s_lighting->resetScatteringEnv(env);
}
void ShadowMgr_SetShadowCast(DvEnv* env)
{
    if (s_lighting && s_lighting->setShadowCast) s_lighting->setShadowCast(env);
}
void ShadowMgr_ClearShadowCast(DvEnv* env)
{
    if (s_lighting && s_lighting->clearShadowCast) s_lighting->clearShadowCast(env);
}
void ShadowMgr_ClearDrawShadow(DvEnv* env)
{
    if (s_lighting && s_lighting->clearDrawShadow) s_lighting->clearDrawShadow(env);
}
void CircleShadowDraw(CMesh* mesh, const CIRCLESHADOW_NODE* table)
{
    if (s_lighting && s_lighting->drawCircleShadow) s_lighting->drawCircleShadow(mesh, table);
}

#if PX_DEBUG
void DebugMenuAddToggle(const char* path, const char* item, PxBool* flag)
{
    if (s_menu && s_menu->addToggle) s_menu->addToggle(path, item, flag);
}
void DebugMenuAddSet(const char* path, const char* item, PxSint32* target, PxSint32 value)
{
    if (s_menu && s_menu->addSet) s_menu->addSet(path, item, target, value);
}
void DebugMenuAddAdjustB(const char* path, const char* item, PxFloat32* value, PxFloat32 step,
                         PxFloat32 lower, PxFloat32 upper, const char* format)
{
    if (s_menu && s_menu->addAdjustB)
        s_menu->addAdjustB(path, item, value, step, lower, upper, format, nullptr, nullptr);
}
void DebugMenuDelete(const char* path, const char* item)
{
    if (s_menu && s_menu->remove) s_menu->remove(path, item);
}
#endif

// Fog of the current attribute, saved around a flash.
struct SavedFog {
    // A flash overwrites the fog of the environment, so DrawAll takes this copy first and must
    // call Restore on every way out of the loop body, or the next mesh would inherit the flash
    // fog.
    PxBool    on;
    PxFloat32 fnear, ffar, fmin, fmax;
    PxUint32  color;
    void Save(DvEnv* env)
    {
        on = env->GetFogEnable();
        fnear = env->GetFogParamNear();
        ffar = env->GetFogParamFar();
        fmin = env->GetFogParamMin();
        fmax = env->GetFogParamMax();
        color = env->GetFogColor();
    }
    void Restore(DvEnv* env) const
    {
        env->SetFogEnable(on);
        env->SetFogParam(fnear, ffar, fmin, fmax);
        env->SetFogColor(color);
    }
};
}  // namespace

// Stores the caller's pointer; null switches the lighting calls off again.
void MeshMan_SetLighting(const MeshMgrLighting* lighting) { s_lighting = lighting; }
void MeshMan_SetDebugMenu(const MeshMgrDebugMenu* menu) { s_menu = menu; }

// ---- [array list] ----------------------------------------------------------------

CMeshArrayList::CMeshArrayList(ArrayListType type, PxUint32 BytesPerEntry)
    : m_ArrayListType(type),
      m_pData(nullptr),
      m_BytesPerEntry(type == AL_REFERENCE ? PxUint32(sizeof(void*)) : BytesPerEntry),
      m_NumEntries(0),
      m_NumEntriesAllocated(0)
{
}

// Frees the entry storage only. What the pointers of an AL_REFERENCE list point to stays alive;
// DeleteAll is the way to delete the meshes too.
CMeshArrayList::~CMeshArrayList() { std::free(m_pData); }

// Appends one entry, doubling the storage when it is full: 16 entries first, then 32, then 64.
// Returns 0 with the list unchanged when the entry size is 0, the new size does not fit or the
// allocation fails.
PxBool CMeshArrayList::Add(void* pEntry)
{
    if (m_BytesPerEntry == 0) return 0;
    if (m_NumEntries >= m_NumEntriesAllocated) {
        // Computed in 64 bits so that doubling a large 32-bit count cannot wrap to a small
        // capacity before the range test.
        const PxUint64 capacity = m_NumEntriesAllocated ? PxUint64(m_NumEntriesAllocated) * 2 : 16;
        const PxUint64 bytes = capacity * m_BytesPerEntry;
        if (capacity > 0xFFFFFFFFu || bytes > SIZE_MAX) return 0;
        auto* data = static_cast<PxUint8*>(std::malloc(size_t(bytes)));
        if (!data) return 0;
        // The old block is released only after its entries are copied, and a failed allocation has
        // already returned, so no entry is lost.
        if (m_pData) std::memcpy(data, m_pData, size_t(m_NumEntries) * m_BytesPerEntry);
        std::free(m_pData);
        m_pData = data;
        m_NumEntriesAllocated = PxUint32(capacity);
    }
    PxUint8* slot = m_pData + size_t(m_NumEntries) * m_BytesPerEntry;
    // A reference list stores the pointer value itself, hence the address of pEntry. A value list
    // copies the bytes pEntry points to, so its entries must be types that can be copied with
    // memcpy.
    if (m_ArrayListType == AL_REFERENCE)
        std::memcpy(slot, &pEntry, sizeof(void*));
    else
        std::memcpy(slot, pEntry, m_BytesPerEntry);
    ++m_NumEntries;
    return 1;
}

// Closes the gap by moving the later entries down one place, which keeps their order: removing
// entry 1 of 4 moves two entries. Indices after Entry shift by one, and the capacity is kept.
void CMeshArrayList::Remove(PxUint32 Entry)
{
    if (!PX_VERIFY(Entry < m_NumEntries)) return;
    PxUint8* at = m_pData + size_t(Entry) * m_BytesPerEntry;
    std::memmove(at, at + m_BytesPerEntry, size_t(m_NumEntries - Entry - 1) * m_BytesPerEntry);
    --m_NumEntries;
}

// For a value list the result points into the storage, so it goes stale when Add grows the list
// and refers to another entry after a Remove before it. For a reference list it is the stored
// pointer. An index out of range gives null.
void* CMeshArrayList::GetPtr(PxUint32 Entry)
{
    if (!PX_VERIFY(Entry < m_NumEntries)) return nullptr;
    PxUint8* at = m_pData + size_t(Entry) * m_BytesPerEntry;
    if (m_ArrayListType == AL_VALUE) return at;
    void* p;
    std::memcpy(&p, at, sizeof(void*));
    return p;
}

// Linear search. Reference lists compare the pointer itself; value lists compare the bytes p
// points to, padding included.
PxBool CMeshArrayList::Contains(void* p) const
{
    for (PxUint32 i = 0; i < m_NumEntries; ++i) {
        const PxUint8* at = m_pData + size_t(i) * m_BytesPerEntry;
        if (m_ArrayListType == AL_REFERENCE ? std::memcmp(at, &p, sizeof(void*)) == 0
                                            : std::memcmp(at, p, m_BytesPerEntry) == 0)
            return 1;
    }
    return 0;
}

// ---- [blob shadows] ----------------------------------------------------------------

const CIRCLESHADOW_NODE NodeTableHuman[] = {
    {3, 17, 15}, {3, 15, 13}, {3, 13, 11}, {3, 11, 3}, {3, 10, 8}, {3, 8, 6}, {3, 6, 4},
    {3, 4, 3},   {3, 32, 36}, {3, 36, 38}, {3, 21, 25}, {3, 25, 27}, {5, 3, 20}, {5, 20, 31},
    {-1.0f, 0, 0},
};
// The drawing call receives a table without a count, so the row that begins with -1.0f is what
// marks its end. Keep it last in each table.
const CIRCLESHADOW_NODE NodeTableHumanEx1[] = {
    {3, 18, 16},   {3, 16, 14},    {3, 14, 12}, {3, 12, 3}, {3, 10, 8}, {3, 8, 6}, {3, 6, 4},
    {3, 4, 3},     {3, 98, 102},   {3, 102, 104}, {3, 23, 27}, {3, 27, 29}, {5, 3, 22}, {5, 22, 64},
    {-1.0f, 0, 0},
};
const CIRCLESHADOW_NODE NodeTableGun[] = {{2, 0, 5}, {-1.0f, 0, 0}};
const CIRCLESHADOW_NODE NodeTableGrenade[] = {{2, 0, 0}, {-1.0f, 0, 0}};

// Types 1 and 3 share one table. Type 0 and unknown types give null, which makes
// DrawCircleShadowAll skip the mesh.
const CIRCLESHADOW_NODE* MeshMan_CircleShadowTable(int type)
{
    switch (type) {
    case 1:
    case 3: return NodeTableHumanEx1;
    case 2: return NodeTableHuman;
    case 4: return NodeTableGun;
    case 5: return NodeTableGrenade;
    default: return nullptr;
    }
}

// ---- [manager] ---------------------------------------------------------------------

CMeshManager::CMeshManager()
    : m_pMeshList(nullptr),
      m_pPreMeshList(nullptr),
      m_bMultiDraw(0),
      m_MultiDrawModelNum(0),
      m_bDrawed(new PxUint8[MULTIDRAW_MAX]()),
      m_MultiDrawMatrix(new PxMatrix[MULTIDRAW_MAX]()),
      m_pMultiDrawMotion(new DvMotion*[MULTIDRAW_MAX]()),
      m_MultiDrawFrame(new PxFloat32[MULTIDRAW_MAX]()),
      m_Scattering{0, 0},
      m_LodDist(-100.0f)
{
    // Every category starts visible; Passes and DrawCircleShadowAll read these switches.
    for (PxBool& on : m_bDrawCategory) on = 1;
    Cleanup();
#if PX_DEBUG
    // The range is negative because the distance is compared with a view-space z, which falls as a
    // mesh moves away in front of the camera.
    DebugMenuAddAdjustB("Mesh", "LOD Distance", &m_LodDist, 1.0f, -1000.0f, -1.0f, "%4.0f");
    DebugMenuAddToggle("Mesh", "MultiDraw", &m_bMultiDraw);
    static constexpr struct { const char* name; int category; } kCategoryItems[] = {
        {"BG", 0}, {"Enemy", 1}, {"Obj", 4}, {"Hand", 5}, {"Etc", 6},
    };
    // The menu receives the addresses of members, so these entries must not outlive the manager;
    // the destructor removes them.
    for (const auto& it : kCategoryItems)
        DebugMenuAddToggle("Mesh|DrawCategory", it.name, &m_bDrawCategory[it.category]);
    static constexpr const char* kScatterItems[] = {
        "No Scattering", "Scattering with TimeLight", "Scattering with StageLight",
    };
    // The item index is the stored value: 0 turns scattering off in DrawAll, 1 and 2 turn it on,
    // and 2 also selects a uniform set for categories 0 and 1.
    for (PxSint32 v = 0; v < 3; ++v) DebugMenuAddSet("LightScattering|GroundType", kScatterItems[v], &m_Scattering[0], v);
    for (PxSint32 v = 0; v < 3; ++v) DebugMenuAddSet("LightScattering|SkyType", kScatterItems[v], &m_Scattering[1], v);
    DbgSetupGraphicOptions();
#endif
}

CMeshManager::~CMeshManager()
{
#if PX_DEBUG
    // The menu goes first, while the members its entries point to still exist.
    DebugMenuDelete("Mesh", nullptr);
    DebugMenuDelete("LightScattering|GroundType", nullptr);
    DebugMenuDelete("LightScattering|SkyType", nullptr);
#endif
    delete[] m_bDrawed;
    delete[] m_MultiDrawMatrix;
    delete[] m_pMultiDrawMotion;
    delete[] m_MultiDrawFrame;
    Cleanup();
}

// Deletes the meshes as well as the entries. Each mesh leaves the list before its destructor runs,
// so code called from there does not find a dying mesh in the list. Reading entry 0 and the count
// anew each time also copes with a destructor that shortens the list.
void CMeshManager::DeleteAll(CMeshArrayList* list)
{
    while (list->Count() != 0) {
        auto* mesh = static_cast<CMesh*>(list->GetPtr(0));
        list->Remove(0);
        delete mesh;
    }
}

// The manager owns the meshes in both lists, so they are deleted here. The pointers are set to
// null afterwards, which makes a repeated call harmless: the constructor, Create and the
// destructor all call it.
void CMeshManager::Cleanup()
{
    if (m_pPreMeshList) {
        DeleteAll(m_pPreMeshList);
        delete m_pPreMeshList;
        m_pPreMeshList = nullptr;
    }
    if (m_pMeshList) {
        DeleteAll(m_pMeshList);
        delete m_pMeshList;
        m_pMeshList = nullptr;
    }
}

// Starts over: meshes still held from before are deleted. The main list is not made here but by
// the first Add.
PxBool CMeshManager::Create()
{
    Cleanup();
    m_pPreMeshList = new (std::nothrow) CMeshArrayList(AL_REFERENCE, sizeof(CMesh*));
    MESHMAN_ASSERT(nullptr != m_pPreMeshList, "NULL!=m_pPreMeshList");
    return 1;
}

// ---- [list] -------------------------------------------------------------------------

PxBool CMeshManager::Add(CMesh* mesh)
{
    if (!mesh) return 0;
    if (!m_pMeshList) {
        m_pMeshList = new (std::nothrow) CMeshArrayList(AL_REFERENCE, sizeof(CMesh*));
        if (!m_pMeshList) return 0;
    }
    // A mesh listed twice would be drawn twice and, worse, deleted twice by DeleteAll, so a
    // duplicate is refused with 0.
    if (m_pMeshList->Contains(mesh)) return 0;
    return m_pMeshList->Add(mesh);
}

// Takes the mesh out without deleting it, so the caller has to delete it from then on. A mesh not
// in the list changes nothing.
void CMeshManager::Remove(CMesh* mesh)
{
    for (PxUint32 i = 0; i < Count(); ++i) {
        if (m_pMeshList->GetPtr(i) == mesh) {
            m_pMeshList->Remove(i);
            return;
        }
    }
}

// Hands the mesh back to the caller, who then owns it; null for an index past the end.
CMesh* CMeshManager::Remove(PxUint32 index)
{
    if (index >= Count()) return nullptr;
    auto* mesh = static_cast<CMesh*>(m_pMeshList->GetPtr(index));
    m_pMeshList->Remove(index);
    return mesh;
}

// Unlike the two Remove overloads, this deletes the meshes it takes out.
void CMeshManager::RemoveCategory(int Category)
{
    PxUint32 i = 0;
    while (i < Count()) {
        auto* mesh = static_cast<CMesh*>(m_pMeshList->GetPtr(i));
        if (mesh->GetCategory() == Category) {
            // The next entry slides into position i, so i stays put here; advancing it would skip
            // that entry.
            m_pMeshList->Remove(i);
            delete mesh;
        } else {
            ++i;
        }
    }
}

// Deletes all the meshes in the main list but keeps the empty list object for later calls to Add.
void CMeshManager::RemoveAll()
{
    if (m_pMeshList) DeleteAll(m_pMeshList);
}

// Answers 0 before the first Add, so loops and index tests built on it never touch a null list.
PxUint32 CMeshManager::Count() const { return m_pMeshList ? m_pMeshList->Count() : 0; }

CMesh* CMeshManager::Get(PxUint32 index)
{
    return index < Count() ? static_cast<CMesh*>(m_pMeshList->GetPtr(index)) : nullptr;
}

// Overwrites every category switch, including those set singly from the debug menu.
void CMeshManager::ShowAll(PxBool show)
{
    for (PxBool& on : m_bDrawCategory) on = show;
}

// ---- [drawing] ----------------------------------------------------------------------

void CMeshManager::BeginDraw() { m_MultiDrawModelNum = 0; }

// Category and Type act as filters, with -1 meaning no filter. The mesh must also be enabled and
// its own category switched on.
PxBool CMeshManager::Passes(CMesh* mesh, int Category, int Type) const
{
    const int category = mesh->GetCategory();
    if (Category != -1 && category != Category) return 0;
    // The range test has to come before the lookup, since SetCategory accepts any number.
    if (category < 0 || category >= MESHMAN_CATEGORY_NUM || !m_bDrawCategory[category]) return 0;
    if (Type != -1 && mesh->GetType() != Type) return 0;
    return mesh->GetEnable() ? 1 : 0;
}

// Sets up fog, scattering, light and shadow for each mesh in turn, lets Draw do the filtering and
// drawing, then undoes the temporary settings. Category is the filter argument, not the mesh's own
// category, and it also picks the scattering and light sets. One frame may call this several times
// with different flags.
void CMeshManager::DrawAll(DvEnv* env, PxUint32 DrawFlag, int Category, int Type)
{
    MESHMAN_ASSERT(Count() <= MULTIDRAW_MAX, "Count() <= MULTIDRAW_MAX");
    // The marks belong to one call: Draw sets them for meshes it merged into a batch, so that the
    // loop passes over them later.
    std::memset(m_bDrawed, 0, MULTIDRAW_MAX);

    for (PxUint32 i = 0; i < Count(); ++i) {
        CMesh* mesh = Get(i);
        SavedFog fog{};
        const PxBool flashing = mesh->GetFlashFrame() != 0;
        if (flashing) {
            fog.Save(env);
            DvColorReal col;
            mesh->GetFlashCol(&col);
            env->SetFogEnable(1);
            env->SetFogColorReal(&col);
            env->SetFogParam(0.0f, kFlashFogFar, col.a < kFlashAlphaMax ? col.a : kFlashAlphaMax, 1.0f);
        }

        if (DrawFlag & MESHMAN_DRAW_SCATTERING) {
            // Category 0 picks the sky type for sky meshes; 1 and others the ground type.
            const PxBool sky = mesh->IsSky();
            // The sky type applies only when category 0 is drawn explicitly; with a filter of -1
            // even a sky mesh takes the ground type.
            const int type = (Category == 0 && sky) ? m_Scattering[1] : m_Scattering[0];
            if (type != 0) {
                // Stays -1 unless type 2 is drawn with category 0 (uniform 1) or category 1
                // (uniform 2).
                int uniform = -1;
                if (type == 2 && Category == 0) uniform = 1;
                if (type == 2 && Category == 1) uniform = 2;
                LSMgr_SetLightScatteringEnable(1);
                LSMgr_calcUserUniform(uniform);
                LSMgr_SetLightScatteringEnv(env, sky ? 0 : 1, 0, 1);
            } else {
                LSMgr_SetLightScatteringEnable(0);
            }
        }

        if (DrawFlag & MESHMAN_DRAW_LIGHT) {
            const PxMatrix* w = mesh->GetWorldMatrix();
            // Elements 12 to 14 are the translation of the world matrix, so the light is chosen
            // for the mesh's origin.
            const PxVector pos(w->m[12], w->m[13], w->m[14]);
            LightMgr_SetLightScene(Category == 0 ? 1 : Category == 1 ? 2 : 4, &pos);
        }

        if ((DrawFlag & MESHMAN_DRAW_SELFSHADOW) && !mesh->IsDrawFlagOn(MESH_DRAWFLAG_NO_RECEIVE_SHADOW))
            ShadowMgr_SetShadowCast(env);
        else
            ShadowMgr_ClearShadowCast(env);

        // This exit bypasses the end of the loop body, so fog and scattering are put back here.
        // The flash count is not lowered on this path.
        if ((DrawFlag & MESHMAN_DRAW_SHADOWCAST) && mesh->IsDrawFlagOn(MESH_DRAWFLAG_NO_CAST_SHADOW)) {
            if (flashing) fog.Restore(env);
            if (DrawFlag & MESHMAN_DRAW_SCATTERING) LSMgr_ResetLightScatteringEnv(env);
            continue;
        }

        Draw(i, env, DrawFlag, Category, Type);
        ShadowMgr_ClearDrawShadow(env);
        if (DrawFlag & MESHMAN_DRAW_SCATTERING) LSMgr_ResetLightScatteringEnv(env);
        if (flashing) {
            fog.Restore(env);
            // Counts calls of DrawAll that reach this point, not frames: two such passes in one
            // frame use up two. It also drops when Draw filtered the mesh out.
            mesh->SetFlashFrame(mesh->GetFlashFrame() - 1);
        }
    }
}

// Draws entry i, together with later entries that show the same model when batching is on. The
// environment DrawAll prepared for entry i serves the whole batch.
void CMeshManager::Draw(PxUint32 i, DvEnv* env, PxUint32 DrawFlag, int Category, int Type)
{
    CMesh* mesh = Get(i);
    if (!mesh || !Passes(mesh, Category, Type) || IsDrawed(i)) return;

    DvObject3D* obj = mesh->GetObject3D();
    DvMotion* motion = obj ? obj->GetMotion() : nullptr;

    // Slots stay reserved until the frame is rendered; past the last one a
    // mesh draws alone from its own matrix.
    const PxUint32 base = m_MultiDrawModelNum;
    const PxBool haveSlot = base < MULTIDRAW_MAX;
    PxUint32 n = 1;
    // Marked before the search, together with each mesh that joins below, so that none is drawn
    // twice in this DrawAll.
    MarkDrawed(i);
    if (haveSlot) {
        m_MultiDrawMatrix[base] = *mesh->GetWorldMatrix();
        m_pMultiDrawMotion[base] = motion;
        m_MultiDrawFrame[base] = mesh->GetMotionTime();
    }
    env->SetCurrentMatrix(&PX_UNIT_MATRIX);

    // Marks exist for the first MULTIDRAW_MAX entries only: later ones never join.
    if (m_bMultiDraw && haveSlot && obj && !mesh->IsInMotionLink()) {
        const PxUint32 last = Count() < MULTIDRAW_MAX ? Count() : MULTIDRAW_MAX;
        // Two limits end the search: the end of the marked entries and the end of the slot arrays.
        for (PxUint32 j = i + 1; j < last && base + n < MULTIDRAW_MAX; ++j) {
            CMesh* other = Get(j);
            if (IsDrawed(j) || !Passes(other, Category, Type)) continue;
            if (other->GetObjDataBankNo() != mesh->GetObjDataBankNo() ||
                other->GetObjDataBankNoIndex() != mesh->GetObjDataBankNoIndex())
                continue;
            DvObject3D* otherObj = other->GetObject3D();
            DvMotion* otherMotion = otherObj ? otherObj->GetMotion() : nullptr;
            // A batch goes entirely through DrawMultiMotion or entirely through DrawMultitude, so
            // either all its meshes have a motion or none has.
            if (!otherObj || (motion != nullptr) != (otherMotion != nullptr)) continue;
            // A slot holds one motion and one frame, which cannot describe a pose blended from two
            // motions. Such a mesh waits for its own turn.
            if (otherMotion && other->IsInMotionLink()) continue;
            m_MultiDrawMatrix[base + n] = *other->GetWorldMatrix();
            m_pMultiDrawMotion[base + n] = otherMotion;
            m_MultiDrawFrame[base + n] = other->GetMotionTime();
            MarkDrawed(j);
            ++n;
        }
    }

    // Alpha matters only in passes with light; in others, such as a pure shadow pass, the mesh is
    // drawn as opaque.
    const PxBool translucent = (DrawFlag & MESHMAN_DRAW_LIGHT) && mesh->GetAlpha() < kOpaqueAlpha;
    if (translucent) {
        env->SetControl(~0u, kControlTranslucent);
        env->SetModelMaterialA(mesh->GetAlpha());
    }
#if PX_DEBUG
    DbgApplyGraphicOptions(env);
#endif
    // A lone mesh draws through CMesh::Draw and does not advance the slot counter, so the next
    // mesh reuses its slot.
    if (n == 1) {
        mesh->Draw(env, nullptr);
    } else {
        if (motion)
            obj->DrawMultiMotion(&m_MultiDrawMatrix[base], PxSint32(n),
                                 const_cast<const DvMotion**>(&m_pMultiDrawMotion[base]), &m_MultiDrawFrame[base]);
        else
            obj->DrawMultitude(&m_MultiDrawMatrix[base], PxSint32(n));
        // Reserves the slots just used. A batch of three starting at slot 0 makes the next one
        // start at 3, so its matrices are not overwritten before BeginDraw resets the counter.
        m_MultiDrawModelNum += n;
    }
    // Put back at once, since the environment is shared with the meshes that follow.
    if (translucent) {
        env->SetControl(~kControlTranslucent, 0);
        env->SetModelMaterialA(1.0f);
    }

    // The level chosen here shows from the next draw on.
    if (mesh->GetLodObject3D(1)) {
        // Without a main camera the level stays as it is.
        if (DvCamera* cam = CamMgr_GetCameraPtr(kMainCamera)) {
            PxMatrix view;
            cam->GetMatrix(&view);
            const PxMatrix* w = mesh->GetWorldMatrix();
            // Only the z row of the view transform is needed. With the default distance of -100, a
            // mesh at z = -150 gets level 1 because -100 > -150, while one at z = -50 gets level
            // 0.
            const float z = view.m[2] * w->m[12] + view.m[6] * w->m[13] + view.m[10] * w->m[14] + view.m[14];
            mesh->SetLodLevel(m_LodDist > z ? 1 : 0);
        }
    }
}

void CMeshManager::DrawCircleShadowAll(DvEnv*)
{
    for (PxUint32 i = 0; i < Count(); ++i) {
        CMesh* mesh = Get(i);
        const int category = mesh->GetCategory();
        // The test for category 1 precedes the table lookup, so the index is in range by then.
        if (!mesh->GetEnable() || mesh->IsDrawFlagOn(MESH_DRAWFLAG_NO_CIRCLE_SHADOW) || category != 1 ||
            !m_bDrawCategory[category])
            continue;
        if (const CIRCLESHADOW_NODE* table = MeshMan_CircleShadowTable(mesh->GetCircleShadowType()))
            CircleShadowDraw(mesh, table);
    }
}

// Runs the caller's draw function over the given meshes at each level of detail, with the meshes
// squeezed to the point at, then puts their state back. While draw runs, the main list is a local
// one: draw must not delete or clear the manager's lists, and a mesh added then would be lost from
// the manager afterwards.
void CMeshManager::WarmUp(const std::vector<CMesh*>& meshes, const PxVector& at, void (*draw)(void*), void* context,
                          PxBool shownToo)
{
    if (!draw) return;
    // Every vertex at one point: triangles without area, no pixel drawn.
    PxMatrix squeezed{};
    squeezed.m[12] = at.x;
    squeezed.m[13] = at.y;
    squeezed.m[14] = at.z;
    squeezed.m[15] = 1.0f;
    // Everything the loop below or DrawAll changes on a mesh; the flash count is included because
    // DrawAll lowers it.
    struct Saved {
        CMesh* mesh;
        PxMatrix world;
        PxBool enable;
        int level;
        PxUint32 flash;
    };
    CMeshArrayList* const own = m_pMeshList;
    for (int level = 0; level < LODLEVEL_MAX; ++level) {
        std::vector<Saved> saved;
        for (CMesh* mesh : meshes) {
            DvObject3D* obj = mesh ? mesh->GetLodObject3D(level) : nullptr;
            if (!obj) continue;
            // A listed, enabled mesh that already shows this level is covered by normal drawing,
            // so it is left out unless shownToo asks for it.
            const bool shown = own && own->Contains(mesh) && mesh->GetEnable() && mesh->GetObject3D() == obj;
            if (shown && !shownToo) continue;
            // All states are collected before any mesh is altered, so a mesh given twice is saved
            // with its true values both times. The extra test for a level-1 object keeps two null
            // pointers from comparing equal and reporting level 1.
            saved.push_back({mesh, *mesh->GetWorldMatrix(), mesh->GetEnable(),
                             mesh->GetObject3D() == mesh->GetLodObject3D(1) && mesh->GetLodObject3D(1) ? 1 : 0,
                             mesh->GetFlashFrame()});
        }
        // In lists of the size DrawAll takes.
        for (size_t first = 0; first < saved.size(); first += MULTIDRAW_MAX) {
            const size_t end = std::min(saved.size(), first + MULTIDRAW_MAX);
            // A reference list, so its destructor at the end of the pass frees the entries and
            // leaves the meshes alone.
            CMeshArrayList list(AL_REFERENCE, sizeof(CMesh*));
            for (size_t i = first; i < end; ++i) {
                CMesh* mesh = saved[i].mesh;
                *mesh->GetWorldMatrix() = squeezed;
                mesh->SetEnable(1);
                mesh->SetLodLevel(level);
                list.Add(mesh);
            }
            m_pMeshList = &list;
            draw(context);
            // The manager's own list must return before the local one goes out of scope, or
            // m_pMeshList would be left dangling.
            m_pMeshList = own;
            for (size_t i = first; i < end; ++i) {
                CMesh* mesh = saved[i].mesh;
                *mesh->GetWorldMatrix() = saved[i].world;
                mesh->SetEnable(saved[i].enable);
                mesh->SetLodLevel(saved[i].level);
                mesh->SetFlashFrame(saved[i].flash);
            }
        }
    }
}

// ---- [debug graphic options] ----------------------------------------------------------
#if PX_DEBUG
PxBool g_DbgMeshIgnoreTexture = 0;
// Indexed like kTexMapItems; the flag at k controls mask bit 42 + k.
PxBool g_DbgMeshKillTexMap[MESHMAN_TEXMAP_NUM] = {};
PxBool g_DbgMeshIgnoreFragLight = 0;
PxBool g_DbgMeshIgnoreLight = 0;

namespace {
// Map 0 uses bit 42 and map 15 uses bit 57, which is why the mask and the shifted 1 are 64 bits
// wide.
constexpr int kTexDisableFirstBit = 42;
constexpr const char* kTexMapItems[] = {
    "Normal", "Specular", "Shininess", "DualPara", "EnvMask", "Modullate", "Add", "Opacity",
    "User1", "User2", "User3", "User4", "User5", "User6", "User7", "User8",
};
// Keeps the names and the flags at equal length; the setup loop reads both with the same index.
static_assert(std::size(kTexMapItems) == MESHMAN_TEXMAP_NUM);
}  // namespace

void DbgSetupGraphicOptions()
{
    DebugMenuAddToggle("Mesh|KillTexture", "ALL", &g_DbgMeshIgnoreTexture);
    for (int k = 0; k < MESHMAN_TEXMAP_NUM; ++k)
        DebugMenuAddToggle("Mesh|KillTexture", kTexMapItems[k], &g_DbgMeshKillTexMap[k]);
    DebugMenuAddToggle("Mesh", "IgnoreFragLight", &g_DbgMeshIgnoreFragLight);
    DebugMenuAddToggle("Mesh", "IgnoreLight", &g_DbgMeshIgnoreLight);
}

// Called by Draw before each mesh or batch. The texture mask is rebuilt from zero and written even
// when empty, so switching a toggle off shows at the next draw.
void DbgApplyGraphicOptions(DvEnv* env)
{
    PxUint64 mask = 0;
    for (int k = 0; k < MESHMAN_TEXMAP_NUM; ++k)
        if (g_DbgMeshIgnoreTexture || g_DbgMeshKillTexMap[k]) mask |= PxUint64(1) << (kTexDisableFirstBit + k);
    env->SetTextureDisable(mask);
    if (g_DbgMeshIgnoreFragLight) env->SetControl(~0u, kControlIgnoreFragLight);
    if (g_DbgMeshIgnoreLight) env->SetControl(~0u, kControlIgnoreLight);
}
#endif
