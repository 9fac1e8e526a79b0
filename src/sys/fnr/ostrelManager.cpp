// The particle manager and its effect instances: the library's memory and
// start-up, the texture and emitter-tree caches, creation from descriptor
// files, the per-frame update with automatic deletion, and the sorted draw.
// Sections: [assertions] [effects] [start-up] [loading] [frame] [shutdown]
#include "ostrelManager.h"

#include "DvEnv.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "PxError.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "SysUtil.h"
#include "npParticle.h"
#include "ostrelTracker.h"
#include "DvMatrixShot.h"
#include "Mesh.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>

// ---- [assertions] ---------------------------------------------------------------
// The report carries the expression as the system writes it.
#if PX_DEBUG
#define OSTREL_ASSERT(cond, text) \
    do { if (!(cond)) _pxErrorAssertStop(text, __FILE__, __LINE__); } while (0)
#else
#define OSTREL_ASSERT(cond, text) ((void)0)
#endif

namespace {

// The capacities the game's budget gives the library.
constexpr unsigned kComponents = 2176;
constexpr unsigned kSubjects = 4096;
constexpr unsigned kTextures = 512;
constexpr unsigned kKeys = 32768;
constexpr int      kTexListSize = 64;

}  // namespace

// ---- [effects] ---------------------------------------------------------------------
ostrelParticle::ostrelParticle(ostrelManager* owner, npPARTICLECOMPOSITE* composit, npTEXTURE** pTexList)
    : m_owner(owner), m_npComposit(composit), m_npTexList(pTexList), m_matWorld(PX_UNIT_MATRIX)
{
    OSTREL_ASSERT(m_owner != nullptr, "m_owner != (0)");
}

// The effect leaves the manager's list by itself, so a delete from the factory, UpdateAll or
// elsewhere keeps the list right. Of the texture list only the array is freed: the textures belong
// to the manager's cache and may serve other effects.
ostrelParticle::~ostrelParticle()
{
    delete m_pTracker;
    delete[] m_npTexList;
    if (m_npComposit) npParticleReleaseComposite(m_npComposit);
    if (m_owner) m_owner->Remove(this);
}

void ostrelParticle::Update()
{
    // A paused or disabled effect keeps its last placement and does not follow its tracker; a
    // hidden one goes on running, as only Draw tests m_visible. Draw in turn ignores m_pause, so a
    // paused effect is shown frozen.
    if (!m_npComposit || !m_npTexList || !m_enable || m_pause) return;
    if (m_pTracker) m_pTracker->GetMatrix(m_matWorld);
    m_npComposit->Root.Object.m_matGlobal = m_matWorld;
    npParticleUpdateComposite(m_npComposit, 100);
}

void ostrelParticle::Draw()
{
    if (!m_npComposit || !m_npTexList || !m_enable || !m_visible) return;
    if (DvEnv* env = DvEnvGet()) env->SetZBufferTest(m_zEnable, m_zEnable);
    npParticleRenderComposite(m_owner->GetNPContext(), m_npComposit, m_npTexList, kTexListSize, m_useShader);
}

bool ostrelParticle::IsFinished() const
{
    // An effect whose files failed to load has no composite and counts as finished, so UpdateAll
    // removes it if die is set; with die off it stays until cleared.
    return !m_npComposit || (m_npComposit->Root.Object.Node.Object.m_nState & NP_STATE_FINISHED);
}

void ostrelParticle::EmitOut()
{
    if (m_npComposit) m_npComposit->Root.Object.Node.Object.m_nState |= NP_STATE_EMITOUT;
}

void ostrelParticle::Reset()
{
    if (m_npComposit) npParticleResetComposite(m_npComposit);
}

void ostrelParticle::SetTracker(ostrelPlaceTracker* tracker)
{
    if (tracker == m_pTracker) return;
    delete m_pTracker;
    m_pTracker = tracker;
}

// Higher groups first; in a group the depth-sorted effects first, farther
// first; the rest and depth ties by priority, then by address.
bool particleSorter::operator<(const particleSorter& other) const
{
    const int ga = p->GetRenderGroup(), gb = other.p->GetRenderGroup();
    if (ga != gb) return ga > gb;
    const bool sa = p->IsZSortEnable(), sb = other.p->IsZSortEnable();
    if (sa != sb) return sa;
    // z is the view-space depth that DrawAll computes, negative in front of the camera: an effect
    // at -50 is drawn before one at -10, so the nearer one blends over it. Differences up to
    // FLT_EPSILON count as a tie and go to the priority.
    if (sa && std::abs(z - other.z) > FLT_EPSILON) return z < other.z;
    return prioritySort(*this, other);
}

