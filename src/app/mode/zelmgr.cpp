// The UI slot manager and its facade.
// Sections: [task] [slot operations] [bone tracking] [facade]
#include "zelmgr.h"

#include "CamMgr.h"
#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "EnvMgr.h"
#include "Mesh.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "WnZelDevice.h"
#include "ZelSlotMgr.h"
#include "ZtPrint.h"
#include "io/MouseMgr.h"
#include "uiCheck.h"
#include "zelApp.h"
#include "zelSystem.h"

// Keeps a fixed table of UI layout slots and plays the started ones once per task frame. Control
// comes in through the free functions at the end, which forward to the single instance behind
// g_zelmgr and do nothing without one. Load puts a decoder into a slot, Start and Stop only switch
// a flag, and Main does the playing, moving a slot first when it follows a mesh bone. Load wipes
// the slot's position, view and track, so those are set after it. Meshes are borrowed, and a
// listener drops the tracks of a mesh that goes away.
zelmgr* g_zelmgr = nullptr;

namespace {

constexpr const char* kMenuPath = "ZEL";
constexpr int kGameScenePass = 5;   // the camera the bones are seen by
constexpr int kOverlayScreen = 33;  // the screen the layouts are drawn on

#if PX_DEBUG
constexpr int kPageLines = 24;
// Rounds up so that a partly filled last page counts: (128 + 24 - 1) / 24 = 6 pages, the last one
// holding slots 120 to 127.
constexpr int kPages = (zelmgr::kSlotNum + kPageLines - 1) / kPageLines;
int s_page = 0;   // the slot table's page; kept across frames and instances
#endif

// Null when the current input device is of another type, so callers test the result before use.
WnZelInputDevice* Input() { return dynamic_cast<WnZelInputDevice*>(zel::system_GetInputDevice()); }

}  // namespace

// ---- [task] -------------------------------------------------------------------

zelmgr::zelmgr(VlTask* parent) : VlTask(parent), m_slots(kSlotNum)
{
    Clear(false);
    // The destructor removes the same function and pointer pair; left registered, the listener
    // would be called with a deleted manager.
    CMesh_AddGoneListener(MeshGone, this);
#if PX_DEBUG
    WnZel_AddDebugToggle(kMenuPath, "DebugPrint", &m_debugPrint);
    WnZel_AddDebugToggle(kMenuPath, "ShowSlotInfo", &m_showSlot);
#endif
    Awake();
}

zelmgr::~zelmgr()
{
    CMesh_RemoveGoneListener(MeshGone, this);
    Clear(true);
    // Done here as well as in zelmgr_Remove, so the facade stops forwarding even if the task is
    // deleted by another route.
    zelmgr_ClearGlobalInstancePointer();
#if PX_DEBUG
    WnZel_RemoveDebugToggle(kMenuPath, "DebugPrint");
    WnZel_RemoveDebugToggle(kMenuPath, "ShowSlotInfo");
#endif
}

void zelmgr::Main()
{
    const PxUint16 level = g_CPauseMgr.GetLevel();
    // Returning here freezes bone following along with playback, so a paused layout keeps its
    // place on screen.
    if (level != 0 && level != 5) return;
    WnZelInputDevice* input = Input();
    for (SLOT& s : m_slots) {
        if (!s.zel || !s.start) continue;
        float x, y;
        // The stored position is an offset from the bone: a bone at 600, 300 with an offset of 20,
        // -40 puts the layout at 620, 260. When the projection fails, x and y are unset and the
        // decoder's position is left alone.
        if (s.track.pMesh && TrackedPos(s, &x, &y)) {
            s.zel->SetX(x + s.x);
            s.zel->SetY(y + s.y);
        }
        // One device serves all the slots, so the view is set again right before each play;
        // otherwise a layout would run with the view of the slot played before it.
        if (input) input->SetDeviceActivity(s.ap);
        zelApp_Play(s.zel, kPriority);
    }
}

