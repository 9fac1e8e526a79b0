// The light manager: the lights of the game scene (render pass 5) in five
// light scenes of slots, each slot one render-system light that the manager
// creates once and then reconfigures (parallel, point, from a light motion,
// or through an interpolation over frames); the two light uniforms of the
// game pass; the binding of a light scene for each model group drawn; the
// stage areas' light banks; and, in the debug configuration, editable debug
// records with light markers. One instance, pLightMgr; the LightMgr_ facade
// does nothing and answers neutral while there is none.
// Sections: [types] [manager] [facade] [outside readers] [debug menu seam]
#pragma once
#include "DvLight.h"
#include "PxMathTypes.h"
#include "task/VlTask.h"

#include <vector>

class CMesh;
class CMeshManager;
class DvEnv;
class DvObject3D;

// ---- [types] --------------------------------------------------------------------
enum LightSceneId : PxSint32 {
    LIGHT_SCENE_COMMON = 0,   // one slot, no ambient; never bound by SetLightScene
    LIGHT_SCENE_BG     = 1,   // background meshes (category 0)
    LIGHT_SCENE_CHARA  = 2,   // character meshes (category 1)
    LIGHT_SCENE_EFFECT = 3,   // effects
    LIGHT_SCENE_ETC    = 4,   // every other category; current after construction
    LIGHT_SCENE_MAX    = 5,
};

constexpr int SCENE_LIGHT_MAX = 32;   // slots of scenes 1..4 (and entries of a light bank)

enum : PxSint32 {
    LIGHT_EXTRA_TYPE_NORMAL = 0,
    LIGHT_EXTRA_TYPE_BG,
    LIGHT_EXTRA_TYPE_BGREVERSE,
    LIGHT_EXTRA_TYPE_BGINVERT,
    LIGHT_EXTRA_TYPE_CHARA,
    LIGHT_EXTRA_TYPE_AROUND,
    LIGHT_EXTRA_TYPE_CAMAROUND,
    LIGHT_EXTRA_TYPE_GUN,
    LIGHT_EXTRA_TYPE_CAMERA,
    LIGHT_EXTRA_TYPE_AMB_BG,
    LIGHT_EXTRA_TYPE_AMB_CHARA,
    LIGHT_EXTRA_TYPE_AMB_EFFECT,
    LIGHT_EXTRA_TYPE_AMB_ETC,
    LIGHT_EXTRA_TYPE_MAX,
};

// One slot of a light scene.
struct LIGHT_SET {
    PxBool         Enable;       // only enabled slots are bound or returned by the colour getters
    PxSint32       ExtraType;    // LIGHT_EXTRA_TYPE_
    PxFloat32      ExtraR, ExtraG, ExtraB;   // colour the extra types 1..8 give the light
    PxFloat32      ExtraParam;   // running state of AROUND and CAMAROUND; 0 after SetLightExtraType
    DvLight*       pLight;       // owned; never null while the manager lives
    DvLightMotion* pLightMot;    // owned by its data bank, or null
    PxFloat32      LightMotFrame;
    PxFloat32      LightMotSpd;  // motion frames a video frame (1.0)
};

// A debug record mirroring a slot (debug configuration).
struct DEBUG_LIGHT_BUF {
    PxBool    sw;
    PxSint32  type;          // 2 parallel, 4 point
    PxFloat32 R, G, B;
    ZtAngle32 rotx, roty;    // RotX(rotx) RotY(roty) on (0, 0, 1) gives the parallel vector
    PxVector  pos;
    PxFloat32 Near, Far;
    PxBool    debug_disp;    // draw a marker
};

// ---- [manager] ------------------------------------------------------------------
class CLightMgr : public VlTask {
public:
    // An interpolation from old to tgt over frameMax frames.
    struct LIGHT_INTER {
        PxSint32    type;          // 2 or 4 for slot records
        PxFloat32   frame;         // frames elapsed
        PxFloat32   frameMax;
        PxBool      interon;       // 1 while running
        DvColorReal tgt, old;
        PxVector    vectgt, vecold;   // vector or position; x: power for light uniform 2
        PxFloat32   range, rangeold;
        PxFloat32   rangefar, rangefarold;
    };