bool particleSorter::prioritySort(const particleSorter& a, const particleSorter& b)
{
    if (a.p->GetPriority() != b.p->GetPriority()) return a.p->GetPriority() > b.p->GetPriority();
    // The address has no meaning of its own; it only keeps two different effects from comparing
    // equal, so their order stays the same from frame to frame.
    return a.p > b.p;
}

// ---- [start-up] ----------------------------------------------------------------------
// Effects that follow a mesh's matrices hear of the mesh's end.
ostrelManager::ostrelManager() { CMesh_AddGoneListener(&MeshGone, this); }

// Its world matrix lies in the mesh, its node matrices in the matrix shot.
void ostrelManager::MeshGone(const CMesh* mesh, void* self)
{
    // mesh and mesh + 1 bound the object's own bytes, so a tracker on a matrix stored inside it is
    // found. The node matrices are a separate array and need a second pass.
    auto* manager = static_cast<ostrelManager*>(self);
    manager->ReleaseFollowed(mesh, mesh + 1);
    if (const DvQnMatrixShot* shot = mesh->GetMatrixShot(); shot && shot->m_pMtxList)
        manager->ReleaseFollowed(shot->m_pMtxList, shot->m_pMtxList + shot->m_nNode);
}

// The matrices are still readable: each follower keeps its last placement.
void ostrelManager::ReleaseFollowed(const void* begin, const void* end)
{
    for (ostrelParticle* p : m_particleList) {
        ostrelPlaceTracker* t = p->GetTracker();
        if (!t || !t->Follows(begin, end)) continue;
        // GetMatrix must run before SetTracker, which deletes t. The new tracker holds a fixed
        // placement, so the effect no longer reads the mesh's memory.
        ZtMatrixQNGL last;
        t->GetMatrix(last);
        p->SetTracker(new ostrelMatrixTracker(last, false));   // already without rotation where asked
    }
}

void ostrelManager::Initialize()
{
    if (m_sysBuf) return;
    m_npSysDesc.MaxContext = 1;
    const size_t sizes[5] = {kComponents * npParticleComponentBlockSize(), kSubjects * npParticleSubjectBlockSize(),
                             npSystemBufferSize(1), kTextures * sizeof(npTEXTURE), kKeys * sizeof(npPARTICLEFKEY)};
    size_t at[5], total = 0;
    for (int i = 0; i < 5; ++i) {
        at[i] = total;
        // Rounds each part up to 16 bytes, so every offset in at[] is aligned as the buffer is:
        // 100 becomes 112, and 112 stays 112. The total is then a multiple of 16 too, as
        // aligned_alloc asks.
        total += (sizes[i] + 15) & ~size_t(15);
    }
    m_sysBufSize = total;
    m_sysBuf = static_cast<unsigned char*>(std::aligned_alloc(16, total));
    PxPrint("ostrelManager::Initialize() Allocated memory [%dMB]\n", int(total >> 20));
    npU32 r = npParticleInitComponentFactory(m_sysBuf + at[0], unsigned(sizes[0]));
    OSTREL_ASSERT(r == 0, "\"パーティクルコンポーネントの初期化失敗\" && 0");
    r = npParticleInitSubjectFactory(m_sysBuf + at[1], unsigned(sizes[1]));
    OSTREL_ASSERT(r == 0, "\"パーティクルサブジェクトの初期化失敗\" && 0");
    r = npInitSystem(nullptr, &m_npSysDesc, m_sysBuf + at[2], unsigned(sizes[2]), &m_npSystem);
    OSTREL_ASSERT(r == 0, "\"エフェクト初期化失敗\" && 0");
    r = npCreateContext(m_npSystem, nullptr, &m_npContext);
    OSTREL_ASSERT(r == 0, "\"コンテキスト作成失敗\" && 0");
    if (m_npContext) {
        r = npInitTextureLibrary(m_npContext, m_sysBuf + at[3], unsigned(sizes[3]));
        OSTREL_ASSERT(r == 0, "\"テクスチャマネージャの初期化失敗\" && 0");
    }
    r = npParticleInitFKeyFactory(m_sysBuf + at[4], unsigned(sizes[4]));
    OSTREL_ASSERT(r == 0, "\"npParticleCheckFKeyHeapSize失敗\" && 0");
    (void)r;
}

