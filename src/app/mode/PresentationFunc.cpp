// The stage scripts' presentation natives: sound effects and banks, UI
// layouts in the slot manager's slots (also following an enemy's bone),
// movies, particle effects, subtitle texts, post-processing switches, the
// screen class and region, start lamps and LED events, and the factors of the
// aim-following camera. Each pops its arguments (the last first), forwards
// to its manager's facade (which does nothing without the manager) and
// pushes one value. Bad indices are reported and the call ignored.
#include "GameMgr.h"

#include "BaseObject.h"
#include "BriCallFunc.h"
#include "BriObjectNativeArgs.h"
#include "BriVMTask.h"
#include "ConfigMgr.h"
#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "DvScreen.h"
#include "DvSystem.h"
#include "EnvMgr.h"
#include "GmMgr.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "LEDTask.h"
#include "LightingPeers.h"
#include "Mesh.h"
#include "PlayerMax.h"
#include "ObjectManager.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "Resolution.h"
#include "TextMgr.h"
#include "fnr/npFactory.h"
#include "fnr/ostrelSlotManager.h"
#include "mode/zelmgr.h"
#include "movie/SofdecMgr.h"
#include "surround/surroundParticlesRender.h"
#include "sound/SoundMgr.h"
#if PX_DEBUG
#include "ExecOpt.h"
#endif

#include <string>

namespace Res = Kalvret::NativeData::Resource;

// The saved post-processing state of fxBackupSetting.
struct FX_SETTING_DATA {
    PxBool ColorCorrection = 0;
    // The fog switch of the post-processing manager; Fog below is the separate switch of the fog
    // manager, and the two are saved and restored on their own.
    PxBool AddFog = 0;
    PxBool Bloom = 0;
    PxBool Fog = 0;
    DvColorReal BackColor = DvColorReal(0, 0, 0, 0);
};
// There is room for one saved state only, so backups cannot be nested.
FX_SETTING_DATA g_fxSettingInfo;

namespace {

constexpr PxSint32 PEFFECT_TYPE_COLORCORRECTION = 17, PEFFECT_TYPE_BACKBLUR = 23;
constexpr PxSint32 kStageBankSlot = 2, kStageNum = 5;
// Indexed by the script's stage number counted from 0: stage 0 loads "Stage_1.cbc" and stage 4
// "Stage_5.cbc". Its length must match kStageNum.
const char* const stageAuBankTbl[kStageNum] = {"Stage_1.cbc", "Stage_2.cbc", "Stage_3.cbc", "Stage_4.cbc",
                                               "Stage_5.cbc"};

using BriObjectNative::PopFloat;
using BriObjectNative::PopInt;
using BriObjectNative::PushFloat;
using BriObjectNative::PushInt;

// Takes the value unsigned, as object ids and string references need it.
PxUint32 PopRaw(BriVMTask& VM) { return PxUint32(VM.Stack_.Pop().GetVal()); }
std::string PopText(BriVMTask& VM) { return BriVM::GetString(VM, PopRaw(VM)); }

void ScriptError(const char* expr) { KALVRET_LOG("script error: %s; the call is ignored", expr); }

// The object of the current location set with that id, or null (reported).
Kalvret::NativeData::BaseObject* FindObject(PxUint32 id, const char* expr)
{
    const Kalvret::NativeData::ObjectManager* mgr = Res::g_pObjMgr;
    // The manager is null while no location set is current. The count test also matters for the
    // at() below, which throws on a missing id.
    if (!mgr || mgr->GetAllObjectList().count(id) == 0) {
        KALVRET_LOG("No Loaded : ID = %u", id);
        ScriptError(expr);
        return nullptr;
    }
    return mgr->GetAllObjectList().at(id);
}

// Covers movie slots 0 and 1; the subtitle position depends on it.
bool AnyMoviePlays() { return SofdecMgr_IsPlay(0) || SofdecMgr_IsPlay(1); }

}  // namespace

