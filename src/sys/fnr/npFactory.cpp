// The particle factory: the property table, creation by kind with its
// tracker and render group, pausing, preloading, and the render attributes
// of the three groups.
// Sections: [assertions] [render attribute] [table] [creation] [manager]
#include "npFactory.h"

#include "CamMgr.h"
#include "ConfigMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "SysRenderPass.h"
#include "configure.h"
#include "ostrelTracker.h"
#include "Resolution.h"
#include "sound/SoundMgr.h"

#include <cmath>
#include <sstream>

// ---- [assertions] ------------------------------------------------------------------
#if PX_DEBUG
#define NPF_ASSERT(cond, text) \
    do { if (!(cond)) _pxErrorAssertStop(text, __FILE__, __LINE__); } while (0)
#else
#define NPF_ASSERT(cond, text) ((void)0)
#endif

namespace {

// ---- module state ----
npSoftParticleOps s_softOps = {};

constexpr int kSoftShader = 5;
constexpr int kGamePass = 5, kParticlePass = 7, kOverlayPass = 32, kGameCamera = 5;

// The first whitespace-delimited word of a value, or def.
std::string Word(const configure::section& sec, const char* key, const char* def = "")
{
    // The stream skips leading blanks and stops at the next one, so "a.axp b" gives "a.axp", and
    // an empty or blank value gives def. A file or sound name in the tables therefore cannot hold
    // a space.
    std::istringstream in(sec.find(key));
    std::string word;
    return in >> word ? word : std::string(def);
}

}  // namespace

void npFactorySetSoftParticleOps(const npSoftParticleOps* ops) { s_softOps = ops ? *ops : npSoftParticleOps{}; }

// ---- [render attribute] --------------------------------------------------------------
npRendererAttribute::npRendererAttribute(DvEnv* env, int light, bool softParticle)
    : m_pEnv(env), m_light(light), m_onSoftParticle(softParticle)
{
}

// DrawAll calls this when it enters the group, before the first of the group's effects. The
// attribute push comes ahead of the state changes so that End can take them back, the warm-up's
// scissor box among them.
void npRendererAttribute::Begin()
{
    if (!m_pEnv) return;
    m_pEnv->PushAttribute();
    m_pEnv->PushMatrix();
    DvEnvSet(m_pEnv);
    m_pEnv->SetCurrentMatrix(&PX_UNIT_MATRIX);
    m_pEnv->SetSortGroup(0xffff);
    m_pEnv->SetZBufferMask(1, 1);
    // The warm-up's effects, piled at one spot behind the fade, are screens of
    // fill: their draws are made through one pixel, for this frame.
    static constexpr PxSint32 kWarmUpBox[4] = {0, 0, 1, 1};
    if (npFactory::exists() && npFactory::instance()->IsWarmingUp()) m_pEnv->SetDrawScissor(kWarmUpBox);
    if (!m_onSoftParticle || !s_softOps.GetPrimitiveShader) return;
    if (DvPrimitiveShader* shader = s_softOps.GetPrimitiveShader(kSoftShader)) {
        const PxSint32 program = shader->_shader_program_no;
        shader->_num_argi = 1;
        shader->_uniform_location_argi[0] = program > 0 ? glGetUniformLocationARB(GLhandleARB(program), "DepthMap") : -1;
        shader->_uniform_value_argi[0] = 4;
    }
}

void npRendererAttribute::End()
{
    if (!m_pEnv) return;
    m_pEnv->PopAttribute();
    m_pEnv->PopMatrix();
}

void npRendererAttribute::BeginComposit(ostrelParticle*)
{
    DvPrimitiveBegin();
    DvPrimitiveSetTextureFilterMode(ZT_TEXTURE_SAMPLE_MODE_BILINEAR);
    if (!m_onSoftParticle) return;
    if (s_softOps.GetPrimitiveShader) DvPrimitiveSetShader(s_softOps.GetPrimitiveShader(kSoftShader));
    DvPrimitiveSetTextureMultiNum(1);
    if (s_softOps.GetRenderDepth) DvPrimitiveSetTextureSurfaceMulti(s_softOps.GetRenderDepth(kGamePass, 0), 0);
}