void zelmgr::Draw()
{
#if PX_DEBUG
    if (!m_showSlot) return;
    if (g_Mouse.Press(1)) s_page = (s_page + 1) % kPages;
    for (int line = 0; line < kPageLines; ++line) {
        const int slot = kPageLines * s_page + line;
        // The last page is short: on page 5 the ninth line would be slot 128, so the loop ends
        // after eight.
        if (slot >= kSlotNum) break;
        const SLOT& s = m_slots[size_t(slot)];
        const int y = 32 + 16 * line;
        if (s.zel) {
            ZtPrint(400, y, "slot[% 3d] : %40s %5s track=%5s", slot, s.zel->GetSourceName().c_str(),
                    s.start ? "start" : "stop", s.track.pMesh ? "true" : "false");
        } else {
            ZtPrint(400, y, "slot[% 3d] : %40s", slot, "None");
        }
    }
#endif
}

// ---- [slot operations] -------------------------------------------------------

bool zelmgr::ValidSlot(int slot) const
{
    // The cast turns a negative number into a huge one, -1 into 4294967295, so one comparison
    // refuses both ends of the range.
    return UI_CHECK(unsigned(slot) < m_slots.size(), "(unsigned)slot < m_slots.size()");
}

void zelmgr::Load(const char* name, int slot)
{
    if (!ValidSlot(slot)) return;
    SLOT& s = m_slots[size_t(slot)];
    // The old layout goes before the new one is loaded, so a failed load leaves the slot empty
    // rather than showing the previous layout.
    zelApp_Destroy(s.zel);
    s.ap = 2;
    s.start = false;
    s.zel = zelApp_Load(name);
    s.track.pMesh = nullptr;
    s.x = s.y = 0;
    if (!s.zel) {
        PxErrorPrint("zelmgr: %s cound'nt loading.", name ? name : "");
    } else if (m_debugPrint) {
        PxLogPrint("zelmgr : %s loeaded in %d", name, slot);
    }
}

void zelmgr::Start(int slot)
{
    if (!ValidSlot(slot)) return;
    SLOT& s = m_slots[size_t(slot)];
    if (!s.zel) return;
    // Only the flag changes: the layout is first played by the next Main that is not paused, and
    // it is not rewound.
    s.start = true;
    if (m_debugPrint) PxLogPrint("zelmgr : %s started in %d", s.zel->GetSourceName().c_str(), slot);
}

void zelmgr::Stop(int slot)
{
    if (!ValidSlot(slot)) return;
    SLOT& s = m_slots[size_t(slot)];
    if (!s.zel) return;
    s.start = false;
    if (m_debugPrint) PxLogPrint("zelmgr : %s stoped in %d", s.zel->GetSourceName().c_str(), slot);
}

void zelmgr::Reset(int slot)
{
    if (ValidSlot(slot) && m_slots[size_t(slot)].zel) m_slots[size_t(slot)].zel->Reset();
}

bool zelmgr::IsEnded(int slot) { return ValidSlot(slot) && m_slots[size_t(slot)].zel && m_slots[size_t(slot)].zel->IsEnded(); }

bool zelmgr::IsExisting(int slot) { return ValidSlot(slot) && m_slots[size_t(slot)].zel; }

bool zelmgr::IsPlay(int slot) { return ValidSlot(slot) && m_slots[size_t(slot)].zel && m_slots[size_t(slot)].start; }

void zelmgr::SetActivePlayer(int slot, int view)
{
    // The view indexes the input device's three views.
    if (ValidSlot(slot) && UI_CHECK(view >= 0 && view <= 2, "view >= 0 && view <= 2")) m_slots[size_t(slot)].ap = view;
}

void zelmgr::SetTrackBone(int slot, CMesh* mesh, int bone)
{
    if (!ValidSlot(slot)) return;
    // Neither the bone index nor the mesh is examined here; TrackedPos checks the index against
    // the mesh's node count at each use. An empty slot accepts a track too, but a later Load drops
    // it.
    m_slots[size_t(slot)].track.pMesh = mesh;
    m_slots[size_t(slot)].track.iBone = bone;
}