    explicit CLightMgr(VlTask* parentTask);   // registers itself in pLightMgr
    ~CLightMgr() override;

    void Main() override;   // motions, extra types, interpolations, uniforms
    void Draw() override;   // debug markers only

    PxBool InitLight();
    PxBool FinishLight();

    // Interpolation frames: 0 (and anything not above 0) sets at once.
    PxBool SetGlobalAmbient(PxSint32 LightSceneId, PxFloat32 r, PxFloat32 g, PxFloat32 b, PxFloat32 interp_frame);
    PxBool SetParallelLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                            const PxVector* vec, PxBool UseExTypeNormal, PxFloat32 interp_frame,
                            PxSint32 TgtLightSceneId, PxSint32 TgtLightId);
    PxBool SetPointLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                         const PxVector* pos, PxFloat32 range, PxFloat32 rangefar, PxBool UseExTypeNormal,
                         PxFloat32 interp_frame);
    PxBool SetLightOn(PxSint32 LightSceneId, PxSint32 LightId);    // LightId -1: every slot
    PxBool SetLightOff(PxSint32 LightSceneId, PxSint32 LightId);   // LightId -1: every slot
    PxBool SetLightMotion(PxSint32 LightSceneId, PxSint32 LightId, PxSint32 BankId, PxSint32 LMotId,
                          PxSint32 LightExtraType, PxFloat32 interp_frame);
    PxBool SetLightExtraType(PxSint32 LightSceneId, PxSint32 LightId, PxSint32 LightExtraType, PxFloat32 r,
                             PxFloat32 g, PxFloat32 b, PxFloat32 interp_frame);

    PxBool      GetLightOn(PxSint32 LightSceneId, PxSint32 LightId);
    PxBool      GetVector(PxSint32 LightSceneId, PxSint32 LightId, PxVector* vec);
    PxBool      GetLightPos(PxSint32 LightSceneId, PxSint32 LightId, PxVector* pos);
    PxBool      GetLightRange(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* fNearRange, PxFloat32* fFarRange);
    PxBool      GetGlobalAmbient(PxSint32 LightSceneId, PxFloat32* r, PxFloat32* g, PxFloat32* b);
    PxBool      GetParallelLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* r, PxFloat32* g, PxFloat32* b,
                                 PxVector* vec);
    PxBool      GetPointLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* r, PxFloat32* g, PxFloat32* b,
                              PxVector* pos, PxFloat32* range, PxFloat32* rangefar);
    PxBool      GetLightColor(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* r, PxFloat32* g, PxFloat32* b);
    DvLightType GetLightType(PxSint32 LightSceneId, PxSint32 LightId);   // 2 for a scene outside 0..4
    DvLight*    GetpLight(PxSint32 light, PxSint32 no);                  // null for an invalid slot
    LIGHT_SET*  GetLightSetPtr(PxSint32 no);                             // 1 or 32 slots; null outside 0..4
    DvLight*    GetAmbient(PxSint32 LightSceneId);                       // null for scene 0 and outside 1..4

    // Binding to the game pass for things at pPos: ambient, the first two
    // enabled parallel lights, the three nearest enabled point lights.
    void     SetLightScene(PxSint32 LightSceneId, const PxVector* pPos);
    void     SetLightScene(PxSint32) {}
    PxSint32 GetLightScene() const { return m_CurrentLightSceneId; }
    void     SetGameLightToEnv(PxSint32 LightSceneId, PxSint32 EnvNo);   // slots 0..7 and the ambient
    // For a warm-up's draws: scenes 1..4 give SetLightScene exactly parallel
    // (0..2) parallel lights, their own enabled ones first, then spare lights
    // of the manager's own in free slots; EndWarmUpLights puts every slot and
    // the current scene back. The spare lights live with the manager, as the
    // draws queued meanwhile read them when the frame renders. 0 while one is
    // begun or for a count outside 0..2.
    PxBool   BeginWarmUpLights(PxSint32 parallel);
    void     EndWarmUpLights();
    void     ResetEnvLight(PxSint32 EnvNo);
    PxBool   LoadBgLightBank(PxSint32 DataBankNo);
    PxBool   LoadCharaLightBank(PxSint32 DataBankNo);

    void SetLightUniform1(PxFloat32 r1, PxFloat32 g1, PxFloat32 b1, PxFloat32 interp_frame);
    void SetLightUniform2(PxFloat32 r2, PxFloat32 g2, PxFloat32 b2, PxFloat32 p2, PxFloat32 interp_frame);
    void GetLightUniform1(PxFloat32* r1, PxFloat32* g1, PxFloat32* b1) const;
    void GetLightUniform2(PxFloat32* r2, PxFloat32* g2, PxFloat32* b2, PxFloat32* p2) const;
    void SetUserUniformExec();

    // Interpolation steps: 1 when a value is delivered. The Get forms do not advance.
    static PxBool AmbLightInterExec(LIGHT_INTER* lip, DvColorReal* outcol);
    static PxBool LightInterExec(LIGHT_INTER* lip, PxVector* outvec, DvColorReal* outcol, PxFloat32* outNear,
                                 PxFloat32* outFar);
    static PxBool LightInterExec2(LIGHT_INTER* lip, PxVector* outvec, DvColorReal* outcol);
    static PxBool AmbLightInterGet(const LIGHT_INTER* lip, DvColorReal* outcol);
    static PxBool LightInterGet(const LIGHT_INTER* lip, PxVector* outvec, DvColorReal* outcol, PxFloat32* outNear,
                                PxFloat32* outFar);

    void ExecLightMotion(DvEnv* env, LIGHT_SET* l_set, PxSint32 light_max, PxBool SetFlag, PxSint32 set_id);
    void ExecLightExtraType(DvEnv* env, LIGHT_SET* l_set, PxSint32 light_max, PxSint32 scene_id);

    const LIGHT_INTER* GetInter(PxSint32 LightSceneId, PxSint32 LightId) const;   // null for an invalid slot
    const LIGHT_INTER* GetAmbInter(PxSint32 LightSceneId) const;                  // null outside 1..4