namespace BriVM {

// Turns the name into an id, plays it and returns the value of the resulting handle, which the
// script can keep for sndStop or sndFade.
int BRF_PlaySE(BriVMTask& VM) { return PushInt(VM, SoundMgr_Play(SoundMgr_StringToID(PopText(VM).c_str())).value); }
int BRF_sndPlay(BriVMTask& VM) { return BRF_PlaySE(VM); }

int BRF_sndLoadStageBank(BriVMTask& VM)
{
    const PxSint32 stage = PopInt(VM);
    // A number outside 0 to 4 leaves the bank now in the slot untouched.
    if (stage >= 0 && stage < kStageNum) {
        // The same slot is used for each stage's bank, so the old one is freed before the new one
        // is entered.
        SoundMgr_SeFreePack(kStageBankSlot);
        SoundMgr_SeEntryPack("se+", stageAuBankTbl[stage], kStageBankSlot);
    }
    return PushInt(VM, 0);
}

int BRF_sndPlayEx(BriVMTask& VM)
{
    // The script passes name, volume, pan; the result is the sound's handle, as with PlaySE.
    const PxSint32 pan = PopInt(VM);
    const float volume = PopFloat(VM);
    const std::string name = PopText(VM);
    return PushInt(VM, SoundMgr_Play(SoundMgr_StringToID(name.c_str()), volume, pan).value);
}

int BRF_sndStop(BriVMTask& VM)
{
    SoundMgr_Stop(PopInt(VM));
    return PushInt(VM, 0);
}

int BRF_sndFade(BriVMTask& VM)
{
    const float volume = PopFloat(VM);
    // Declarations separated by commas are evaluated left to right, so frames is popped before
    // handle. Other multiple pops on one line here rely on this as well; as arguments of one
    // function call their order would not be fixed.
    const PxSint32 frames = PopInt(VM), handle = PopInt(VM);
    // The last argument is true when the target volume is zero or less.
    SoundMgr_AutoFadeStart(handle, frames, volume, volume <= 0.0f);
    return PushInt(VM, 0);
}

int BRF_zelLoad(BriVMTask& VM)
{
    const std::string name = PopText(VM);
    // The slot is the script's first argument and so is popped last. A single pop inside the call
    // is fine, as the name was taken before it.
    zelmgr_Load(name.c_str(), PopInt(VM));
    return PushInt(VM, 0);
}

int BRF_zelTrackToBone(BriVMTask& VM)
{
    const PxSint32 bone = PopInt(VM), meshId = PopInt(VM);
    const PxUint32 id = PopRaw(VM);
    const PxSint32 slot = PopInt(VM);
    if (auto* object = FindObject(id, "object != NULL")) {
        // The cast turns a negative mesh index into a huge number, so one comparison rejects both
        // -1 and an index past the end.
        if (object->MeshList_.size() > unsigned(meshId)) zelmgr_SetTrackBone(slot, object->MeshList_[size_t(meshId)], bone);
        else ScriptError("object->MeshList_.size() > (unsigned)meshId");
    }
    return PushInt(VM, 0);
}

int BRF_zelStart(BriVMTask& VM) { zelmgr_Start(PopInt(VM)); return PushInt(VM, 0); }
int BRF_zelStop(BriVMTask& VM) { zelmgr_Stop(PopInt(VM)); return PushInt(VM, 0); }

int BRF_zelSetAP(BriVMTask& VM)
{
    const PxSint32 view = PopInt(VM);
    zelmgr_SetActivePlayer(PopInt(VM), view);
    return PushInt(VM, 0);
}

int BRF_zelIsRunning(BriVMTask& VM)
{
    const PxSint32 slot = PopInt(VM);
    // A layout counts as running only while it plays and has not reached its end, so a script
    // waiting on this goes on after the end even if the slot still reports play.
    return PushInt(VM, zelmgr_IsPlay(slot) && !zelmgr_IsEnded(slot) ? 1 : 0);
}

int BRF_zelReset(BriVMTask& VM) { zelmgr_Reset(PopInt(VM)); return PushInt(VM, 0); }

int BRF_zelSnipeTime(BriVMTask& VM)
{
    const PxSint32 time = PopInt(VM);
    zelmgr_SnipeTime(PopInt(VM), time);
    return PushInt(VM, 0);
}

int BRF_zelSnipeFire(BriVMTask& VM) { zelmgr_SnipeFire(PopInt(VM)); return PushInt(VM, 0); }
int BRF_zelSnipeDeath(BriVMTask& VM) { zelmgr_SnipeDeath(PopInt(VM)); return PushInt(VM, 0); }

int BRF_zelSetPos(BriVMTask& VM)
{
    // The script passes whole numbers for x and y; they become floats only here.
    const PxSint32 y = PopInt(VM), x = PopInt(VM);
    zelmgr_SetPos(PopInt(VM), float(x), float(y));
    return PushInt(VM, 0);
}

// One body serves four natives: Bone selects the bone's position or the layout's own, and Y which
// coordinate is returned. A native returns a single value, so a script needs two calls for a
// point.
template <bool Bone, bool Y>
int ZelQuery(BriVMTask& VM)
{
    // Starting from zero gives the script a defined 0 when the query writes nothing.
    float x = 0.0f, y = 0.0f;
    const PxSint32 slot = PopInt(VM);
    if (Bone) zelmgr_GetBonePos(slot, &x, &y);
    else zelmgr_GetPos(slot, &x, &y);
    return PushFloat(VM, Y ? y : x);
}
int BRF_zelGetPosX(BriVMTask& VM) { return ZelQuery<false, false>(VM); }
int BRF_zelGetPosY(BriVMTask& VM) { return ZelQuery<false, true>(VM); }
int BRF_zelGetBonePosX(BriVMTask& VM) { return ZelQuery<true, false>(VM); }
int BRF_zelGetBonePosY(BriVMTask& VM) { return ZelQuery<true, true>(VM); }

int BRF_movLoad(BriVMTask& VM)
{
    // The script passes slot, name, loop, wide; the slot is popped last, inside the call below.
    const PxSint32 wide = PopInt(VM), loop = PopInt(VM);
    const std::string name = PopText(VM);
    SofdecMgr_Load(PopInt(VM), name.c_str(), loop != 0, wide ? 3 : 2);
    return PushInt(VM, 0);
}

int BRF_movLoadNext(BriVMTask& VM)
{
    const std::string name = PopText(VM);
    SofdecMgr_LoadNext(PopInt(VM), name.c_str());
    return PushInt(VM, 0);
}

int BRF_movPlay(BriVMTask& VM)
{
    SofdecMgr_Play(PopInt(VM));
    // Starts the "MOVIE" event on each player's LEDs with a count of -1; movRelease ends it with
    // 0. Pausing or resuming a movie does not touch it.
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) LEDTask_Start(p, "MOVIE", -1);
    return PushInt(VM, 0);
}