void npRendererAttribute::EndComposit() { DvPrimitiveEnd(); }

void npRendererAttribute::GetCamera(ZtMatrixQNGL* matrix)
{
    DvCamera* camera = m_pEnv ? m_pEnv->GetCamera() : nullptr;
    *matrix = PX_UNIT_MATRIX;   // kept when the camera has no view yet
    if (camera) camera->GetMatrix(matrix);
}

// ---- [table] ----------------------------------------------------------------------------
int npFactory::StrToType(const std::string& type)
{
    // Case counts. Any other word, an absent type included, gives 0: GetProperty then accepts
    // every creating variant without a report, and WarmUp leaves the entry out.
    if (type == "2D") return 1;
    if (type == "3D") return 3;
    if (type == "HIT") return 2;
    return 0;
}

// A rebuild clears the list, so references from GetProperty and the preload position die with it.
// Nothing happens if the level is the one already built or lies outside 0..1; m_level starts at
// -1, so the first valid call does read.
void npFactory::Build(int violence)
{
    NPF_ASSERT(violence >= 0, "violence >= 0");
    NPF_ASSERT(violence < 2, "violence < 2");
    if (violence < 0 || violence >= 2 || violence == m_level) return;
    m_propertyList.clear();
    LoadTable(m_dataRoot + "effect/property.tbl");
    if (GetSpriteRatio() == 1) LoadTableVGA(m_dataRoot + "effect/property_vga.tbl");
    // clear() invalidated the iterator: it has to point into the refilled map before Preload uses
    // it, and the count starts over with it.
    m_preloadIte = m_propertyList.begin();
    m_preloadCount = 0;
    m_level = violence;
}

bool npFactory::LoadTable(const std::string& path)
{
    configure cfg;
    const bool hr = cfg.loadFile(path.c_str());
    NPF_ASSERT(hr, "hr");
    if (!hr) {
        PxErrorPrint("npFactory: cannot read %s", path.c_str());
        return false;
    }
    m_axpBaseDir = Word(cfg.findSection("PROPERTY"), "axpDir", "./");
    for (size_t i = 1; i < cfg.getSectionCount(); ++i) {
        const configure::section& sec = cfg.getSection(i);
        property prop;
        prop.type = StrToType(Word(sec, "type"));
        prop.priority = sec.find<int>("priority", 0);
        prop.track = sec.find<int>("track", 0) != 0;
        prop.die = sec.find<int>("die", 1) != 0;
        prop.norotate = sec.find<int>("norotate", 0) != 0;
        prop.zsort = sec.find<int>("zsort", 1) != 0;
        prop.shader = sec.find<int>("shader", 0);
        prop.zbias = sec.find<float>("zbias", 0.0f);
        prop.zslope = sec.find<float>("zslope", 0.0f);
        prop.axp = Word(sec, "axp");
        const std::string sound = Word(sec, "sound");
        prop.sound = sound.empty() ? -1 : SoundMgr_StringToID(sound.c_str());
        // Three cases are kept apart, since Group3D asks whether the key was given: absent gives
        // -1, thus zenable false and defined false; 0 gives false and true; 1 gives true and true.
        const int zenable = sec.find<int>("zenable", -1);
        prop.zenable = zenable != -1 && zenable != 0;
        prop.zenable_defined = zenable != -1;
        NPF_ASSERT(!prop.axp.empty(), "!prop.axp.empty()");
        if (prop.axp.empty()) {
            PxErrorPrint("npFactory: %s has no axp", sec.name().c_str());
            continue;
        }
        m_propertyList[sec.name()] = prop;
    }
    return true;
}

