// The particle-emitter debug tool ("TintForge|Spawner"): while it runs, a
// shot that hits a target is handed to it instead of the target's hit
// reaction, and it places an emitter on the hit point of the target's node.
// Each emitter spawns the effect chosen on the tool's panel at the chosen
// cycle and follows the node. The panel (a UInterface root at (960, 400))
// lists the particle factory's effect names, sets the cycle and clears every
// emitter. The game manager registers the menu command with
// debugtf_MenuTrigger and its own parent task (the mode controller), so the
// tool runs beside the game; the game manager ends it when the play ends. The
// tool registers itself with the objects' hit adapter while it runs.
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "UInterface.h"
#include "task/VlTask.h"

#include <deque>
#include <string>
#include <vector>

class CMesh;
class HitState;
class ostrelParticle;

class SpawnerCtrl : public UInterface {
public:
    SpawnerCtrl();   // the children, one list item per effect name of the factory
    std::string getEffectName() const { return m_effectVal->getText(); }
    float getEmitterCycle() const { return m_cycleSlider->getValue() * 10.0f; }   // seconds, 0..10
    void onClickList(UInterface* item);
    void onChangeSlider(UInterface*);
    void onClickClear(UInterface*);

    UInterface* m_name0;
    UInterface* m_cycleVal;
    UISlider*   m_cycleSlider;
    UInterface* m_name1;
    UInterface* m_effectVal;
    UIList*     m_effectList;
    UIButton*   m_clear;
};

class Emitter {
public:
    static constexpr size_t kMaxParticles = 8;
    static constexpr PxUint64 kOnce = ~PxUint64(0);

    // interval: milliseconds between spawns, 0 once only. world and bone are
    // read at every update until their mesh goes (see LetGo).
    Emitter(const char* id, PxUint64 interval, const HitState* hit, const PxVector& nor, const PxVector& pos,
            const PxMatrix* world, const PxMatrix* bone);
    ~Emitter();   // its effects are deleted
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    void Update() { CalcMatrix(), Spawn(); }
    void Spawn();
    void CalcMatrix();
    const HitState* GetHitState() const { return m_hitState; }
    // The mesh whose block [begin, end) goes: a followed matrix in it is
    // copied and the copy read from then on.
    void LetGo(const void* begin, const void* end);

    // The hit that placed it, as the hit state gave it (world space).
    struct Shot {
        PxUint32 attacker = 0, part = 0;
        PxVector position = PX_ZERO_VECTOR, normal = PX_ZERO_VECTOR;
        bool operator==(const Shot& o) const
        {
            return attacker == o.attacker && part == o.part && Same(position, o.position) && Same(normal, o.normal);
        }
        static bool Same(const PxVector& a, const PxVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    };

    std::string                 m_id;
    const PxMatrix*             m_mWorld;
    const PxMatrix*             m_mBone;
    PxMatrix                    m_keptWorld, m_keptBone;   // the copies LetGo reads from
    PxMatrix                    m_matrix;
    PxVector                    m_pos;
    PxVector                    m_nor;
    PxUint64                    m_interval;
    PxUint64                    m_startTime = 0;
    const HitState*             m_hitState;
    std::deque<ostrelParticle*> m_particleList;   // newest first
    Shot                        m_shot;
};

class DebugTF : public VlTask {
public:
    explicit DebugTF(VlTask* parent);
    ~DebugTF() override;
    void Main() override;   // every emitter's update
    void Draw() override;   // the panel's events, then the panel into the overlay pass

    void Hit(const HitState* hit);
    void Clear(const HitState* hit);
    void Clean();

    std::vector<Emitter*> m_emitterList;
    SpawnerCtrl*          m_ctrl;

private:
    static void MeshGone(const CMesh* mesh, void* self);
};

extern DebugTF* g_pDebugTF;

void debugtf_Init(VlTask* parent);
void debugtf_Uninit();
bool debugtf_IsEnable();
void debugtf_Hit(const HitState* hit);
void debugtf_Clear(const HitState* hit);
void debugtf_Clean();
void debugtf_MenuTrigger(void* parent);
