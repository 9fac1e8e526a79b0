// The particle-emitter debug tool: the panel, the emitters and the task.
// Sections: [panel] [emitter] [tool] [facade]
#include "DebugTF.h"

#include <algorithm>

#include "DvPrimitive.h"
#include "EnvMgr.h"
#include "Mesh.h"
#include "Object/ObjectHitInfoAdapter.h"
#include "PxMatrix.h"
#include "PxTimer.h"
#include "collision/collision_server.h"
#include "collision/gun_collision.h"
#include "fnr/npFactory.h"
#include "fnr/ostrelManager.h"
#include "DvMatrixShot.h"

#include <cstdint>
#include <cstdio>

// Not null exactly while the tool counts as on: the facade functions test this pointer and do
// nothing without it.
DebugTF* g_pDebugTF = nullptr;

// ---- [panel] -----------------------------------------------------------------

namespace {

UInterface* Label(int x, int y, int w, int h, const char* text)
{
    auto* u = new UInterface;
    u->setSize(x, y, w, h);
    u->setText(text);
    return u;
}

}  // namespace

SpawnerCtrl::SpawnerCtrl()
{
    // At (960, 400), moved in where the overlay's space is smaller.
    int w = 0, h = 0;
    spaceSize(&w, &h);
    // Keeps a margin of 8 at the right and bottom edges. A width of 1280 would allow 1048 and is
    // held to 960; a width of 640 gives 408; a space too small for the panel gives 0, not a
    // negative position.
    setSize(std::clamp(w - 224 - 8, 0, 960), std::clamp(h - 320 - 8, 0, 400), 224, 320);
    // Wide enough for "Emitter Cycle" whole, up to the value beside it.
    m_name0 = Label(0, 0, 144, 16, "");
    m_cycleVal = Label(144, 0, 80, 16, "");
    m_cycleSlider = new UISlider;
    m_cycleSlider->setSize(0, 16, 224, 16);
    m_name1 = Label(0, 32, 80, 16, "");
    m_effectVal = Label(0, 48, 224, 16, "");
    m_effectVal->setColor(0xFF208020);
    m_effectList = new UIList(224, 16, 14);
    m_effectList->setPos(0, 64);
    m_clear = new UIButton;
    m_clear->setSize(0, 304, 96, 16);
    m_clear->setColor(0xFF0C0C0C);
    // The casts give the braced list a single element type, without which the loop cannot deduce
    // one.
    for (UInterface* child : {m_name0, m_name1, m_cycleVal, static_cast<UInterface*>(m_cycleSlider),
                              static_cast<UInterface*>(m_effectList), static_cast<UInterface*>(m_clear), m_effectVal}) {
        addChild(child);
    }
    std::vector<std::string> names;
    npFactory::instance()->EnumID(names);
    for (size_t i = 0; i < names.size(); ++i) m_effectList->addItem(int(i), names[i]);
    // Shows the first effect before anything is clicked; with no names the label stays empty.
    if (!names.empty()) m_effectVal->setText(names.front());
    m_name0->setText("Emitter Cycle");
    m_name1->setText("Effect ID");
    m_clear->setText("Clear");
    m_effectList->setOnClick(new callback_to_method<SpawnerCtrl>(this, &SpawnerCtrl::onClickList));
    m_cycleSlider->setOnChange(new callback_to_method<SpawnerCtrl>(this, &SpawnerCtrl::onChangeSlider));
    m_clear->setOnClick(new callback_to_method<SpawnerCtrl>(this, &SpawnerCtrl::onClickClear));
}

void SpawnerCtrl::onClickList(UInterface* item) { m_effectVal->setText(item->getText()); }

void SpawnerCtrl::onChangeSlider(UInterface*)
{
    char text[32];
    std::snprintf(text, sizeof text, "%2.4f", double(getEmitterCycle()));
    m_cycleVal->setText(text);
}

// Goes through the facade, so it removes the emitters and leaves the panel as it is.
void SpawnerCtrl::onClickClear(UInterface*) { debugtf_Clean(); }

// ---- [emitter] ---------------------------------------------------------------

Emitter::Emitter(const char* id, PxUint64 interval, const HitState* hit, const PxVector& nor, const PxVector& pos,
                 const PxMatrix* world, const PxMatrix* bone)
    : m_id(id ? id : ""), m_mWorld(world), m_mBone(bone), m_pos(pos), m_nor(nor),
      m_interval(interval == 0 ? kOnce : interval), m_hitState(hit)
{
    PxMatrixUnit(m_matrix);
}

