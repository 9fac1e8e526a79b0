// Mesh manager: the list of meshes drawn each frame and their draw into a
// render environment with the game's per-mesh settings (light category,
// light scattering, self shadows, flash by fog, transparency, level of
// detail, blob shadows), batching identical meshes into instanced draws when
// the debug menu asks for it. One manager, g_pMeshMan, lives while a game runs.
//
// The game manager draws a frame in this order (type filter always -1):
//   BeginDraw;
//   pass 5: category 1 flags 3 (+8 when characters receive self shadows, then
//     ShadowMgr_ClearShadowCast), category 0 flags 3 (+8 likewise), category 4
//     flags 0, category 5 flags 1, category 6 flags 0;
//   per enabled shadow map (passes 2, 3): identity matrix, ShadowMgr_SetDrawShadow,
//     category 0 flags 4 (background casts), category 1 flags 4 (characters
//     cast), category 4 flags 0, ShadowMgr_ClearDrawShadow;
//   DrawCircleShadowAll.
// Categories 2 and 3 are never drawn by the game.
// Sections: [array list] [draw flags] [blob shadows] [lighting seam]
//           [debug-menu seam] [manager] [debug graphic options]
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"

#include <cmath>
#include <vector>

class CMesh;
class DvEnv;
class DvMotion;

// ---- [array list] -------------------------------------------------------------
enum ArrayListType {
    AL_VALUE     = 0,   // entries are copied in by value
    AL_REFERENCE = 1,   // entries are pointers
};

// Growable array: 16 entries at first, then twice the capacity; never shrinks.
class CMeshArrayList {
public:
    // A reference list stores sizeof(void*) bytes per entry whatever is asked.
    CMeshArrayList(ArrayListType type, PxUint32 BytesPerEntry);
    ~CMeshArrayList();   // frees the storage, not the entries' targets
    CMeshArrayList(const CMeshArrayList&) = delete;
    CMeshArrayList& operator=(const CMeshArrayList&) = delete;

    // Reference list: stores the pointer; value list: copies the entry's bytes.
    // 0 when the entry size is 0 or storage cannot be had.
    PxBool   Add(void* pEntry);
    void     Remove(PxUint32 Entry);          // later entries move down; Entry < Count()
    void*    GetPtr(PxUint32 Entry);          // stored pointer, or the value entry's address
    PxBool   Contains(void* p) const;         // pointer equality, or byte comparison
    PxUint32 Count() const { return m_NumEntries; }
    PxUint32 Capacity() const { return m_NumEntriesAllocated; }

private:
    ArrayListType m_ArrayListType;
    PxUint8*      m_pData;                 // owned
    PxUint32      m_BytesPerEntry;
    PxUint32      m_NumEntries;
    PxUint32      m_NumEntriesAllocated;
};

// ---- [draw flags] ---------------------------------------------------------------
// DrawFlag bits of DrawAll and Draw.
enum : PxUint32 {
    MESHMAN_DRAW_LIGHT       = 1,   // light category at the mesh; the mesh's alpha below 0.99
    MESHMAN_DRAW_SCATTERING  = 2,   // atmospheric light scattering by category and sky mark
    MESHMAN_DRAW_SHADOWCAST  = 4,   // skip meshes that do not cast shadows
    MESHMAN_DRAW_SELFSHADOW  = 8,   // receive shadows unless the mesh refuses them
};

constexpr PxUint32 MULTIDRAW_MAX = 256;   // listed meshes at DrawAll; instancing slots a frame
constexpr int MESHMAN_CATEGORY_NUM = 7;

// ---- [blob shadows] -------------------------------------------------------------
struct CIRCLESHADOW_NODE {
    PxFloat32 Size;    // -1.0 ends a table
    PxSint32  Node1;
    PxSint32  Node2;
};

extern const CIRCLESHADOW_NODE NodeTableHuman[];
extern const CIRCLESHADOW_NODE NodeTableHumanEx1[];
extern const CIRCLESHADOW_NODE NodeTableGun[];
extern const CIRCLESHADOW_NODE NodeTableGrenade[];

// Table of a blob-shadow type: 1, 3 Ex1; 2 human; 4 gun; 5 grenade; else null.
const CIRCLESHADOW_NODE* MeshMan_CircleShadowTable(int type);

