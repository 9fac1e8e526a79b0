// The particle manager: the game's one owner of the particle runtime
// library. It carves the library's pools from one block, loads effects from
// their descriptors and emitter files through caches of textures and emitter
// trees, keeps the live effects, updates them once a frame and draws them
// sorted by render group, depth and priority, each group inside its render
// attribute. Effects are made through the factory (npFactory.h).
#pragma once
#include "PxMathTypes.h"
#include "npTypes.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CMesh;
class DvTextureSurface;
class ostrelManager;
class ostrelParticle;
class ostrelPlaceTracker;

// The render groups the game uses.
enum EFUTMGR : int {
    EFUT_MGR_GAME_3D_GAME = 0,   // the game scene's pass
    EFUT_MGR_GAME_3D = 1,        // soft particles against the game scene's depth
    EFUT_MGR_GAME_2D = 2,        // the screen overlay
    COUNT_EFUT_MANAGER = 3,
};
constexpr int NM_GROUP_MAX = 4;

// The render set-up of one group; the base does nothing.
class ostrelRenderAttribute {
public:
    virtual ~ostrelRenderAttribute() = default;
    virtual void Begin() {}
    virtual void End() {}
    virtual void BeginComposit(ostrelParticle*) {}
    virtual void EndComposit() {}
    virtual void GetCamera(ZtMatrixQNGL*) {}   // the group's view matrix; unchanged by default
};

// One effect instance. Inert (never updated or drawn, counts as finished)
// when its files did not load.
class ostrelParticle {
public:
    ostrelParticle(ostrelManager* owner, npPARTICLECOMPOSITE* composit, npTEXTURE** pTexList);
    ~ostrelParticle();   // removes itself from its owner
    ostrelParticle(const ostrelParticle&) = delete;
    ostrelParticle& operator=(const ostrelParticle&) = delete;

    void Update();   // one 60 Hz frame (100 library units)
    void Draw();
    bool IsFinished() const;
    void EmitOut();   // no new particles; finishes when the live ones die
    void Reset();
    void SetTracker(ostrelPlaceTracker* tracker);   // owned; the previous one is deleted

    ostrelManager*       GetOwner() const { return m_owner; }
    const std::string&   GetIdentifer() const { return m_identifer; }
    void                 SetIdentifer(const std::string& id) { m_identifer = id; }
    const std::string&   GetEffectName() const { return m_name; }
    void                 SetEffectName(const std::string& name) { m_name = name; }
    const ZtMatrixQNGL&  GetMatrix() const { return m_matWorld; }
    int                  GetRenderGroup() const { return m_renderGroup; }
    void                 SetRenderGroup(int group) { m_renderGroup = group; }
    int                  GetPriority() const { return m_priority; }
    void                 SetPriority(int priority) { m_priority = priority; }
    bool                 IsVisible() const { return m_visible; }
    bool                 IsEnable() const { return m_enable; }
    void                 SetEnable(bool on) { m_enable = on; }
    bool                 IsPause() const { return m_pause; }
    void                 SetPause(bool on) { m_pause = on; }
    bool                 IsDieFinished() const { return m_finishdie; }
    void                 SetDieFinished(bool on) { m_finishdie = on; }
    bool                 IsZEnable() const { return m_zEnable; }
    void                 SetZEnable(bool on) { m_zEnable = on; }
    bool                 IsZSortEnable() const { return m_zSort; }
    void                 SetZSortEnable(bool on) { m_zSort = on; }
    bool                 IsUseShader() const { return m_useShader; }
    void                 SetUseShader(bool on) { m_useShader = on; }
    void                 SetApplyVelocityScale(bool on) { m_applyVelocityScale = on; }
    void                 SetZBias(float bias, float slope) { m_zBias = bias; m_zSlope = slope; }
    npPARTICLECOMPOSITE* GetComposite() const { return m_npComposit; }
    npTEXTURE* const*    GetTextures() const { return m_npTexList; }
    ostrelPlaceTracker*  GetTracker() const { return m_pTracker; }

private:
    ostrelManager*       m_owner;
    ostrelPlaceTracker*  m_pTracker = nullptr;
    npPARTICLECOMPOSITE* m_npComposit;
    npTEXTURE**          m_npTexList;   // 64 entries borrowed from the texture cache
    ZtMatrixQNGL         m_matWorld;
    std::string          m_identifer;   // "2D" or "3D"
    std::string          m_name;
    int                  m_priority = 0;
    int                  m_renderGroup = 0;
    bool                 m_visible = true;
    bool                 m_pause = false;
    bool                 m_enable = false;
    bool                 m_finishdie = false;
    bool                 m_zEnable = true;
    bool                 m_zSort = true;
    bool                 m_applyVelocityScale = false;
    bool                 m_useShader = false;
    float                m_zBias = 0.0f, m_zSlope = 0.0f;
};