int BRF_movPause(BriVMTask& VM) { SofdecMgr_Pause(PopInt(VM), 1); return PushInt(VM, 0); }
int BRF_movResume(BriVMTask& VM) { SofdecMgr_Pause(PopInt(VM), 0); return PushInt(VM, 0); }

int BRF_movRelease(BriVMTask& VM)
{
    SofdecMgr_Release(PopInt(VM));
    // A script that plays a movie has to release it as well, or the LED event started by movPlay
    // is not ended from here.
    for (PxSint32 p = 0; p < PLAYER_MAX; ++p) LEDTask_Start(p, "MOVIE", 0);
    return PushInt(VM, 0);
}

int BRF_movIsPlay(BriVMTask& VM)
{
    // Popped before the debug test, so the early return leaves the stack balanced too.
    const PxSint32 slot = PopInt(VM);
#if PX_DEBUG
    // During replay or key logging the movie is always reported as finished, so scripts that wait
    // for it go on at once.
    if (IsExecOpt(EXECOPT_REPLAY) || IsExecOpt(EXECOPT_KEYLOG)) return PushInt(VM, 0);
#endif
    return PushInt(VM, SofdecMgr_IsPlay(slot) ? 1 : 0);
}

int BRF_movGetFrame(BriVMTask& VM) { return PushFloat(VM, SofdecMgr_GetFrame(PopInt(VM))); }

int BRF_ostrelCreate(BriVMTask& VM)
{
    // The script passes slot, name, object id, mesh index, bone index. All five are popped before
    // the first check, so each early return below leaves the stack in order.
    const PxSint32 boneId = PopInt(VM), meshId = PopInt(VM);
    const PxUint32 id = PopRaw(VM);
    const std::string name = PopText(VM);
    const PxSint32 slot = PopInt(VM);
    auto* object = FindObject(id, "object != NULL");
    // FindObject has already reported the reason; the script still gets its one value.
    if (!object) return PushFloat(VM, 0.0f);
    if (unsigned(meshId) >= object->MeshList_.size()) {
        ScriptError("(unsigned)meshid < object->MeshList_.size()");
        return PushFloat(VM, 0.0f);
    }
    CMesh* mesh = object->MeshList_[size_t(meshId)];
    // A valid index may still hold a null mesh, which must be caught before its matrices are asked
    // for.
    if (!mesh) {
        ScriptError("mesh != NULL");
        return PushFloat(VM, 0.0f);
    }
    const DvQnMatrixShot* shot = mesh->GetMatrixShot();
    // With 20 nodes the valid bones are 0 to 19. The mesh may have no matrix shot at all, so that
    // is tested first.
    if (!shot || shot->m_nNode <= boneId || boneId < 0) {
        ScriptError("mesh->GetMatrixShot()->m_nNode > (unsigned)boneid");
        return PushFloat(VM, 0.0f);
    }
    // Passes the address of the bone's matrix inside the mesh's own list, not a local copy.
    oslmgr_Create(slot, name.c_str(), mesh->GetWorldMatrix(), &shot->m_pMtxList[boneId]);
    return PushFloat(VM, 0.0f);
}