bool npFactory::LoadTableVGA(const std::string& path)
{
    configure cfg;
    const bool hr = cfg.loadFile(path.c_str());
    NPF_ASSERT(hr, "hr");
    if (!hr) {
        PxErrorPrint("npFactory: cannot read %s", path.c_str());
        return false;
    }
    for (size_t i = 1; i < cfg.getSectionCount(); ++i) {
        const configure::section& sec = cfg.getSection(i);
        const auto it = m_propertyList.find(sec.name());
        if (it == m_propertyList.end()) {
            PxErrorPrint("%s is Missing", sec.name().c_str());
            continue;
        }
        const std::string axp = Word(sec, "axp");
        if (!axp.empty()) it->second.axp = axp;
    }
    return true;
}

// The result refers into the list, or to the static kNone for an unknown id, so it must not be
// kept across a Build. A null id is looked up as an empty name. The type changes nothing in the
// result; it only serves the report in debug builds.
const npFactory::property& npFactory::GetProperty(const char* id, int type) const
{
    static const property kNone = [] {
        property p;
        p.die = false;
        p.zsort = false;
        return p;
    }();
    const auto ite = m_propertyList.find(id ? id : "");
    NPF_ASSERT(ite != m_propertyList.end(), "ite != m_propertyList.end()");
    if (ite == m_propertyList.end()) return kNone;   // an inert effect that stays until cleared
    // A kind that differs from the declared one is reported and accepted.
    if (PX_DEBUG && ite->second.type != 0 && type >= 0 && ite->second.type != type)
        PxErrorPrint("npFactory: %s is of type %d, created as %d", id, ite->second.type, type);
    return ite->second;
}

void npFactory::EnumID(std::vector<std::string>& arr) const
{
    for (const auto& [name, prop] : m_propertyList) arr.push_back(name);
}

// ---- [creation] ---------------------------------------------------------------------------
ostrelParticle* npFactory::Create(const property& prop, ostrelPlaceTracker* tracker, const std::string& identifer,
                                  EFUTMGR mgrid)
{
    // The sound is played only if Make returned an effect, so without a manager the call is silent
    // too. It does start when the effect's files failed to load, since CreateFromFile returns an
    // effect then as well.
    ostrelParticle* p = Make(prop, tracker, identifer, mgrid);
    if (p && prop.sound != -1) SoundMgr_Play(prop.sound);
    return p;
}

ostrelParticle* npFactory::Make(const property& prop, ostrelPlaceTracker* tracker, const std::string& identifer,
                                EFUTMGR mgrid)
{
    if (!m_pOstrel) {
        // Make takes over the tracker in every case: callers pass one fresh from new, so it is
        // deleted here when there is no effect to hand it to.
        delete tracker;
        return nullptr;
    }
    // CreateFromFile returns an effect even when loading fails, one without a composite that
    // counts as finished, so p needs no null test. With die set, such an effect is deleted at the
    // next UpdateAll.
    ostrelParticle* p = m_pOstrel->CreateFromFile(m_axpBaseDir, prop.axp, mgrid);
    p->SetEnable(true);
    p->SetDieFinished(prop.die);
    p->SetZEnable(prop.zenable);
    p->SetPriority(prop.priority);
    p->SetZSortEnable(prop.zsort);
    p->SetUseShader(prop.shader != 0);
    p->SetZBias(prop.zbias, prop.zslope);
    p->SetIdentifer(identifer);
    p->SetTracker(tracker);
    return p;
}

ostrelParticle* npFactory::Named(ostrelParticle* p, const char* id)
{
    if (p) p->SetEffectName(id ? id : "");
    return p;
}

EFUTMGR npFactory::Group3D(const property& prop) const
{
    // A shader, or no zenable key at all, puts the effect in the group that has the soft-particle
    // set-up outside test mode. Without a shader, zenable=0 and zenable=1 both lead to the game
    // pass's group: the key's presence decides, not its value.
    return prop.shader != 0 || !prop.zenable_defined ? EFUT_MGR_GAME_3D : EFUT_MGR_GAME_3D_GAME;
}

ostrelParticle* npFactory::Create2D(const char* id) { return Create2D(id, 0.0f, 0.0f); }

