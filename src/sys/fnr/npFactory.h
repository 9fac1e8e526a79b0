// The particle factory: the only way the game makes particle effects. An
// effect is named; the property table (effect/property.tbl, read at start-up)
// says which descriptor to load and how the effect behaves; the factory asks
// the particle manager for it in the right render group, gives it a tracker,
// sets its flags and plays its sound. It owns the manager from SetManager on
// and sets up the three render groups.
#pragma once
#include "PxMathTypes.h"
#include "ostrelManager.h"
#include "singleton.h"

#include <map>
#include <string>
#include <vector>

class DvEnv;
class DvTextureSurface;
struct DvPrimitiveShader;

// What the soft-particle group needs of the render passes: the pass manager
// (EnvMgr) registers it at its start-up. Without it group 1 draws without
// the depth comparison.
struct npSoftParticleOps {
    DvPrimitiveShader* (*GetPrimitiveShader)(PxUint32 id);
    DvTextureSurface* (*GetRenderDepth)(int id, int pingpong);
};
void npFactorySetSoftParticleOps(const npSoftParticleOps* ops);   // copied; null clears

// The render set-up of one group on its render environment.
class npRendererAttribute : public ostrelRenderAttribute {
public:
    npRendererAttribute(DvEnv* env, int light, bool softParticle);
    void Begin() override;
    void End() override;
    void BeginComposit(ostrelParticle*) override;
    void EndComposit() override;
    void GetCamera(ZtMatrixQNGL* matrix) override;

    DvEnv* GetEnv() const { return m_pEnv; }
    int    GetLight() const { return m_light; }
    bool   IsSoftParticle() const { return m_onSoftParticle; }

private:
    DvEnv* m_pEnv;
    int    m_light;
    bool   m_onSoftParticle;
};

class npFactory : public _singleton<npFactory> {
public:
    struct property {
        int         type = 0;   // 1 "2D", 2 "HIT", 3 "3D", 0 none
        int         priority = 0;
        bool        track = false;
        bool        zenable = false;
        bool        zenable_defined = false;
        bool        die = true;
        bool        norotate = false;
        bool        zsort = true;
        bool        sound_np = false;
        int         shader = 0;
        float       zbias = 0.0f;
        float       zslope = 0.0f;
        std::string axp;
        int         sound = -1;
    };

    npFactory() = default;
    ~npFactory() override;

    // Reads the table again when violence (0 or 1) differs from the last build.
    void Build(int violence);
    // The data tree the tables are read from; "../fs/" by default.
    void SetDataRoot(const std::string& root) { m_dataRoot = root; }
    void SetManager(ostrelManager* pOstrel, bool testmode);   // owned; null deletes the one held
    ostrelManager* GetManager() const { return m_pOstrel; }
    // type: the creating variant's kind (1 2-D, 2 hit, 3 3-D), negative for none.
    const property& GetProperty(const char* id, int type) const;
    ostrelParticle* Create(const property& prop, ostrelPlaceTracker* tracker, const std::string& identifer,
                           EFUTMGR mgrid);

    ostrelParticle* Create2D(const char* id);                       // at the screen centre
    ostrelParticle* Create2D(const char* id, int player);           // a quarter width left (0) or right
    ostrelParticle* Create2D(const char* id, float x, float y);     // pixels from the centre
    ostrelParticle* CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& pos);
    ostrelParticle* CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& pos, float scale);
    ostrelParticle* CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& up,
                              const ZtVectorQNGL& pos);
    // Following bone, which must outlive the effect.
    ostrelParticle* CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& pos,
                              const ZtMatrixQNGL& bone);
    ostrelParticle* CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& up,
                              const ZtVectorQNGL& pos, const ZtMatrixQNGL& bone);
    // With the property's track the effect follows mat (world and bone), which must outlive it.
    ostrelParticle* Create3D(const char* id, const ZtMatrixQNGL& mat);
    ostrelParticle* Create3D(const char* id, const ZtMatrixQNGL& world, const ZtMatrixQNGL& bone);
    // Placed by a copy of world x bone whatever the property says: for callers
    // whose matrices do not outlive the call.
    ostrelParticle* Create3DAt(const char* id, const ZtMatrixQNGL& world, const ZtMatrixQNGL& bone);

    void Pause3D(bool flag);
    // Every effect of the manager goes, the warm-up's with them: a warm-up
    // left midway (the play ended behind the fade) starts again at the next.
    void ClearParticles();
    void EnumID(std::vector<std::string>& arr) const;
    int  Preload();   // progress in percent; 100 once every entry is loaded
    // The drawing warm-up behind the fade at the start of play, one call a
    // frame: the first call makes every effect of the table once, without its
    // sound (3-D and hit effects in front of the game camera, 2-D ones at the
    // screen centre), each call runs them a frame, and after kWarmUpFrames
    // frames they are removed. The renderer builds its code for each kind of
    // quad on its first draw; here that happens behind the fade instead of at
    // the play's first hits. Meanwhile the effects draw through a one-pixel
    // scissor box (npRendererAttribute::Begin): every draw is made, but the
    // effects piled at one spot fill next to nothing. The progress 0..100;
    // 100 at once once done, or without a manager or a table.
    static constexpr int kWarmUpFrames = 30;
    int WarmUp();
    bool IsWarmingUp() const { return m_warmUpFrame >= 0; }
    static int StrToType(const std::string& type);
    // Columns x = up x n, y = n x x, z = n, position pos; nothing normalised.
    static void BuildMatrix(ZtMatrixQNGL& mat, const ZtVectorQNGL& n, const ZtVectorQNGL& pos);
    static void BuildMatrix(ZtMatrixQNGL& mat, const ZtVectorQNGL& n, const ZtVectorQNGL& up, const ZtVectorQNGL& pos);

    size_t PropertyCount() const { return m_propertyList.size(); }
    const std::string& GetBaseDir() const { return m_axpBaseDir; }

private:
    bool LoadTable(const std::string& path);
    bool LoadTableVGA(const std::string& path);
    EFUTMGR Group3D(const property& prop) const;
    ostrelParticle* Named(ostrelParticle* p, const char* id);
    // Create without the effect's sound.
    ostrelParticle* Make(const property& prop, ostrelPlaceTracker* tracker, const std::string& identifer,
                         EFUTMGR mgrid);
    void EndWarmUp();

    std::map<std::string, property>           m_propertyList;
    int                                       m_level = -1;
    std::string                               m_axpBaseDir = "./";
    std::map<std::string, property>::iterator m_preloadIte = m_propertyList.end();
    unsigned                                  m_preloadCount = 0;
    ostrelManager*                            m_pOstrel = nullptr;
    std::vector<ostrelParticle*>              m_warmUp;         // the warm-up's effects
    int                                       m_warmUpFrame = -1;   // frames run; -1 not started
    bool                                      m_warmedUp = false;
    std::string                               m_dataRoot = "../fs/";
};