void ostrelManager::SetRenderAttribute(int group, ostrelRenderAttribute* attribute)
{
    OSTREL_ASSERT(group >= 0 && group < NM_GROUP_MAX, "group < NM_GROUP_MAX");
    // The attribute is owned from the call on, so a bad group deletes it instead of leaking it.
    // Setting a new one, or null, deletes the group's old one; setting the same one again keeps
    // it.
    if (group < 0 || group >= NM_GROUP_MAX) {
        delete attribute;
        return;
    }
    if (m_renderAttrs[group] != attribute) delete m_renderAttrs[group];
    m_renderAttrs[group] = attribute;
}

ostrelRenderAttribute* ostrelManager::GetRenderAttribute(int group) const
{
    return group >= 0 && group < NM_GROUP_MAX ? m_renderAttrs[group] : nullptr;
}

// ---- [loading] -------------------------------------------------------------------------
ostrelParticle* ostrelManager::CreateFromFile(const std::string& dir, const std::string& axpName, int group)
{
    // Each step runs only if the one before gave a result: descriptor, textures, emitter tree,
    // composite. Whatever fails, an effect is still made and registered, so callers get no null;
    // without a composite it neither updates nor draws.
    npTEXTURE** texList = nullptr;
    npPARTICLECOMPOSITE* composite = nullptr;
    char* path = nullptr;
    if (PxFileServerCreateDirectName(&path, dir.c_str(), axpName.c_str()) < 0) path = nullptr;
    const DESCRIPTOR* axp = m_npContext && path ? LoadDescriptor(path) : nullptr;
    if (!axp) {
        PxPrint("[ostrelManager]Can not load %s\n", path ? path : (dir + axpName).c_str());
    } else if ((texList = LoadTexture(*axp, dir)) != nullptr) {
        if (npPARTICLEEMITCYCLE* tree = LoadAXX(dir, axp->tpc)) {
            if (npParticleCreateComposite(tree, &composite) != NP_OK) {
                PxPrint("[ostrelManager]npParticleCreateComposite failed\n");
            }
        }
    }
    if (path) PxHeapFree(path);
    auto* particle = new ostrelParticle(this, composite, texList);
    particle->SetRenderGroup(group);
    Register(particle);
    return particle;
}

const ostrelManager::DESCRIPTOR* ostrelManager::LoadDescriptor(const char* path)
{
    const auto cached = m_descriptorCache.find(path);
    // The pointer returned leads into the cache and is good until ClearCachedObject. Only
    // successes are stored, so a file that failed is tried again at the next call.
    if (cached != m_descriptorCache.end()) return &cached->second;
    auto contents = std::make_unique<TPH_CONTENTS>();   // 33 kB: never on the stack
    std::memset(contents.get(), 0, sizeof(TPH_CONTENTS));
    if (!npUtilParticleLoadTph(path, contents.get())) return nullptr;
    DESCRIPTOR d;
    d.tpc = contents->asTpcName;
    for (int i = 0; i < contents->texCount; ++i) d.textures.emplace_back(contents->asTexName[i]);
    return &m_descriptorCache.emplace(path, std::move(d)).first->second;
}