#if PX_DEBUG
    void SetDebugMenu(const char* str, DEBUG_LIGHT_BUF* buf, LIGHT_SET* l_set, PxSint32 max);
    void SetDebugLight();
    void SetDebugLight_i(DvEnv* env, LIGHT_SET* l_set, PxSint32 light_max, DEBUG_LIGHT_BUF* buf, PxBool SetFlag,
                         PxSint32 set_id);
    PxSint32 ExecDebugLightMotion(LIGHT_SET* l_set, DEBUG_LIGHT_BUF* buf, PxSint32 max);
    void DrawDebugLight(DvObject3D* obj_b, const PxMatrix* cammat, const DEBUG_LIGHT_BUF* buf, PxSint32 max);
#endif
    void DebugSaveLight(PxSint32, const char*) {}

private:
    struct SceneRef {
        LIGHT_SET*   set;
        LIGHT_INTER* inter;
        PxSint32     max;
        DvLight**    amb;      // null for the common scene
        LIGHT_INTER* ambInter;
    };
    SceneRef Scene(PxSint32 id);
    bool     ValidSlot(PxSint32 LightSceneId, PxSint32 LightId) const;
    void     BindNow(PxSint32 LightSceneId, PxSint32 LightId, DvLight* light);
    PxBool   LoadLightBank(PxSint32 scene, PxSint32 DataBankNo);
    void     ApplyInterGet(LIGHT_SET& s, const LIGHT_INTER& inter);
    static void ApplyInterValue(DvLight* light, const LIGHT_INTER& inter, const PxVector& v, const DvColorReal& c,
                                PxFloat32 rn, PxFloat32 rf);
    void     ResetSlot(LIGHT_SET& s, LIGHT_INTER& inter);
    bool     MotionAlive(const LIGHT_SET* l_set, PxSint32 i) const;

    struct WarmUpSlot {
        PxBool   enable;
        DvLight* light;
    };
    struct WarmUp {
        bool       on = false;
        PxSint32   scene = 0;
        WarmUpSlot saved[LIGHT_SCENE_MAX][SCENE_LIGHT_MAX] = {};
        DvLight*   spare[LIGHT_SCENE_MAX][2] = {};   // made at the first warm-up
    };
    WarmUp m_WarmUp;

    // Where each slot's light motion came from: a bank may be freed while a
    // slot still names its motion, so the entry is looked up again each frame.
    struct MotionRef {
        PxSint32 bank, entry;
    };
    MotionRef m_MotionRef[LIGHT_SCENE_MAX][SCENE_LIGHT_MAX] = {};

    LIGHT_SET   m_LightSetCOMMON[1];
    LIGHT_INTER m_LightSetCOMMON_inter[1];
    DvLight*    m_pAmbBG;
    LIGHT_INTER m_AmbBG_inter;
    LIGHT_SET   m_LightSetBG[SCENE_LIGHT_MAX];
    LIGHT_INTER m_LightSetBG_inter[SCENE_LIGHT_MAX];
    DvLight*    m_pAmbCHARA;
    LIGHT_INTER m_AmbCHARA_inter;
    LIGHT_SET   m_LightSetCHARA[SCENE_LIGHT_MAX];
    LIGHT_INTER m_LightSetCHARA_inter[SCENE_LIGHT_MAX];
    DvLight*    m_pAmbEFFECT;
    LIGHT_INTER m_AmbEFFECT_inter;
    LIGHT_SET   m_LightSetEFFECT[SCENE_LIGHT_MAX];
    LIGHT_INTER m_LightSetEFFECT_inter[SCENE_LIGHT_MAX];
    DvLight*    m_pAmbETC;
    LIGHT_INTER m_AmbETC_inter;
    LIGHT_SET   m_LightSetETC[SCENE_LIGHT_MAX];
    LIGHT_INTER m_LightSetETC_inter[SCENE_LIGHT_MAX];
    DvColorReal m_LightUniform1;    // r, g, b used
    DvColorReal m_LightUniform2;
    PxFloat32   m_LightUniform2P;   // power of uniform 2
    LIGHT_INTER m_LightUniform1_inter;
    LIGHT_INTER m_LightUniform2_inter;
    PxSint32    m_CurrentLightSceneId;
};