int BRF_ostrelCreate3DShot(BriVMTask& VM)
{
    const PxSint32 z = PopInt(VM), y = PopInt(VM), x = PopInt(VM);
    const std::string name = PopText(VM);
    PxMatrix m = PX_UNIT_MATRIX;
    // Elements 12 to 14 are the translation; the rest of the unit matrix stays, so the effect is
    // placed without rotation or scaling.
    m.m[12] = float(x);
    m.m[13] = float(y);
    m.m[14] = float(z);
    // m lives only during the call: the effect takes a copy, whatever its property's track says.
    if (npFactory::instance()->GetManager()) npFactory::instance()->Create3DAt(name.c_str(), m, PX_UNIT_MATRIX);
    return PushFloat(VM, 0.0f);
}

int BRF_ostrelCreate2D(BriVMTask& VM)
{
    const std::string name = PopText(VM);
    oslmgr_Create2D(PopInt(VM), name.c_str());
    return PushFloat(VM, 0.0f);
}

int BRF_ostrelDestroy(BriVMTask& VM) { oslmgr_Destroy(PopInt(VM)); return PushFloat(VM, 0.0f); }
int BRF_ostrelEmitOut(BriVMTask& VM) { oslmgr_EmitOut(PopInt(VM)); return PushFloat(VM, 0.0f); }
int BRF_ostrelClear(BriVMTask& VM) { oslmgr_Clear(); return PushFloat(VM, 0.0f); }

int BRF_textShow(BriVMTask& VM)
{
    const PxSint32 lifetime = PopInt(VM);
    // The text is fetched as a wide string and may be null, which is tested before printing.
    const PxWchar* text = VM.GetString(PopRaw(VM));
    float w = 0.0f, h = 0.0f;
    if (DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_OVERLAY))
        if (const DvScreen* screen = env->GetScreen()) screen->GetSize(&w, &h);
    const bool vga = GetSpriteRatio() == 1;
    // Distance of the text from the bottom of the screen. At a height of 720 with a sprite ratio
    // other than 1 the text is at 720 - 166 = 554, and during a movie at 720 - 106 = 614. With
    // ratio 1 it moves the other way, from 82 up to 112.
    const float offset = AnyMoviePlays() ? (vga ? 112.0f : 106.0f) : (vga ? 82.0f : 166.0f);
    if (!text) return PushInt(VM, 0);
    // Horizontally the text is placed at half the screen width. What textmgr_Print returns goes
    // back to the script; a null text gave 0 above.
    return PushInt(VM, PxSint32(textmgr_Print(0, w / 2.0f, h - offset, -1.0f, text, 18, lifetime)));
}

int BRF_fxBackBlurEnable(BriVMTask& VM)
{
    if (PopInt(VM)) LightingPeer::PEffectMgr_OnEach(PEFFECT_TYPE_BACKBLUR);
    else LightingPeer::PEffectMgr_OffEach(PEFFECT_TYPE_BACKBLUR);
    return PushInt(VM, 0);
}

// The surround particle field of a play (none outside one: the calls do nothing).
int BRF_fxSPRCreate(BriVMTask& VM)
{
    // The script gives just the part below the particle folder; the prefix is added here.
    const std::string path = "../fs/effect/particle/" + PopText(VM);
    surroundParticle_CreateFromFile(path.c_str());
    PxLogPrint("Setup SPR from %s", path.c_str());
    return PushInt(VM, 0);
}
int BRF_fxSPREnable(BriVMTask& VM)
{
    // Reduced to 0 or 1, so any non-zero script value enables the field.
    surroundParticle_Enable(PopInt(VM) != 0 ? 1u : 0u);
    return PushInt(VM, 0);
}
int BRF_fxSPRSetNearClip(BriVMTask& VM)
{
    surroundParticle_SetNearClip(PopFloat(VM));
    return PushInt(VM, 0);
}