npTEXTURE** ostrelManager::LoadTexture(const DESCRIPTOR& axp, const std::string& baseDir)
{
    const size_t count = axp.textures.size();
    OSTREL_ASSERT(count < size_t(kTexListSize), "iTexCount < 64");
    // 63 names pass and 64 do not, which leaves at least one null slot at the end of the zeroed
    // list. No names at all is no failure: the list comes back with null in every slot.
    if (count >= size_t(kTexListSize)) return nullptr;   // an effect draws with at most 63
    auto* list = new npTEXTURE*[kTexListSize]();
    for (size_t i = 0; i < count; ++i) {
        char name[512];
        toUnixPath(axp.textures[i].c_str(), name);
        // The key is the converted name without baseDir, so equal names share one texture, from
        // whichever directory it was first read.
        const auto cached = m_textureCache.find(name);
        if (cached != m_textureCache.end()) {
            list[i] = cached->second.pNPTexture;
            continue;
        }
        size_t size = 0;
        void* image = ReadFileHeap(baseDir.c_str(), name, &size);
        DvTextureSurface* surface = nullptr;
        npTEXTURE* texture = nullptr;
        if (image && size > 0 && size < 0xFFFFFFFFu && _dvTextureSystemGetCurrent()) {
            surface = new DvTextureSurface(image, PxUint32(size));
            if (!surface->CheckError() && surface->_getTextureUnit()) surface->_getTextureUnit()->ExecLoad();
            // A refused image, or no texture record left, fails like a missing file.
            if (surface->CheckError() || !surface->_getTextureUnit() ||
                npCreateTextureFromRef(m_npContext, surface, &texture) != NP_OK) {
                delete surface;
                surface = nullptr;
            }
        }
        // This reads the raw image, so it must come before free(image); free accepts the null of a
        // missing file.
        if (surface) npTextureFindClearCorners(texture, image, PxUint32(size));
        free(image);
        if (!surface) {
            PxPrint("[ostrelManager] can not load %s\n", name);
            // One bad texture refuses the whole list. Only the array goes: the textures already
            // loaded for it are in m_textureCache and stay there for other effects.
            delete[] list;
            return nullptr;
        }
        m_textureCache.emplace(name, TEXTURE{surface, texture});
        list[i] = texture;
    }
    return list;
}

npPARTICLEEMITCYCLE* ostrelManager::LoadAXX(const std::string& axxDir, const std::string& axxPath)
{
    const auto cached = m_emitCycleCache.find(axxPath);
    if (cached != m_emitCycleCache.end()) return cached->second;
    size_t size = 0;
    void* image = ReadFileHeap(axxDir.c_str(), axxPath.c_str(), &size);
    npPARTICLEEMITCYCLE* tree = nullptr;
    __NP_TPC_DESC desc = {NP_TPC_RIGHT_HANDED, 100};
    if (!image || size >= 0xFFFFFFFFu || !npUtilParticleLoadTpc(image, unsigned(size), &desc, &tree)) {
        PxPrint("[ostrelManager]Can not load %s!!\n", axxPath.c_str());
        tree = nullptr;
    } else {
        // The tree is shared by the composites made from it, so no effect releases it;
        // ClearCachedObject does, once the effects are gone. A failed load is not stored and is
        // tried again.
        m_emitCycleCache.emplace(axxPath, tree);
    }
    free(image);
    return tree;
}

ostrelParticle* ostrelManager::Find(const std::string& identifer) const
{
    for (ostrelParticle* p : m_particleList)
        if (p->GetIdentifer() == identifer) return p;
    return nullptr;
}

void ostrelManager::Enum(std::vector<ostrelParticle*>& particles, const std::string& identifer) const
{
    particles.clear();
    for (ostrelParticle* p : m_particleList)
        if (p->GetIdentifer() == identifer) particles.push_back(p);
}

bool ostrelManager::Register(ostrelParticle* particle) { return m_particleList.insert(particle).second; }

// Takes the effect off the list without deleting it. The result tells whether it was there, which
// EndWarmUp needs before its delete; the destructor's own call ignores it.
bool ostrelManager::Remove(ostrelParticle* particle) { return m_particleList.erase(particle) != 0; }

// ---- [frame] -------------------------------------------------------------------------------
void ostrelManager::UpdateAll()
{
    // The destructor erases its effect from m_particleList, which would break the iterator of a
    // loop over that list, so the dead are gathered here first.
    std::vector<ostrelParticle*> dead;
    for (ostrelParticle* p : m_particleList) {
        p->Update();
        if (p->IsDieFinished() && p->IsFinished()) dead.push_back(p);
    }
    for (ostrelParticle* p : dead) delete p;   // never while the list is walked
}