extern CLightMgr* pLightMgr;

// Rotation angles of a vector v: RotX(rotx) RotY(roty) on (0, 0, 1) points along v.
void LightVectorToRot(const PxVector& v, ZtAngle32* rotx, ZtAngle32* roty);
// RotX(rotx) RotY(roty) applied to (0, 0, 1).
PxVector LightRotToVector(ZtAngle32 rotx, ZtAngle32 roty);

#if PX_DEBUG
extern DEBUG_LIGHT_BUF g_DebugLightCOMMONBuf[1];
extern DEBUG_LIGHT_BUF g_DebugLightBGBuf[SCENE_LIGHT_MAX];
extern DEBUG_LIGHT_BUF g_DebugLightCHARABuf[SCENE_LIGHT_MAX];
extern DEBUG_LIGHT_BUF g_DebugLightEFFECTBuf[SCENE_LIGHT_MAX];
extern DEBUG_LIGHT_BUF g_DebugLightETCBuf[SCENE_LIGHT_MAX];
extern PxFloat32 g_DebugLightBGAmbR, g_DebugLightBGAmbG, g_DebugLightBGAmbB;
extern PxFloat32 g_DebugLightCHARAAmbR, g_DebugLightCHARAAmbG, g_DebugLightCHARAAmbB;
extern PxFloat32 g_DebugLightEFFECTAmbR, g_DebugLightEFFECTAmbG, g_DebugLightEFFECTAmbB;
extern PxFloat32 g_DebugLightETCAmbR, g_DebugLightETCAmbG, g_DebugLightETCAmbB;
extern PxFloat32 g_DebugLightUniform1_R, g_DebugLightUniform1_G, g_DebugLightUniform1_B;
extern PxFloat32 g_DebugLightUniform2_R, g_DebugLightUniform2_G, g_DebugLightUniform2_B, g_DebugLightUniform2_P;
extern PxBool g_SetDebugLight;
void DebugMenu_SetCamPos(void* pData);   // the record's pos takes the camera position
#endif
extern PxBool g_bDisplayLoadLightLog;   // the lighting scene task shows its load log (debug)