Emitter::~Emitter()
{
    for (ostrelParticle* p : m_particleList) delete p;
}

// Copies a matrix that lies in the dying range, end excluded, and points the emitter at its own
// copy. It must run while that memory can still be read. Repeating it for the same range changes
// nothing, as the pointers have already moved away.
void Emitter::LetGo(const void* begin, const void* end)
{
    const auto within = [&](const PxMatrix* m) {
        // Compared as integers, because ordering pointers into unrelated objects has no specified
        // result.
        const auto a = reinterpret_cast<uintptr_t>(m);
        return a >= reinterpret_cast<uintptr_t>(begin) && a < reinterpret_cast<uintptr_t>(end);
    };
    if (within(m_mWorld)) {
        m_keptWorld = *m_mWorld;
        m_mWorld = &m_keptWorld;
    }
    if (within(m_mBone)) {
        m_keptBone = *m_mBone;
        m_mBone = &m_keptBone;
    }
}

void Emitter::CalcMatrix()
{
    // Both matrices are read through their pointers on each call, so the emitter follows a moving
    // mesh. The offset is applied last because m_pos is in the space of the bone.
    PxMatrixMul(m_matrix, *m_mWorld, *m_mBone);
    PxMatrixTranslate(m_matrix, m_pos);
}

void Emitter::Spawn()
{
    const PxUint64 now = PxTimerCountToMilli(PxTimerGetCount());
    // A start time of 0 lets the first particle out at once. After that more than the interval
    // must pass: started at 1000 with 500, it still waits at 1500 and spawns at 1501.
    if (m_startTime != 0 && now - m_startTime <= m_interval) return;
    if (ostrelParticle* p = npFactory::instance()->Create3D(m_id.c_str(), m_matrix)) {
        p->SetDieFinished(false);
        m_particleList.push_front(p);
        // New particles go in at the front, so the one deleted at the back is the oldest.
        if (m_particleList.size() > kMaxParticles) {
            delete m_particleList.back();
            m_particleList.pop_back();
        }
    }
    // Set even when no particle was created, so a failing effect is tried again after the interval
    // and not on every call.
    m_startTime = now;
}

// ---- [tool] ------------------------------------------------------------------

// Emitters on a mesh that goes keep its last placement.
DebugTF::DebugTF(VlTask* parent) : VlTask(parent), m_ctrl(new SpawnerCtrl)
{
    CMesh_AddGoneListener(&MeshGone, this);
}

// Its world matrix lies in the mesh, its node matrices in the matrix shot.
void DebugTF::MeshGone(const CMesh* mesh, void* self)
{
    const DvQnMatrixShot* shot = mesh->GetMatrixShot();
    for (Emitter* e : static_cast<DebugTF*>(self)->m_emitterList) {
        // The range from mesh to mesh + 1 covers the bytes of the mesh object itself, where its
        // world matrix lies.
        e->LetGo(mesh, mesh + 1);
        if (shot && shot->m_pMtxList) e->LetGo(shot->m_pMtxList, shot->m_pMtxList + shot->m_nNode);
    }
}

DebugTF::~DebugTF()
{
    // Removed first, so that no mesh can call back into emitters that are being deleted.
    CMesh_RemoveGoneListener(&MeshGone, this);
    delete m_ctrl;
    Clean();
    // The task may be destroyed well after debugtf_Uninit, when a new tool may already be running;
    // an old one must not switch that off.
    if (g_pDebugTF == this) {
        g_pDebugTF = nullptr;
        Kalvret::NativeData::ObjectHitInfoSetEffectTool(nullptr);
    }
}

void DebugTF::Main()
{
    for (Emitter* e : m_emitterList) e->Update();
}

void DebugTF::Draw()
{
    m_ctrl->update();
    EnvMgr_SetEnv(ENV_ID_OVERLAY);
    if (!DvPrimitiveBegin()) return;
    UInterface::drawRoot(m_ctrl);
    DvPrimitiveEnd();
}