// Saves the five settings and then switches the effects off and the background to black, until
// fxRestoreSetting brings them back.
int BRF_fxBackupSetting(BriVMTask& VM)
{
    using namespace LightingPeer;
    // All values are read before the first one is changed. For the same reason a script must not
    // call this twice without a restore between: the second call would save the switched-off state
    // over the real one.
    g_fxSettingInfo.ColorCorrection = PEffectMgr_IsOnEach(PEFFECT_TYPE_COLORCORRECTION);
    g_fxSettingInfo.AddFog = PEffectMgr_IsOnEach(PEFFECT_TYPE_FOG);
    g_fxSettingInfo.Fog = FogMgr_GetFogEnable();
    g_fxSettingInfo.Bloom = BloomMgr_IsEnable();
    g_fxSettingInfo.BackColor = DvSystemGetBackColor();
    PEffectMgr_OffEach(PEFFECT_TYPE_COLORCORRECTION);
    PEffectMgr_OffEach(PEFFECT_TYPE_FOG);
    FogMgr_SetFogEnable(0);
    BloomMgr_Off();
    DvSystemSetBackColor(DvColorReal(0, 0, 0, 1));
    return PushInt(VM, 0);
}

// Writes the saved state back in both directions: an effect that was off is switched off again
// even if it was turned on since the backup.
int BRF_fxRestoreSetting(BriVMTask& VM)
{
    using namespace LightingPeer;
    // The saved state is not cleared, so restoring twice gives the same result. Without any
    // earlier backup the zero defaults apply, which switch the effects off.
    const FX_SETTING_DATA& s = g_fxSettingInfo;
    if (s.ColorCorrection) PEffectMgr_OnEach(PEFFECT_TYPE_COLORCORRECTION);
    else PEffectMgr_OffEach(PEFFECT_TYPE_COLORCORRECTION);
    if (s.AddFog) PEffectMgr_OnEach(PEFFECT_TYPE_FOG);
    else PEffectMgr_OffEach(PEFFECT_TYPE_FOG);
    FogMgr_SetFogEnable(s.Fog);
    if (s.Bloom) BloomMgr_On(nullptr);
    else BloomMgr_Off();
    DvSystemSetBackColor(s.BackColor);
    return PushInt(VM, 0);
}

// Gives 1 for the same sprite ratio that textShow treats as its vga case, and 0 otherwise.
int BRF_sysGetScreenMode(BriVMTask& VM) { return PushInt(VM, GetSpriteRatio() == 1 ? 1 : 0); }
int BRF_sysGetRegion(BriVMTask& VM)
{
    const PxSint32 region = ConfigMgr_GetRegion();
    // Folds the configured region into two classes: 1 and 2 give 1, any other value gives 0.
    return PushInt(VM, region == 1 || region == 2 ? 1 : 0);
}

int BRF_sysStartLamp(BriVMTask& VM)
{
    const PxSint32 mode = PopInt(VM), player = PopInt(VM);
    // The unsigned casts reject negative numbers together with those that are too large. Only the
    // first failing check is reported, and the lamp is set when both pass, with modes 0 to 2.
    if (unsigned(player) >= unsigned(PLAYER_MAX)) ScriptError("(unsigned)Param[0].GetIntVal() < PLAYER_MAX");
    else if (unsigned(mode) >= 3u) ScriptError("(unsigned)Param[1].GetIntVal() < 3");
    else StartLamp_SetMode(player, mode);
    return PushInt(VM, 0);
}

// Starting and stopping differ only in the count passed on: -1 starts the named event and 0 stops
// it, the same values movPlay and movRelease use.
template <PxSint32 Frames>
int LedEvent(BriVMTask& VM)
{
    const std::string name = PopText(VM);
    LEDTask_Start(PopInt(VM), name.c_str(), Frames);
    return PushInt(VM, 0);
}
int BRF_sysStartLED(BriVMTask& VM) { return LedEvent<-1>(VM); }
int BRF_sysStopLED(BriVMTask& VM) { return LedEvent<0>(VM); }