// ---- [facade] -------------------------------------------------------------------
CLightMgr* new_LightMgr(VlTask* parentTask);
PxBool      LightMgr_InitLight();
PxBool      LightMgr_SetGlobalAmbient(PxSint32 LightSceneId, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                                      PxFloat32 interp_frame);
PxBool      LightMgr_SetLightOn(PxSint32 LightSceneId, PxSint32 LightId);
PxBool      LightMgr_SetLightOff(PxSint32 LightSceneId, PxSint32 LightId);
PxBool      LightMgr_GetLightOn(PxSint32 LightSceneId, PxSint32 LightId);
PxBool      LightMgr_SetParallelLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                                      const PxVector* vec, PxFloat32 interp_frame, PxSint32 TgtLightSceneId,
                                      PxSint32 TgtLightId);
PxBool      LightMgr_GetVector(PxSint32 LightSceneId, PxSint32 LightId, PxVector* vec);
PxBool      LightMgr_SetPointLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32 r, PxFloat32 g, PxFloat32 b,
                                   const PxVector* pos, PxFloat32 range, PxFloat32 rangefar, PxFloat32 interp_frame);
PxBool      LightMgr_SetPointLightRgb(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32 r, PxFloat32 g, PxFloat32 b);
PxBool      LightMgr_SetLightMotion(PxSint32 LightSceneId, PxSint32 LightId, PxSint32 BankId, PxSint32 LMotId,
                                    PxSint32 LightExtraType, PxFloat32 interp_frame);
PxBool      LightMgr_SetLightExtraType(PxSint32 LightSceneId, PxSint32 LightId, PxSint32 LightExtraType, PxFloat32 r,
                                       PxFloat32 g, PxFloat32 b, PxFloat32 interp_frame);
PxBool      LightMgr_GetGlobalAmbient(PxSint32 LightSceneId, PxFloat32* r, PxFloat32* g, PxFloat32* b);
PxBool      LightMgr_GetParallelLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* r, PxFloat32* g,
                                      PxFloat32* b, PxVector* vec);
PxBool      LightMgr_GetPointLight(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* r, PxFloat32* g, PxFloat32* b,
                                   PxVector* pos, PxFloat32* range, PxFloat32* rangefar);
DvLightType LightMgr_GetLightType(PxSint32 LightSceneId, PxSint32 LightId);   // 2 without a manager
// LightId -1: the scene's ambient colour.
PxBool      LightMgr_GetLightColor(PxSint32 LightSceneId, PxSint32 LightId, PxFloat32* r, PxFloat32* g, PxFloat32* b);
LIGHT_SET*  LightMgr_GetLightSetPtr(PxSint32 no);   // null without a manager
void        LightMgr_SetLightScene(PxSint32 LightSceneId, const PxVector* pPos);
void        LightMgr_SetLightScene(PxSint32 LightSceneId);   // does nothing
PxSint32    LightMgr_GetLightScene();                        // 1 without a manager
void        LightMgr_SetGameLightToEnv(PxSint32 LightSceneId, PxSint32 EnvNo);
void        LightMgr_ResetEnvLight(PxSint32 EnvNo);
PxBool      LightMgr_BeginWarmUpLights(PxSint32 parallel);   // 0 without a manager
void        LightMgr_EndWarmUpLights();
// The meshes' warm-up (CMeshManager::WarmUp through draw) in the frame it is
// called in, so that no draw of them builds a program later: every mesh
// under one and under two parallel lights (the counts the stage's lighting
// files give its scenes), then those the frame does not show under the lights
// as they are, which leaves the passes' lights as the frame's own draws do.
// Each program a draw of the game and shadow passes asks for is built when
// the frame renders and run by that draw. Without a light manager only the
// last round draws.
void        LightMgr_WarmUpMeshes(CMeshManager* meshMgr, const std::vector<CMesh*>& meshes, const PxVector& at,
                                  void (*draw)(void* context), void* context);