void zelmgr::Clear(bool destroy)
{
    for (SLOT& s : m_slots) {
        // Without destroy the pointers are simply dropped, which suits the constructor, where no
        // slot owns a decoder yet. On a filled table that would lose the decoders.
        if (destroy) zelApp_Destroy(s.zel);
        s.zel = nullptr;
        s.start = false;
        s.ap = 0;   // the position and the track stay until the next Load
    }
}

void zelmgr::MeshGone(const CMesh* mesh, void* self)
{
    // Several slots may follow the same mesh, so the whole table is searched. A loaded layout
    // stays where the bone last put it.
    for (SLOT& s : static_cast<zelmgr*>(self)->m_slots)
        if (s.track.pMesh == mesh) s.track = TRACK{};
}

void zelmgr::Invoke(int slot, const char* function)
{
    if (!ValidSlot(slot) || !m_slots[size_t(slot)].zel || !function) return;
    m_slots[size_t(slot)].zel->Invoke(function, {});
}

void zelmgr::SetVariable(int slot, int value, const char* name)
{
    if (!ValidSlot(slot) || !m_slots[size_t(slot)].zel || !name) return;
    m_slots[size_t(slot)].zel->SetVariable(name, zel::Variable(PxSint32(value)));
}

void zelmgr::SetPos(int slot, float x, float y)
{
    if (!ValidSlot(slot)) return;
    SLOT& s = m_slots[size_t(slot)];
    if (!s.zel) return;
    // Kept for Main as well as applied at once: on a started slot with a track, Main replaces the
    // decoder's position with bone plus offset.
    s.x = x;
    s.y = y;
    s.zel->SetX(x);
    s.zel->SetY(y);
}

void zelmgr::GetPos(int slot, float* x, float* y)
{
    if (!ValidSlot(slot) || !m_slots[size_t(slot)].zel) return;
    // This is the decoder's own position, so for a tracking slot it includes the bone as of the
    // last Main that placed it.
    if (x) *x = m_slots[size_t(slot)].zel->GetX();
    if (y) *y = m_slots[size_t(slot)].zel->GetY();
}

bool zelmgr::GetBonePos(int slot, float* x, float* y)
{
    if (!ValidSlot(slot)) return false;
    // Projected afresh into locals, so the caller's values stay untouched on failure. The slot's
    // offset is not added, and no layout needs to be loaded.
    float bx, by;
    if (!TrackedPos(m_slots[size_t(slot)], &bx, &by)) return false;
    if (x) *x = bx;
    if (y) *y = by;
    return true;
}

// ---- [bone tracking] ----------------------------------------------------------
// The bone's translation, through the mesh's world matrix, seen by the game
// scene's camera on the scene's screen and placed on the overlay screen the
// layouts are drawn on (CamMgr_ProjectOnLayer: projected straight onto the
// overlay's sprite rectangle it would stand off the bone at the wide sizes
// other than 1360 x 768). A point outside the camera's depth range gives no
// position: a tracking slot keeps its last one.

bool zelmgr::TrackedPos(const SLOT& s, float* x, float* y) const
{
    CMesh* mesh = s.track.pMesh;
    if (!mesh) return false;
    const DvQnMatrixShot* shot = mesh->GetMatrixShot();
    if (!shot || s.track.iBone < 0 || s.track.iBone >= int(shot->m_nNode)) return false;
    const PxMatrix& bone = shot->m_pMtxList[s.track.iBone];
    PxVector point;
    point.x = bone.m[12];
    point.y = bone.m[13];
    point.z = bone.m[14];
    // The bone matrix is relative to the mesh, so the point has to be taken into the world before
    // the camera can project it.
    PxMatrixCalcPoint(point, *mesh->GetWorldMatrix());
    DvEnv* env = EnvMgr_GetEnvPtr(kGameScenePass);
    if (!env) return false;
    return CamMgr_ProjectOnLayer(env->GetCamera(), env->GetScreen(), CamMgr_GetScreenPtr(kOverlayScreen), point, x, y);
}