// ---- [lighting seam] --------------------------------------------------------------
// What the manager calls of the scene lighting: light categories, scattering,
// the shadow manager's control bits and the blob-shadow drawer g_pCircleShadow.
// The lighting subsystem registers its functions at start-up
// (GameAtmosphere_Register: the light scenes, scattering, shadow bits and
// blob shadows); until then, and for any null entry, the call does nothing,
// and the registered facades do nothing without their managers (so blob
// shadows draw nothing while there is no drawer).
struct MeshMgrLighting {
    void (*setLightScene)(int category, const PxVector* position);    // LightMgr_SetLightScene
    void (*scatteringEnable)(PxBool on);                               // LSMgr_SetLightScatteringEnable
    void (*calcUserUniform)(int category);                             // LSMgr_calcUserUniform
    void (*scatteringEnv)(DvEnv* env, PxBool ground, int a, int b);    // LSMgr_SetLightScatteringEnv
    void (*resetScatteringEnv)(DvEnv* env);                            // LSMgr_ResetLightScatteringEnv
    void (*setShadowCast)(DvEnv* env);                                 // ShadowMgr_SetShadowCast
    void (*clearShadowCast)(DvEnv* env);                               // ShadowMgr_ClearShadowCast
    void (*clearDrawShadow)(DvEnv* env);                               // ShadowMgr_ClearDrawShadow
    void (*drawCircleShadow)(CMesh* mesh, const CIRCLESHADOW_NODE* table);   // g_pCircleShadow->Draw
};
void MeshMan_SetLighting(const MeshMgrLighting* lighting);   // null: the neutral facade

// ---- [debug-menu seam] ----------------------------------------------------------
// The debug menu registers its item functions when it starts; until then the
// manager's items are registered nowhere. Only the debug configuration calls it.
struct MeshMgrDebugMenu {
    void (*addToggle)(const char* path, const char* item, PxBool* flag);
    void (*addSet)(const char* path, const char* item, PxSint32* target, PxSint32 value);
    void (*addAdjustB)(const char* path, const char* item, PxFloat32* value, PxFloat32 step,
                       PxFloat32 lower, PxFloat32 upper, const char* format,
                       void (*after)(void*), void* argument);
    void (*remove)(const char* path, const char* item);   // null item: the whole menu
};
void MeshMan_SetDebugMenu(const MeshMgrDebugMenu* menu);   // null: register nothing

// ---- [manager] ------------------------------------------------------------------
class CMeshManager {
public:
    CMeshManager();    // buffers, defaults; debug: the menu items and texture options
    ~CMeshManager();   // debug: deletes its menus; frees the buffers; Cleanup
    CMeshManager(const CMeshManager&) = delete;
    CMeshManager& operator=(const CMeshManager&) = delete;

    // Deletes every mesh of the pre-list and of the mesh list, and both lists.
    void   Cleanup();
    // Cleanup, then an empty pre-list; 1.
    PxBool Create();

    // Registering does not hand the mesh over; its owner removes it before
    // deleting it. 0 for null or a mesh already listed.
    PxBool   Add(CMesh* mesh);
    void     Remove(CMesh* mesh);              // first equal entry; the mesh is not deleted
    CMesh*   Remove(PxUint32 index);           // null when index >= Count()
    void     RemoveCategory(int Category);     // deletes those meshes; others keep their order
    void     RemoveAll();                      // deletes every listed mesh
    PxUint32 Count() const;
    CMesh*   Get(PxUint32 index);              // null when index >= Count()

    void   ShowAll(PxBool show);               // all seven category toggles
    // model 0 ground, 1 sky (another model is ignored, or answers 0); type 0..2.
    void   SetScattering(int model, int type) { if (model == 0 || model == 1) m_Scattering[model] = type; }
    int    GetScattering(int model) const { return (model == 0 || model == 1) ? m_Scattering[model] : 0; }
    // View-space depth, negative ahead. A stage script's value that is no
    // number keeps the one in force: it would hold every mesh at level 0.
    void   SetLodDistance(float dist) { if (!std::isnan(dist)) m_LodDist = dist; }
    float  GetLodDistance() const { return m_LodDist; }