void        LightMgr_SetLightUniform1(PxFloat32 r1, PxFloat32 g1, PxFloat32 b1, PxFloat32 interp_frame);
void        LightMgr_SetLightUniform2(PxFloat32 r2, PxFloat32 g2, PxFloat32 b2, PxFloat32 p2, PxFloat32 interp_frame);
void        LightMgr_SetLightUniform(PxFloat32 r1, PxFloat32 g1, PxFloat32 b1, PxFloat32 r2, PxFloat32 g2,
                                     PxFloat32 b2, PxFloat32 p2, PxFloat32 interp_frame);
void        LightMgr_GetLightUniform(PxFloat32* r1, PxFloat32* g1, PxFloat32* b1, PxFloat32* r2, PxFloat32* g2,
                                     PxFloat32* b2, PxFloat32* p2);
// The stage area's BG and CHARA light banks; 0 for an area without banks (or without a manager).
PxBool      LightMgr_LoadLightFile(PxSint32 OlvId);
void        LightMgr_DebugSaveLight(PxSint32 LightSceneId, const char* filename);   // does nothing

// The light banks of a stage-area id (BG 42.., CHARA 70..); false for an id without banks.
bool LightMgr_StageAreaBanks(PxSint32 OlvId, PxSint32* bgBank, PxSint32* charaBank);

// Registers LightMgr_SetLightScene alone with the mesh manager's lighting seam;
// start-up registers the whole seam, the shadow, scattering and blob-shadow
// entries with it, through GameAtmosphere_Register.
void LightMgr_RegisterMeshLighting();

// ---- [outside readers] ----------------------------------------------------------
// What the extra types, the debug markers and the lighting scene task read of
// the camera controller, the player manager and the game flow. Those managers
// register their readers here when they start; until then (and in tools
// without them) there is no camera, no player in play and no game running.
struct LightMgrReaders {
    PxBool (*getCamPosition)(PxVector* pos);     // CamCtrlMgr_GetCamPosition
    PxBool (*getCamTarget)(PxVector* target);    // CamCtrlMgr_GetCamTarget
    PxBool (*getCamMatrix)(PxMatrix* view);      // CamCtrlMgr_GetCamMatrix: the view matrix
    PxSint32 (*getNowPlayer)(PxSint32 no);       // PlMgr_GetNowPlayer: -1 none, 0, 1, 2 both
    // PlMgr_GetPlayerShotVector of player pid (2, both in play: player 1's): vec, r_vec, l_vec, vec_local.
    void (*getPlayerShotVector)(PxSint32 pid, PxVector* vec, PxVector* r_vec, PxVector* l_vec, PxVector* vec_local);
    PxBool (*getOlvLocation)(PxSint32* OlvId, PxSint32* route, PxSint32* frame);   // GmMgr_GetOlvLocation
    PxSint32 (*getStageNo)();                    // GmMgr_GetStageNo
};
void LightMgr_SetReaders(const LightMgrReaders* readers);   // not copied; null: none
const LightMgrReaders* LightMgr_GetReaders();               // never null (the neutral table)

// ---- [debug menu seam] ----------------------------------------------------------
// The debug menu registers its item functions when it starts; until then the
// light tools' items are registered nowhere. Only the debug configuration calls it.
struct LightMgrDebugMenu {
    void (*addToggle)(const char* path, const char* item, PxBool* flag);
    void (*addSet)(const char* path, const char* item, PxSint32* target, PxSint32 value);
    void (*addAdjustF)(const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower,
                       PxFloat32 upper, const char* format);
    void (*addAdjustU16)(const char* path, const char* item, void* low16, PxUint32 step, PxUint32 lower,
                         PxUint32 upper, const char* format);
    void (*addCommand)(const char* path, const char* item, void (*command)(void*), void* data);
    void (*remove)(const char* path);   // the menu with everything under it
};
void LightMgr_SetDebugMenu(const LightMgrDebugMenu* menu);   // null: register nothing
// The same items for the shadow, fog, scattering and surround-particle menus; null when none.
const LightMgrDebugMenu* LightMgr_GetDebugMenu();