// The three camera natives hand the script's float on as it is, with no range check here.
int BRF_camTrackFactor(BriVMTask& VM) { GmMgr_SetCameraGunTrakingFactor(PopFloat(VM)); return PushInt(VM, 0); }
int BRF_camTrackArea(BriVMTask& VM) { GmMgr_SetCameraGunTrakingArea(PopFloat(VM)); return PushInt(VM, 0); }
int BRF_camBodyPitch(BriVMTask& VM) { GmMgr_SetCameraBodyPitchFactor(PopFloat(VM)); return PushInt(VM, 0); }

// Not in the native table; does nothing.
int BRF_sndLoadBank(BriVMTask& VM) { return PushInt(VM, 0); }

}  // namespace BriVM

void PresentationRegisterNatives()
{
    using namespace BriVM;
    // Static, so the table is built once. The names are literals and stay valid for the whole run.
    static const struct {
        PxUint32 row;
        const char* name;
        BriCallFunc func;
    } kRows[] = {
        {100, "PlaySE", BRF_PlaySE},
        {101, "sndLoadStageBank", BRF_sndLoadStageBank},
        {102, "sndPlay", BRF_sndPlay},
        {103, "sndPlayEx", BRF_sndPlayEx},
        {104, "sndStop", BRF_sndStop},
        {105, "sndFade", BRF_sndFade},
        {106, "zelLoad", BRF_zelLoad},
        {107, "zelTrackToBone", BRF_zelTrackToBone},
        {108, "zelStart", BRF_zelStart},
        {109, "zelStop", BRF_zelStop},
        {110, "zelSetAP", BRF_zelSetAP},
        {111, "zelIsRunning", BRF_zelIsRunning},
        {112, "zelReset", BRF_zelReset},
        {113, "zelSnipeTime", BRF_zelSnipeTime},
        {114, "zelSnipeFire", BRF_zelSnipeFire},
        {115, "zelSnipeDeath", BRF_zelSnipeDeath},
        {116, "zelSetPos", BRF_zelSetPos},
        {117, "zelGetPosX", BRF_zelGetPosX},
        {118, "zelGetPosY", BRF_zelGetPosY},
        {119, "zelGetBonePosX", BRF_zelGetBonePosX},
        {120, "zelGetBonePosY", BRF_zelGetBonePosY},
        {121, "movLoad", BRF_movLoad},
        {122, "movLoadNext", BRF_movLoadNext},
        {123, "movPlay", BRF_movPlay},
        {124, "movPause", BRF_movPause},
        {125, "movResume", BRF_movResume},
        {126, "movRelease", BRF_movRelease},
        {127, "movIsPlay", BRF_movIsPlay},
        {128, "movGetFrame", BRF_movGetFrame},
        {129, "ostrelCreate", BRF_ostrelCreate},
        {130, "ostrelCreate3DShot", BRF_ostrelCreate3DShot},
        {131, "ostrelCreate2D", BRF_ostrelCreate2D},
        {132, "ostrelDestroy", BRF_ostrelDestroy},
        {133, "ostrelEmitOut", BRF_ostrelEmitOut},
        {134, "ostrelClear", BRF_ostrelClear},
        {135, "textShow", BRF_textShow},
        {136, "fxBackBlurEnable", BRF_fxBackBlurEnable},
        {137, "fxSPRCreate", BRF_fxSPRCreate},
        {138, "fxSPREnable", BRF_fxSPREnable},
        {139, "fxSPRSetNearClip", BRF_fxSPRSetNearClip},
        {140, "fxBackupSetting", BRF_fxBackupSetting},
        {141, "fxRestoreSetting", BRF_fxRestoreSetting},
        {145, "sysGetScreenMode", BRF_sysGetScreenMode},
        {146, "sysGetRegion", BRF_sysGetRegion},
        {147, "sysStartLamp", BRF_sysStartLamp},
        {148, "sysStartLED", BRF_sysStartLED},
        {149, "sysStopLED", BRF_sysStopLED},
        {150, "camTrackFactor", BRF_camTrackFactor},
        {151, "camTrackArea", BRF_camTrackArea},
        {152, "camBodyPitch", BRF_camBodyPitch},
    };
    // Enters each row under its own number, not its position in the table, so gaps such as 142 to
    // 144 are allowed and the order of the rows does not matter.
    for (const auto& r : kRows) BriSetCallFunc(r.row, r.name, r.func);
}