bool ostrelManager::DrawAll()
{
    if (m_npContext) {
        m_npContext->m_LightDiff = m_light.Diffuse;
        m_npContext->m_LightAmb = m_light.Ambient;
        m_npContext->m_LightVec = m_light.Direction;
    }
    ZtMatrixQNGL views[NM_GROUP_MAX];
    for (int g = 0; g < NM_GROUP_MAX; ++g) {
        views[g] = PX_UNIT_MATRIX;
        if (m_renderAttrs[g]) m_renderAttrs[g]->GetCamera(&views[g]);
    }
    m_drawList.clear();
    m_drawList.reserve(m_particleList.size());
    for (ostrelParticle* p : m_particleList) {
        if (!p->IsEnable()) continue;
        const int g = p->GetRenderGroup();
        // A group out of range borrows view 0 only so that a depth can be computed; the draw loop
        // below skips the effect.
        const ZtMatrixQNGL& v = views[g >= 0 && g < NM_GROUP_MAX ? g : 0];
        const ZtMatrixQNGL& w = p->GetMatrix();
        // The third row of the view times the effect's position, that is its z in view space. With
        // a view that only moves by (0, 0, -5), an effect at z = -10 gets -10 - 5 = -15.
        m_drawList.push_back({v.m[2] * w.m[12] + v.m[6] * w.m[13] + v.m[10] * w.m[14] + v.m[14], p});
    }
    // The depth test is not transitive at ties: a stable merge never leaves the list.
    std::stable_sort(m_drawList.begin(), m_drawList.end());
    BeginDraw();
    int current = -1;
    ostrelRenderAttribute* attr = nullptr;
    for (const particleSorter& s : m_drawList) {
        const int group = s.p->GetRenderGroup();
        // The sort keeps each group together, so Begin and End run once per group and frame. End
        // of the old group comes before Begin of the new one, since Begin pushes environment state
        // that End pops.
        if (group != current) {
            OSTREL_ASSERT(group >= 0 && group < NM_GROUP_MAX, "renderGroup < NM_GROUP_MAX");
            if (group < 0 || group >= NM_GROUP_MAX) continue;
            if (attr) attr->End();
            current = group;
            attr = m_renderAttrs[group];
            if (attr) {
                attr->Begin();
                if (m_npContext) m_npContext->m_matPallet[NP_MATRIX_VIEW] = views[group];
            }
        }
        if (attr) attr->BeginComposit(s.p);
        s.p->Draw();
        if (attr) attr->EndComposit();
    }
    if (attr) attr->End();
    EndDraw();
    return true;
}

void ostrelManager::ClearParticles()
{
    while (!m_particleList.empty()) delete *m_particleList.begin();
}

// ---- [shutdown] ------------------------------------------------------------------------------
void ostrelManager::ClearCachedObject()
{
    // Live composites were built from these trees, hence the demand for an empty list before they
    // are released.
    OSTREL_ASSERT(m_particleList.empty(), "m_particleList.empty()");
    for (auto& [name, tree] : m_emitCycleCache) npParticleReleaseEmitCycle(reinterpret_cast<npPARTICLECOMPONENT*>(tree));
    m_emitCycleCache.clear();
    m_descriptorCache.clear();
}

void ostrelManager::ClearCachedTextures()
{
    OSTREL_ASSERT(m_particleList.empty(), "m_particleList.empty()");
    for (auto& [name, t] : m_textureCache) {
        if (m_npContext) npDestroyTexture(m_npContext, t.pNPTexture);
        t.pDvTexture->Destroy();
    }
    m_textureCache.clear();
}

ostrelManager::~ostrelManager()
{
    // The listener holds this pointer; left registered, the end of a later mesh would call into a
    // deleted manager.
    CMesh_RemoveGoneListener(&MeshGone, this);
    for (int g = 0; g < NM_GROUP_MAX; ++g) {
        if (!m_renderAttrs[g]) continue;
        PxErrorPrint("%s : m_renderAttrs[%d] is not NULL. MUST call to SetRenderAttribute(*, NULL) for clean.",
                     "~ostrelManager", g);
        delete m_renderAttrs[g];
        m_renderAttrs[g] = nullptr;
    }
    // Effects go before trees and textures: both cache clears assert an empty list, and the
    // effects use what they release.
    ClearParticles();
    ClearCachedObject();
    ClearCachedTextures();
    if (!m_sysBuf) return;
    if (m_npContext) npClearTextureLibrary(m_npContext);
    npParticleExitSubjectFactory();
    npParticleExitComponentFactory();
    npParticleExitFKeyFactory();
    if (m_npContext) {
        npExitTextureLibrary(m_npContext);
        npReleaseContext(m_npContext);
    }
    npExitSystem(m_npSystem);
    // Freed last: the component, subject and key factories, the system and the texture library
    // were all given parts of this buffer to work in.
    std::free(m_sysBuf);
}