ostrelParticle* npFactory::Create2D(const char* id, int player)
{
    DvEnv* env = SysRenderPass_GetEnvPtr(kOverlayPass);
    const int w = env && env->GetScreen() ? int(env->GetScreen()->GetWidth()) : 0;
    // Half-way between the centre and the edge: with a width of 1280, quarter is 320 and player 0
    // gets x = -320, any other player 320. Without a screen both land at the centre.
    const int quarter = w / 4;
    return Create2D(id, float(player == 0 ? -quarter : quarter), 0.0f);
}

ostrelParticle* npFactory::Create2D(const char* id, float x, float y)
{
    const property& prop = GetProperty(id, 1);
    ostrelParticle* p = Create(prop, new ostrelNearClipTracker(x, y), "2D", EFUT_MGR_GAME_2D);
    if (p) p->SetApplyVelocityScale(true);
    return Named(p, id);
}

ostrelParticle* npFactory::CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& pos)
{
    const property& prop = GetProperty(id, 2);
    ZtMatrixQNGL m;
    BuildMatrix(m, normal, pos);
    return Named(Create(prop, new ostrelMatrixTracker(m, prop.norotate), "3D", Group3D(prop)), id);
}

ostrelParticle* npFactory::CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& pos, float scale)
{
    const property& prop = GetProperty(id, 2);
    ZtMatrixQNGL m;
    BuildMatrix(m, normal, pos);
    // Elements 0 to 11 are the three axis columns; i % 4 == 3 picks out their bottom elements 3, 7
    // and 11, which stay 0. The position in 12 to 14 is not touched, so the effect grows in place.
    for (int i = 0; i < 12; ++i)
        if (i % 4 != 3) m.m[i] *= scale;
    return Named(Create(prop, new ostrelMatrixTracker(m, prop.norotate), "3D", Group3D(prop)), id);
}

ostrelParticle* npFactory::CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& up,
                                     const ZtVectorQNGL& pos)
{
    const property& prop = GetProperty(id, 2);
    ZtMatrixQNGL m;
    BuildMatrix(m, normal, up, pos);
    return Named(Create(prop, new ostrelMatrixTracker(m, prop.norotate), "3D", Group3D(prop)), id);
}

ostrelParticle* npFactory::CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& pos,
                                     const ZtMatrixQNGL& bone)
{
    const property& prop = GetProperty(id, 2);
    ZtMatrixQNGL m;
    BuildMatrix(m, normal, pos);
    return Named(Create(prop, new ostrelMatrixTracker2(m, bone, prop.norotate), "3D", Group3D(prop)), id);
}

ostrelParticle* npFactory::CreateHit(const char* id, const ZtVectorQNGL& normal, const ZtVectorQNGL& up,
                                     const ZtVectorQNGL& pos, const ZtMatrixQNGL& bone)
{
    const property& prop = GetProperty(id, 2);
    ZtMatrixQNGL m;
    BuildMatrix(m, normal, up, pos);
    return Named(Create(prop, new ostrelMatrixTracker2(m, bone, prop.norotate), "3D", Group3D(prop)), id);
}

ostrelParticle* npFactory::Create3D(const char* id, const ZtMatrixQNGL& mat)
{
    const property& prop = GetProperty(id, 3);
    ostrelPlaceTracker* t = prop.track ? new ostrelMatrixTracker(&mat, prop.norotate)
                                       : new ostrelMatrixTracker(mat, prop.norotate);
    return Named(Create(prop, t, "3D", Group3D(prop)), id);
}

ostrelParticle* npFactory::Create3D(const char* id, const ZtMatrixQNGL& world, const ZtMatrixQNGL& bone)
{
    const property& prop = GetProperty(id, 3);
    if (prop.track)
        return Named(Create(prop, new ostrelMatrixTrackerWB(world, bone, prop.norotate), "3D", Group3D(prop)), id);
    ZtMatrixQNGL m;
    PxMatrixMul(m, world, bone);
    return Named(Create(prop, new ostrelMatrixTracker(m, prop.norotate), "3D", Group3D(prop)), id);
}