// ---- [facade] -----------------------------------------------------------------

void zelmgr_Setup(VlTask* parent)
{
    if (g_zelmgr || !parent) return;
    // g_zelmgr is assigned only after the constructor returns, so facade calls made during
    // construction still do nothing.
    g_zelmgr = new zelmgr(parent);
}

void zelmgr_Remove()
{
    delete g_zelmgr;   // the destructor clears g_zelmgr
    g_zelmgr = nullptr;
}

void zelmgr_ClearGlobalInstancePointer() { g_zelmgr = nullptr; }

void zelmgr_Load(const char* name, int slot)
{
    if (g_zelmgr) g_zelmgr->Load(name, slot);
}
void zelmgr_Start(int slot)
{
    if (g_zelmgr) g_zelmgr->Start(slot);
}
void zelmgr_Stop(int slot)
{
    if (g_zelmgr) g_zelmgr->Stop(slot);
}
void zelmgr_Reset(int slot)
{
    if (g_zelmgr) g_zelmgr->Reset(slot);
}
bool zelmgr_IsEnded(int slot) { return g_zelmgr && g_zelmgr->IsEnded(slot); }
bool zelmgr_IsExisting(int slot) { return g_zelmgr && g_zelmgr->IsExisting(slot); }
bool zelmgr_IsPlay(int slot) { return g_zelmgr && g_zelmgr->IsPlay(slot); }
void zelmgr_SetActivePlayer(int slot, int view)
{
    if (g_zelmgr) g_zelmgr->SetActivePlayer(slot, view);
}
void zelmgr_SetTrackBone(int slot, CMesh* mesh, int bone)
{
    if (g_zelmgr) g_zelmgr->SetTrackBone(slot, mesh, bone);
}
void zelmgr_Clear()
{
    if (g_zelmgr) g_zelmgr->Clear(true);
}
void zelmgr_Invoke(int slot, const char* function)
{
    if (g_zelmgr) g_zelmgr->Invoke(slot, function);
}
void zelmgr_SetVariable(int slot, int value, const char* name)
{
    if (g_zelmgr) g_zelmgr->SetVariable(slot, value, name);
}
void zelmgr_SnipeTime(int slot, int value)
{
    if (!g_zelmgr) return;
    // The variable is set before the start so the layout's first played frame already sees it.
    // Both calls ignore an empty slot, so the layout must be loaded beforehand.
    g_zelmgr->SetVariable(slot, value, "maxTime");
    g_zelmgr->Start(slot);
}
void zelmgr_SnipeDeath(int slot)
{
    if (g_zelmgr) g_zelmgr->SetVariable(slot, 1, "death_flg");
}
void zelmgr_SnipeFire(int slot)
{
    if (g_zelmgr) g_zelmgr->SetVariable(slot, 1, "fire_flg");
}
void zelmgr_SetPos(int slot, float x, float y)
{
    if (g_zelmgr) g_zelmgr->SetPos(slot, x, y);
}
void zelmgr_GetPos(int slot, float* x, float* y)
{
    if (g_zelmgr) g_zelmgr->GetPos(slot, x, y);
}
void zelmgr_GetBonePos(int slot, float* x, float* y)
{
    // The success result is dropped here, so a caller that must notice a failure has to preset x
    // and y and see whether they changed.
    if (g_zelmgr) g_zelmgr->GetBonePos(slot, x, y);
}

void zelmgr_RegisterSlotUI()
{
    // Static because its address is handed over and must outlive this call. The entries are
    // matched by position, so their order has to follow the members of ZelSlotUI. Being facade
    // functions, they can be called whether or not a manager exists.
    static const Kalvret::NativeData::ZelSlotUI kUI = {
        zelmgr_Load,     zelmgr_Stop,      zelmgr_Reset,     zelmgr_SetTrackBone,
        zelmgr_SnipeTime, zelmgr_SnipeDeath, zelmgr_SnipeFire, zelmgr_IsEnded,
    };
    Kalvret::NativeData::ZelSlotSetUI(&kUI);
}
