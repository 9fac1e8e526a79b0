// Effect slots for the stage scripts: up to 256 effects in numbered slots,
// started, stopped and destroyed by number through the oslmgr_ functions.
// Slot effects never delete themselves. The game manager creates the slot
// manager when a game starts and deletes it at game over.
#pragma once
#include "PxMathTypes.h"
#include "task/VlTask.h"

#include <vector>

class ostrelParticle;

class ostrelSlotManager : public VlTask {
public:
    explicit ostrelSlotManager(VlTask* parent);
    ~ostrelSlotManager() override;   // destroys every slot's effect

    // Slot numbers 0..255; others stop the program (refused in release).
    void Create(int slot, const char* id, const ZtMatrixQNGL* world, const ZtMatrixQNGL* mat);
    void Create3D(int slot, const char* id, float x, float y, float z);
    void Create2D(int slot, const char* id);
    void Destroy(int slot);
    void EmitOut(int slot);
    void Clear();
    ostrelParticle* Get(int slot) const;   // null for an empty or bad slot

private:
    bool Valid(int slot) const;
    void Put(int slot, ostrelParticle* p);

    std::vector<ostrelParticle*> m_pParticles;
};

extern ostrelSlotManager* g_ostrelSlotManager;   // null when none exists

void oslmgr_Initialize(VlTask* parent);   // only one may exist
void oslmgr_Uninitialize();
// Each does nothing without a slot manager.
void oslmgr_Create(int slot, const char* id, const ZtMatrixQNGL* world, const ZtMatrixQNGL* mat);
void oslmgr_Create3D(int slot, const char* id, float x, float y, float z);
void oslmgr_Create2D(int slot, const char* id);
void oslmgr_Destroy(int slot);
void oslmgr_EmitOut(int slot);
void oslmgr_Clear();