ostrelParticle* npFactory::Create3DAt(const char* id, const ZtMatrixQNGL& world, const ZtMatrixQNGL& bone)
{
    const property& prop = GetProperty(id, 3);
    ZtMatrixQNGL m;
    PxMatrixMul(m, world, bone);
    return Named(Create(prop, new ostrelMatrixTracker(m, prop.norotate), "3D", Group3D(prop)), id);
}

void npFactory::BuildMatrix(ZtMatrixQNGL& mat, const ZtVectorQNGL& n, const ZtVectorQNGL& pos)
{
    ZtVectorQNGL up(0, 1, 0);
    // up and n must not be near parallel, or their cross product shrinks towards nothing. For n =
    // (0, 1, 0) the dot product is 1, up becomes (0, 0, 1), and the axes come out as x = (-1, 0,
    // 0) and y = (0, 0, 1). For n = (0, 0.6, 0.8) it is 0.6 and up stays. The limit presumes a
    // normal of unit length.
    if (std::fabs(n.x * up.x + n.y * up.y + n.z * up.z) >= 0.8f) up = ZtVectorQNGL(0, 0, 1);
    BuildMatrix(mat, n, up, pos);
}

void npFactory::BuildMatrix(ZtMatrixQNGL& mat, const ZtVectorQNGL& n, const ZtVectorQNGL& up, const ZtVectorQNGL& pos)
{
    // For unit vectors x and y are as long as the sine of the angle between n and up: a dot
    // product of 0.6 gives both the length 0.8, so the matrix scales as well as turns. A caller
    // who needs full size must pass an up at right angles to n.
    const ZtVectorQNGL x(up.y * n.z - up.z * n.y, up.z * n.x - up.x * n.z, up.x * n.y - up.y * n.x);
    const ZtVectorQNGL y(n.y * x.z - n.z * x.y, n.z * x.x - n.x * x.z, n.x * x.y - n.y * x.x);
    mat = PX_UNIT_MATRIX;
    const ZtVectorQNGL* cols[4] = {&x, &y, &n, &pos};
    for (int c = 0; c < 4; ++c) {
        mat.m[4 * c] = cols[c]->x;
        mat.m[4 * c + 1] = cols[c]->y;
        mat.m[4 * c + 2] = cols[c]->z;
    }
}

void npFactory::Pause3D(bool flag)
{
    if (!m_pOstrel) return;
    std::vector<ostrelParticle*> list;
    m_pOstrel->Enum(list, "3D");
    for (ostrelParticle* p : list) p->SetPause(flag);
}

void npFactory::ClearParticles()
{
    // The pointers are dropped before the manager deletes the effects; otherwise EndWarmUp would
    // later look for addresses that are gone or in use again by new effects.
    m_warmUp.clear();
    m_warmUpFrame = -1;
    if (m_pOstrel) m_pOstrel->ClearParticles();
}

int npFactory::Preload()
{
    if (m_preloadIte == m_propertyList.end()) return 100;
    // The effect is made only to fill the manager's descriptor, texture and emitter-tree caches,
    // which outlive it. Deleted at once, it also leaves the manager's list and is never drawn.
    if (m_pOstrel) delete m_pOstrel->CreateFromFile(m_axpBaseDir, m_preloadIte->second.axp, 0);
    ++m_preloadIte;
    ++m_preloadCount;
    // With three entries the calls return 33, 66 and 100. The size cannot be 0 here, as an empty
    // list has already returned 100 above.
    return int(m_preloadCount * 100 / m_propertyList.size());
}

