// The UI slot manager: 128 numbered slots of UI-player layouts that stage
// scripts and the attack markers (slots 100..119) load, start and move, each
// optionally following a bone of a mesh on screen. One task, g_zelmgr, made
// by the game initialisation; the zelmgr_ facade does nothing (answers 0 or
// false) while there is none.
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"

#include <vector>

namespace zel {
class Decoder;
}
class CMesh;

class zelmgr : public VlTask {
public:
    static constexpr PxSint32 kSlotNum = 128;
    static constexpr int kPriority = 65505;

    struct TRACK {
        CMesh* pMesh = nullptr;   // not owned, forgotten as it is deleted; null: the slot does not track
        int    iBone = 0;         // index into the mesh's node matrices
    };
    struct SLOT {
        zel::Decoder* zel = nullptr;   // owned; null for an empty slot
        bool  start = false;           // played every frame
        int   ap = 0;                  // gun view set before playing: 0, 1, or 2 the last trigger
        float x = 0, y = 0;            // SetPos position; the offset from the bone when tracking
        TRACK track;
    };

    explicit zelmgr(VlTask* parent);   // 128 empty slots; the task woken
    ~zelmgr() override;                // deletes every decoder, clears g_zelmgr
    zelmgr(const zelmgr&) = delete;
    zelmgr& operator=(const zelmgr&) = delete;

    void Main() override;   // plays the started slots unless paused (levels 1..4)
    void Draw() override;   // debug: the slot table while m_showSlot is on

    // Slot numbers 0..127; others stop the debug configuration and are
    // refused by the release one.
    void Load(const char* name, int slot);   // "../fs/zel/" name; stopped, view 2, no track, at 0,0
    void Start(int slot);
    void Stop(int slot);
    void Reset(int slot);
    bool IsEnded(int slot);      // false for an empty slot
    bool IsExisting(int slot);
    bool IsPlay(int slot);       // started and loaded
    void SetActivePlayer(int slot, int view);   // view 0..2 (also on an empty slot)
    void SetTrackBone(int slot, CMesh* mesh, int bone);   // null mesh: no tracking
    void Clear(bool destroy);    // every slot empty, stopped, view 0; positions and tracks kept
    void Invoke(int slot, const char* function);
    void SetVariable(int slot, int value, const char* name);
    void SetPos(int slot, float x, float y);
    void GetPos(int slot, float* x, float* y);       // untouched for an empty slot
    bool GetBonePos(int slot, float* x, float* y);   // false (untouched) without a tracked, projectable bone

    const SLOT& GetSlot(int slot) const { return m_slots[size_t(slot)]; }   // slot 0..127

    PxBool m_debugPrint = 0;   // log loads, starts and stops
    PxBool m_showSlot = 0;     // debug: show the slot table

private:
    bool ValidSlot(int slot) const;
    bool TrackedPos(const SLOT& s, float* x, float* y) const;
    static void MeshGone(const CMesh* mesh, void* self);   // its tracks end

    std::vector<SLOT> m_slots;
};

extern zelmgr* g_zelmgr;

void zelmgr_Setup(VlTask* parent);   // unless one exists
void zelmgr_Remove();                // deletes the task at once
void zelmgr_ClearGlobalInstancePointer();
void zelmgr_Load(const char* name, int slot);
void zelmgr_Start(int slot);
void zelmgr_Stop(int slot);
void zelmgr_Reset(int slot);
bool zelmgr_IsEnded(int slot);
bool zelmgr_IsExisting(int slot);
bool zelmgr_IsPlay(int slot);
void zelmgr_SetActivePlayer(int slot, int view);
void zelmgr_SetTrackBone(int slot, CMesh* mesh, int bone);
void zelmgr_Clear();   // deletes every slot's decoder
void zelmgr_Invoke(int slot, const char* function);
void zelmgr_SetVariable(int slot, int value, const char* name);
void zelmgr_SnipeTime(int slot, int value);   // "maxTime" = value, then started
void zelmgr_SnipeDeath(int slot);             // "death_flg" = 1
void zelmgr_SnipeFire(int slot);              // "fire_flg" = 1
void zelmgr_SetPos(int slot, float x, float y);
void zelmgr_GetPos(int slot, float* x, float* y);
void zelmgr_GetBonePos(int slot, float* x, float* y);

// Gives the attack-marker slots of the level runtime this facade. Once, at
// start-up.
void zelmgr_RegisterSlotUI();