// An element of the per-frame draw list; what compares less draws first.
struct particleSorter {
    float           z;   // view-space depth of the effect's position
    ostrelParticle* p;
    bool operator<(const particleSorter& other) const;
    static bool prioritySort(const particleSorter& a, const particleSorter& b);
};

class ostrelManager {
public:
    struct TEXTURE {
        DvTextureSurface* pDvTexture;
        npTEXTURE*        pNPTexture;
    };
    struct LIGHT {
        npFRGBA Diffuse;
        npFRGBA Ambient;
        npFVEC3 Direction;
    };

    ostrelManager();
    ~ostrelManager();
    ostrelManager(const ostrelManager&) = delete;
    ostrelManager& operator=(const ostrelManager&) = delete;

    void Initialize();   // once, before any effect
    void SetRenderAttribute(int group, ostrelRenderAttribute* attribute);   // owned; null clears
    ostrelRenderAttribute* GetRenderAttribute(int group) const;
    // An effect's descriptor as its file names them: the emitter file and the textures.
    struct DESCRIPTOR {
        std::string              tpc;
        std::vector<std::string> textures;
    };
    // Never null: an effect whose files fail to load is inert.
    ostrelParticle* CreateFromFile(const std::string& dir, const std::string& axpName, int group);
    // The descriptor of the file at path, read at its first use and kept; null
    // when it cannot be read (tried again next time).
    const DESCRIPTOR*    LoadDescriptor(const char* path);
    npTEXTURE**          LoadTexture(const DESCRIPTOR& axp, const std::string& baseDir);
    npPARTICLEEMITCYCLE* LoadAXX(const std::string& axxDir, const std::string& axxPath);
    ostrelParticle* Find(const std::string& identifer) const;
    void Enum(std::vector<ostrelParticle*>& particles, const std::string& identifer) const;
    void SetLight(const LIGHT& light) { m_light = light; }
    void UpdateAll();
    bool DrawAll();
    void ClearParticles();
    void BeginDraw() {}
    void EndDraw() {}
    bool Register(ostrelParticle* particle);
    bool Remove(ostrelParticle* particle);
    // Every effect whose tracker reads a matrix in [begin, end) is placed from
    // then on by a copy of where that matrix puts it now. Called for each mesh
    // that goes (the manager listens from construction to destruction).
    void ReleaseFollowed(const void* begin, const void* end);
    void ClearCachedObject();
    void ClearCachedTextures();
    npCONTEXT* GetNPContext() const { return m_npContext; }

    // For the owner's reports and the tests.
    size_t ParticleCount() const { return m_particleList.size(); }
    size_t CachedTextureCount() const { return m_textureCache.size(); }
    size_t CachedObjectCount() const { return m_emitCycleCache.size(); }
    size_t BlockSize() const { return m_sysBufSize; }
    // The draw order DrawAll used last (for tests of the sort).
    const std::vector<particleSorter>& LastDrawList() const { return m_drawList; }

private:
    static void MeshGone(const CMesh* mesh, void* self);

    unsigned char*                               m_sysBuf = nullptr;
    size_t                                       m_sysBufSize = 0;
    npSYSTEM*                                    m_npSystem = nullptr;
    npSYSTEMDESC                                 m_npSysDesc = {};
    npCONTEXT*                                   m_npContext = nullptr;
    std::map<std::string, TEXTURE>               m_textureCache;
    std::map<std::string, npPARTICLEEMITCYCLE*>  m_emitCycleCache;
    std::map<std::string, DESCRIPTOR>            m_descriptorCache;
    std::set<ostrelParticle*>                    m_particleList;
    ostrelRenderAttribute*                       m_renderAttrs[NM_GROUP_MAX] = {};
    LIGHT                                        m_light = {};
    std::vector<particleSorter>                  m_drawList;
};