    // Toggles the debug menu binds; exposed for the menu and for tests.
    void   SetMultiDraw(PxBool on) { m_bMultiDraw = on; }
    PxBool GetMultiDraw() const { return m_bMultiDraw; }
    void   SetDrawCategory(int category, PxBool on)   // 0..6; others ignored
    {
        if (category >= 0 && category < MESHMAN_CATEGORY_NUM) m_bDrawCategory[category] = on;
    }
    PxBool GetDrawCategory(int category) const
    {
        return (category >= 0 && category < MESHMAN_CATEGORY_NUM) ? m_bDrawCategory[category] : 0;
    }
    PxUint32 GetMultiDrawModelNum() const { return m_MultiDrawModelNum; }

    // Once a frame before the first DrawAll: the instancing slots are free again.
    void BeginDraw();
    // Draws the listed meshes that pass the filters (Category, Type -1: any).
    // A mesh's flash count drops once per call, drawn or filtered out.
    void DrawAll(DvEnv* env, PxUint32 DrawFlag, int Category, int Type);
    // List entry i, and when batching the later entries sharing its draw.
    void Draw(PxUint32 i, DvEnv* env, PxUint32 DrawFlag, int Category, int Type);
    // Blob shadows of the shown, enabled enemy meshes (env is not used).
    void DrawCircleShadowAll(DvEnv* env);

    // The renderer builds the program of a drawing state the first time it is
    // drawn. This draws each of meshes once at each level of detail it has,
    // unless the list shows it so this frame, through draw (the caller's
    // DrawAll calls, the same as for the listed meshes), each squeezed into
    // the point at: every state is drawn, no pixel is. The meshes keep their
    // settings, the list its entries. Call it after the frame's own draws.
    // With shownToo the meshes the list shows are drawn as well (for states
    // the frame's own draws do not give them, such as other lights).
    void WarmUp(const std::vector<CMesh*>& meshes, const PxVector& at, void (*draw)(void* context),
                void* context, PxBool shownToo = 0);

private:
    void DrawMeshAt(PxUint32 i, DvEnv* env, PxUint32 DrawFlag, int Category, int Type);
    PxBool Passes(CMesh* mesh, int Category, int Type) const;
    PxBool IsDrawed(PxUint32 i) const { return i < MULTIDRAW_MAX && m_bDrawed[i]; }
    void   MarkDrawed(PxUint32 i) { if (i < MULTIDRAW_MAX) m_bDrawed[i] = 1; }
    void   DeleteAll(CMeshArrayList* list);

    CMeshArrayList* m_pMeshList;            // owned; made by the first Add
    CMeshArrayList* m_pPreMeshList;         // owned; made by Create, nothing adds to it
    PxBool    m_bMultiDraw;                 // debug menu only; 0 at start
    PxBool    m_bDrawCategory[MESHMAN_CATEGORY_NUM];   // all 1 at start
    PxUint32  m_MultiDrawModelNum;          // first free instancing slot this frame
    PxUint8*  m_bDrawed;                    // MULTIDRAW_MAX marks, for one DrawAll call
    PxMatrix* m_MultiDrawMatrix;            // MULTIDRAW_MAX; kept until the frame is rendered
    DvMotion** m_pMultiDrawMotion;          // MULTIDRAW_MAX
    PxFloat32* m_MultiDrawFrame;            // MULTIDRAW_MAX
    PxSint32  m_Scattering[2];              // ground, sky: 0 none, 1 time-of-day light, 2 stage light
    PxFloat32 m_LodDist;                    // -100.0 at start
};

extern CMeshManager* g_pMeshMan;   // made and deleted by the game manager

// ---- [debug graphic options] ----------------------------------------------------
#if PX_DEBUG
constexpr int MESHMAN_TEXMAP_NUM = 16;
extern PxBool g_DbgMeshIgnoreTexture;
extern PxBool g_DbgMeshKillTexMap[MESHMAN_TEXMAP_NUM];
extern PxBool g_DbgMeshIgnoreFragLight;
extern PxBool g_DbgMeshIgnoreLight;

void DbgSetupGraphicOptions();          // the texture-option menu items
void DbgApplyGraphicOptions(DvEnv* env);   // before every mesh draw
#endif