void DebugTF::Hit(const HitState* hit)
{
    const int cx = m_ctrl->cursorX(), cy = m_ctrl->cursorY();
    // A shot fired while the cursor is over the panel is meant for the panel and places nothing.
    // The cursor position is taken relative to the panel, edges included.
    if (cx >= 0 && cx <= m_ctrl->getWidth() && cy >= 0 && cy <= m_ctrl->getHeight()) return;
    if (!hit || !hit->getCollisionEntry()) return;
    CMesh* mesh = hit->getCollisionEntry()->mesh;
    if (!mesh) return;
    // The record of the player whose shot it was: the other player's holds
    // that player's last hit, or nothing.
    const PxSint32 last = hit->getAttacker();
    const PxUint32 attacker = last > 0 && last < MAX_ATTACKER_NUM ? PxUint32(last) : 0;
    DvQnMatrixShot* shot = mesh->GetMatrixShot();
    const PxUint32 part = hit->getPartID(attacker);
    // The part is used as an index into the node matrices below, so one outside them is refused
    // here.
    if (!shot || part >= PxUint32(shot->m_nNode)) return;
    Emitter::Shot taken = {attacker, part, hit->getPosition(attacker), hit->getNormal(attacker)};
    // One shot reaches the tool from the shot itself and from the target's
    // hit adapter, maybe more than once a frame: it places one emitter.
    const std::string effect = m_ctrl->getEffectName();
    PxUint64 interval = PxUint64(m_ctrl->getEmitterCycle() * 1000.0f);
    // The slider gives seconds: 1.5 becomes 1500 milliseconds, while 0.05 becomes 50 and then 0,
    // which means a single spawn.
    if (interval < 100) interval = 0;
    for (const Emitter* e : m_emitterList) {
        if (e->GetHitState() == hit && e->m_shot == taken && e->m_id == effect &&
            e->m_interval == (interval == 0 ? Emitter::kOnce : interval))
            return;
    }
    const PxMatrix* world = mesh->GetWorldMatrix();
    const PxMatrix* bone = &shot->m_pMtxList[part];
    PxMatrix wb, inv;
    PxMatrixMul(wb, *world, *bone);
    // Takes the hit from world space into the space of the bone, the reverse of what CalcMatrix
    // does, so the effect stays on the same spot of the part as it moves.
    PxMatrixInvert(inv, wb);
    PxVector pos, nor;
    PxMatrixCalcPoint(pos, inv, taken.position);
    PxMatrixCalcVector(nor, inv, taken.normal);
    m_emitterList.push_back(new Emitter(effect.c_str(), interval, hit, nor, pos, world, bone));
    m_emitterList.back()->m_shot = taken;
}

void DebugTF::Clear(const HitState* hit)
{
    std::vector<Emitter*> kept;
    // Rebuilds the list from the survivors in their order. The hit state is only compared by
    // address and not read.
    for (Emitter* e : m_emitterList) {
        if (e->GetHitState() == hit) delete e;
        else kept.push_back(e);
    }
    m_emitterList.swap(kept);
}

void DebugTF::Clean()
{
    for (Emitter* e : m_emitterList) delete e;
    m_emitterList.clear();
}

// ---- [facade] ----------------------------------------------------------------

namespace {
const Kalvret::NativeData::HitEffectTool kTool = {debugtf_IsEnable, debugtf_Hit, debugtf_Clear};
}  // namespace

void debugtf_Init(VlTask* parent)
{
    if (g_pDebugTF) return;
    g_pDebugTF = new DebugTF(parent);
    Kalvret::NativeData::ObjectHitInfoSetEffectTool(&kTool);
}

// The task ends with the task system's clean-up; the tool is off at once.
void debugtf_Uninit()
{
    if (!g_pDebugTF) return;
    DebugTF* tool = g_pDebugTF;
    // Cleared before the clean-up, so the facade already reports the tool as off and the later
    // destructor leaves the pointer and the adapter alone.
    g_pDebugTF = nullptr;
    Kalvret::NativeData::ObjectHitInfoSetEffectTool(nullptr);
    tool->Clean();
    tool->Kill();
}

bool debugtf_IsEnable() { return g_pDebugTF != nullptr; }
void debugtf_Hit(const HitState* hit) { if (g_pDebugTF) g_pDebugTF->Hit(hit); }
void debugtf_Clear(const HitState* hit) { if (g_pDebugTF) g_pDebugTF->Clear(hit); }
void debugtf_Clean() { if (g_pDebugTF) g_pDebugTF->Clean(); }

void debugtf_MenuTrigger(void* parent)
{
    // Each call switches between on and off. The parent is used only when switching on and must
    // have been a VlTask pointer, since the cast from void cannot check it.
    if (g_pDebugTF) debugtf_Uninit();
    else debugtf_Init(static_cast<VlTask*>(parent));
}