int npFactory::WarmUp()
{
    if (m_warmedUp || !m_pOstrel || m_propertyList.empty()) return 100;
    if (m_warmUpFrame < 0) {
        // Far enough in front of the camera to be inside its view whatever its planes.
        PxVector p, d;
        CamMgr_GetView(kGameCamera, &p, &d);
        const ZtVectorQNGL eye(p.x, p.y, p.z), ahead(d.x, d.y, d.z);
        constexpr float kDistance = 20.0f;
        // With the eye at (0, 1, 0) and the direction (0, 0, -1) the spot is (0, 1, -20). The
        // normal used below is the direction reversed, so the effects face the camera.
        const ZtVectorQNGL at(eye.x + ahead.x * kDistance, eye.y + ahead.y * kDistance, eye.z + ahead.z * kDistance);
        ZtMatrixQNGL place;
        BuildMatrix(place, ZtVectorQNGL(-ahead.x, -ahead.y, -ahead.z), at);
        for (const auto& [name, prop] : m_propertyList) {
            if (prop.type == 0 || prop.axp.empty()) continue;
            ostrelParticle* p = prop.type == 1
                                    ? Make(prop, new ostrelNearClipTracker(0.0f, 0.0f), "2D", EFUT_MGR_GAME_2D)
                                    : Make(prop, new ostrelMatrixTracker(place, prop.norotate), "3D", Group3D(prop));
            if (!p) continue;
            // With die left on, UpdateAll would delete an effect that ends during the warm-up, and
            // m_warmUp would be left with a dead pointer.
            p->SetDieFinished(false);   // kept to the end of the warm-up, then removed here
            m_warmUp.push_back(p);
        }
        m_warmUpFrame = 0;
    }
    m_pOstrel->UpdateAll();
    // The count rises before the test: of 30 calls the first returns 3, the 15th 50, the 29th 96,
    // and the 30th removes the effects and returns 100.
    if (++m_warmUpFrame < kWarmUpFrames) return m_warmUpFrame * 100 / kWarmUpFrames;
    EndWarmUp();
    m_warmedUp = true;
    return 100;
}

void npFactory::EndWarmUp()
{
    // Remove returns false for an effect the manager no longer holds, so that one is not deleted
    // twice. Where it returns true, the destructor calls Remove once more, which finds nothing and
    // changes nothing.
    for (ostrelParticle* p : m_warmUp)
        if (m_pOstrel && m_pOstrel->Remove(p)) delete p;
    m_warmUp.clear();
    m_warmUpFrame = -1;
}

// ---- [manager] -----------------------------------------------------------------------------
void npFactory::SetManager(ostrelManager* pOstrel, bool testmode)
{
    // It asks m_pOstrel whether each effect is still held, so it must run before the manager is
    // deleted.
    EndWarmUp();   // the effects go with their manager
    if (m_pOstrel) {
        // Setting null deletes the group's attribute; ~ostrelManager reports each one it still
        // finds.
        for (int g = 0; g < COUNT_EFUT_MANAGER; ++g) m_pOstrel->SetRenderAttribute(g, nullptr);
        delete m_pOstrel;
    }
    m_pOstrel = pOstrel;
    if (!m_pOstrel) return;
    m_pOstrel->SetRenderAttribute(EFUT_MGR_GAME_3D_GAME, new npRendererAttribute(SysRenderPass_GetEnvPtr(kGamePass), 3, false));
    m_pOstrel->SetRenderAttribute(EFUT_MGR_GAME_3D,
                                  testmode ? new npRendererAttribute(SysRenderPass_GetEnvPtr(kGamePass), 3, false)
                                           : new npRendererAttribute(SysRenderPass_GetEnvPtr(kParticlePass), 3, true));
    m_pOstrel->SetRenderAttribute(EFUT_MGR_GAME_2D, new npRendererAttribute(SysRenderPass_GetEnvPtr(kOverlayPass), -1, false));
    CamMgr_SetCam(SysRenderPass_GetEnvPtr(kParticlePass), kGameCamera);
}

npFactory::~npFactory()
{
    if (!m_pOstrel) return;
    for (int g = 0; g < COUNT_EFUT_MANAGER; ++g) m_pOstrel->SetRenderAttribute(g, nullptr);
}
