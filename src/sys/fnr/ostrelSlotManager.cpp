// The effect slots and their flat functions.
#include "ostrelSlotManager.h"

#include "PxError.h"
#include "npFactory.h"

#if PX_DEBUG
// The do/while wrapper makes the macro one statement, so it can follow an if without braces and
// still take an else.
#define OSL_ASSERT(cond, text) \
    do { if (!(cond)) _pxErrorAssertStop(text, __FILE__, __LINE__); } while (0)
#else
// The condition is not evaluated here, so an argument with a side effect would behave differently
// between the two builds.
#define OSL_ASSERT(cond, text) ((void)0)
#endif

ostrelSlotManager* g_ostrelSlotManager = nullptr;

namespace {
constexpr size_t kSlots = 256;
}

// The table is sized once and never grows or shrinks, so a slot number is directly its index; a
// null entry is an empty slot.
ostrelSlotManager::ostrelSlotManager(VlTask* parent) : VlTask(parent), m_pParticles(kSlots, nullptr) {}

// A parent task may delete it too: the global never points at a deleted one.
ostrelSlotManager::~ostrelSlotManager()
{
    Clear();
    // The test keeps the end of one manager from clearing a global that points at another.
    if (g_ostrelSlotManager == this) g_ostrelSlotManager = nullptr;
}

bool ostrelSlotManager::Valid(int slot) const
{
    // The cast folds both bounds into one comparison: 255 passes, 256 fails, and -1 becomes
    // 4294967295 and fails too.
    OSL_ASSERT((unsigned)slot < m_pParticles.size(), "(unsigned)slot < m_pParticles.size()");
    return (unsigned)slot < m_pParticles.size();
}

// The slot takes ownership of p. Callers check the number and run Destroy first, because
// overwriting a filled entry would lose the only pointer the slot has to its effect.
void ostrelSlotManager::Put(int slot, ostrelParticle* p)
{
    m_pParticles[size_t(slot)] = p;
    if (p) p->SetDieFinished(false);   // stays in its slot, finished or not
}

void ostrelSlotManager::Create(int slot, const char* id, const ZtMatrixQNGL* world, const ZtMatrixQNGL* mat)
{
    if (!Valid(slot)) return;
    // The old effect goes before the matrices are checked, so a call with a null matrix still
    // leaves the slot empty.
    Destroy(slot);
    if (!world || !mat) return;
    Put(slot, npFactory::instance()->Create3D(id, *world, *mat));
}

// The translation exists only during the call: the effect takes a copy,
// whatever the property's track says.
void ostrelSlotManager::Create3D(int slot, const char* id, float x, float y, float z)
{
    if (!Valid(slot)) return;
    Destroy(slot);
    ZtMatrixQNGL m = PX_UNIT_MATRIX;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    Put(slot, npFactory::instance()->Create3DAt(id, m, PX_UNIT_MATRIX));
}

void ostrelSlotManager::Create2D(int slot, const char* id)
{
    if (!Valid(slot)) return;
    Destroy(slot);
    Put(slot, npFactory::instance()->Create2D(id));
}

void ostrelSlotManager::Destroy(int slot)
{
    if (!Valid(slot)) return;
    delete m_pParticles[size_t(slot)];
    m_pParticles[size_t(slot)] = nullptr;
}

void ostrelSlotManager::EmitOut(int slot)
{
    if (!Valid(slot)) return;
    // The entry stays filled after emission stops; the effect is freed only by Destroy, Clear, the
    // destructor or the next create in this slot.
    if (ostrelParticle* p = m_pParticles[size_t(slot)]) p->EmitOut();
}

void ostrelSlotManager::Clear()
{
    for (ostrelParticle*& p : m_pParticles) {
        delete p;
        p = nullptr;
    }
}

ostrelParticle* ostrelSlotManager::Get(int slot) const
{
    // This repeats the range test instead of calling Valid, so asking about a bad number gives
    // null without stopping the program.
    return (unsigned)slot < m_pParticles.size() ? m_pParticles[size_t(slot)] : nullptr;
}

void oslmgr_Initialize(VlTask* parent)
{
    OSL_ASSERT(g_ostrelSlotManager == nullptr, "g_ostrelSlotManager == NULL");
    // Where the assertion is compiled out, a second call keeps the existing manager and its
    // effects, and the new parent is ignored.
    if (g_ostrelSlotManager) return;
    g_ostrelSlotManager = new ostrelSlotManager(parent);
}

void oslmgr_Uninitialize()
{
    delete g_ostrelSlotManager;
    g_ostrelSlotManager = nullptr;
}

void oslmgr_Create(int slot, const char* id, const ZtMatrixQNGL* world, const ZtMatrixQNGL* mat)
{
    if (g_ostrelSlotManager) g_ostrelSlotManager->Create(slot, id, world, mat);
}

void oslmgr_Create3D(int slot, const char* id, float x, float y, float z)
{
    if (g_ostrelSlotManager) g_ostrelSlotManager->Create3D(slot, id, x, y, z);
}

void oslmgr_Create2D(int slot, const char* id)
{
    if (g_ostrelSlotManager) g_ostrelSlotManager->Create2D(slot, id);
}

void oslmgr_Destroy(int slot)
{
    if (g_ostrelSlotManager) g_ostrelSlotManager->Destroy(slot);
}

void oslmgr_EmitOut(int slot)
{
    if (g_ostrelSlotManager) g_ostrelSlotManager->EmitOut(slot);
}

void oslmgr_Clear()
{
    if (g_ostrelSlotManager) g_ostrelSlotManager->Clear();
}
