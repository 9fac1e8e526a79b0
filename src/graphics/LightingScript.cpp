// The script commands for lights and the screen look: each pops its
// arguments (the last on top), hands them to the light manager, the
// interpolated shader parameters or the owning manager, and pushes one
// result (the int 0 for all but GetLightColor).
#include "LightingScript.h"

#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "LightMgr.h"
#include "LightingFile.h"
#include "MeshMgr.h"
#include "PxMatrix.h"
#include "ShaderParam.h"

#include <cmath>

using namespace LightingPeer;

namespace {

// The arguments of one command in script order.
template <int N>
struct Args {
    BriVMStackValue v[N];
    explicit Args(BriVMTask& VM)
    {
        // The last argument lies on top of the stack, so filling from the highest index down
        // leaves v[0] as the script's first. With N = 3 the first pop lands in v[2]. N must equal
        // the number of values the script pushed, or the pops leave some behind or take values
        // that belong to someone else.
        for (int i = N - 1; i >= 0; --i) v[i] = VM.Stack_.Pop();
    }
    PxSint32 I(int i) const { return v[i].GetIntVal(); }
    PxFloat32 F(int i) const { return v[i].GetFloatVal(); }
    // Frames for the shader parameters: negative counts as none.
    unsigned U(int i) const { return I(i) > 0 ? unsigned(I(i)) : 0u; }
};

// Call it only after the Args object is built: the arguments lie on top of the stack until then,
// and the pushed result would be popped in place of the last one.
int Done(BriVMTask& VM)
{
    VM.Stack_.Push(BriVMStackValue(0));
    return 0;
}

// Turns three integer angles into a direction by applying the X, Y and Z rotations in that order
// to a unit matrix and sending (0, 0, 1) through it. Swapping the calls changes the direction
// whenever more than one angle is set.
PxVector RotatedZ(PxSint32 rx, PxSint32 ry, PxSint32 rz)
{
    PxMatrix m;
    PxMatrixUnit(m);
    PxMatrixRotateX(m, rx);
    PxMatrixRotateY(m, ry);
    PxMatrixRotateZ(m, rz);
    PxVector v;
    PxMatrixCalcPoint(v, m, PxVector(0.0f, 0.0f, 1.0f));
    return v;
}

}  // namespace

namespace BriVM {

// The three values are consumed; the time of day is set by SetLightScatteringTime.
int BRF_SetLightScatterHourAndMinute(BriVMTask& VM)
{
    Args<3> a(VM);
    return Done(VM);
}

int BRF_SwitchSelfShadow(BriVMTask& VM)
{
    Args<4> a(VM);   // cast chara, receive chara, cast BG, receive BG
    // Set takes both cast flags before both receive flags, so the middle two arguments change
    // places: a script call with 1, 0, 1, 0 arrives as 1, 1, 0, 0.
    if (g_pShaderParamSwitchSelfShadow) g_pShaderParamSwitchSelfShadow->Set(a.I(0), a.I(2), a.I(1), a.I(3));
    return Done(VM);
}

int BRF_SetSelfShadowColor(BriVMTask& VM)
{
    Args<4> a(VM);
    // The arguments are already popped when the pointer is tested, so the stack stays balanced
    // even when there is no parameter object to receive them.
    if (g_pShaderParamSelfShadowColor) g_pShaderParamSelfShadowColor->Set(a.F(0), a.F(1), a.F(2), a.U(3));
    return Done(VM);
}

int BRF_SetBright(BriVMTask& VM)
{
    Args<2> a(VM);
    if (g_pShaderParamBright) g_pShaderParamBright->Set(a.F(0), a.U(1));
    return Done(VM);
}

int BRF_SetContrast(BriVMTask& VM)
{
    Args<2> a(VM);
    if (g_pShaderParamContrast) g_pShaderParamContrast->Set(a.F(0), a.U(1));
    return Done(VM);
}

int BRF_SetSaturation(BriVMTask& VM)
{
    Args<2> a(VM);
    if (g_pShaderParamSaturation) g_pShaderParamSaturation->Set(a.F(0), a.U(1));
    return Done(VM);
}

int BRF_SetColorFilter(BriVMTask& VM)
{
    Args<4> a(VM);
    if (g_pShaderParamColorFilter) g_pShaderParamColorFilter->Set(a.F(0), a.F(1), a.F(2), a.U(3));
    return Done(VM);
}

int BRF_SetBloom(BriVMTask& VM)
{
    Args<4> a(VM);
    // The third value decides between on and off. At 0.01 or below bloom goes off at once, and the
    // other values, the frame count included, are not used.
    if (a.F(2) > 0.01f) {
        BloomMgr_On(nullptr);
        if (g_pShaderParamBloom) g_pShaderParamBloom->Set(a.F(0), a.F(1), a.F(2), a.U(3));
    } else {
        BloomMgr_Off();
    }
    return Done(VM);
}

int BRF_SetAddFogEnable(BriVMTask& VM)
{
    Args<1> a(VM);
    // Switches the fog effect type only; its distances and colours are not touched here.
    if (a.I(0) != 0)
        PEffectMgr_OnEach(PEFFECT_TYPE_FOG);
    else
        PEffectMgr_OffEach(PEFFECT_TYPE_FOG);
    return Done(VM);
}

int BRF_SetFogEnable(BriVMTask& VM)
{
    Args<1> a(VM);
    FogMgr_SetFogEnable(a.I(0));
    return Done(VM);
}

int BRF_SetFogParam(BriVMTask& VM)
{
    Args<6> a(VM);
    // The sixth argument is used twice, as an on/off flag and as a number: 30 passes 1 and 30.0,
    // while 0 passes 0 and 0.0. It is not clamped, so -5 passes 1 and -5.0.
    FogMgr_FogSet(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.I(5) != 0 ? 1 : 0, PxFloat32(a.I(5)));
    return Done(VM);
}

int BRF_SetLightScatteringEnable(BriVMTask& VM)
{
    Args<1> a(VM);
    LSMgr_SetLightScatteringEnable(a.I(0));
    return Done(VM);
}

int BRF_SetLightScatteringType(BriVMTask& VM)
{
    Args<2> a(VM);
    if (g_pMeshMan) g_pMeshMan->SetScattering(a.I(0), a.I(1));
    return Done(VM);
}

int BRF_SetLightScatteringTime(BriVMTask& VM)
{
    Args<4> a(VM);
    LSMgr_SetMonthAndDay(a.I(0), a.I(1));
    LSMgr_SetHourAndMinute(a.I(2), a.I(3));
    return Done(VM);
}

int BRF_SetLightScatteringTimeLerp(BriVMTask& VM)
{
    Args<5> a(VM);
    // Takes the same month, day, hour and minute as BRF_SetLightScatteringTime, with a frame count
    // added, and goes through the shader parameter instead of setting the manager directly.
    if (ShaderParamLightScatteringTime* k = g_pShaderParamLightScatteringTime)
        k->Set(a.I(0), a.I(1), a.I(2), a.I(3), a.U(4));
    return Done(VM);
}

int BRF_SetLightScatteringParam(BriVMTask& VM)
{
    Args<14> a(VM);
    // The fourteen floats are spread over the setters in script order.
    // BRF_SetLightScatteringParamLerp takes the same list, so a change of order here has to be
    // made for that command's receiver too.
    LSMgr_SetSolarIntensity(a.F(0));
    LSMgr_SetRayleighScatteringScale(a.F(1));
    LSMgr_SetMieScatteringScaleAndEccentricity(a.F(2), a.F(3));
    LSMgr_SetTurbidity(a.F(4));
    LSMgr_SetInScatteringScale(a.F(5));
    LSMgr_SetOutScatteringScale(a.F(6));
    LSMgr_SetNorthVecRot(a.F(7));
    LSMgr_SetWaveLength(a.F(8), a.F(9), a.F(10));
    LSMgr_SetVisualSensitivity(a.F(11), a.F(12), a.F(13));
    return Done(VM);
}

int BRF_SetLightScatteringParamLerp(BriVMTask& VM)
{
    Args<15> a(VM);
    float v[14];
    // Stops before index 14, which is the frame count and is read as an integer through U.
    for (int i = 0; i < 14; ++i) v[i] = a.F(i);
    if (g_pShaderParamLightScatteringParam) g_pShaderParamLightScatteringParam->Set(v, a.U(14));
    return Done(VM);
}

int BRF_SetAmbientLight(BriVMTask& VM)
{
    Args<5> a(VM);
    LightMgr_SetGlobalAmbient(a.I(0), a.F(1), a.F(2), a.F(3), PxFloat32(a.I(4)));
    return Done(VM);
}

int BRF_SetParallelLight(BriVMTask& VM)
{
    Args<9> a(VM);
    // The light manager is given a direction, not angles, so arguments 5 to 7 are converted first.
    const PxVector dir = RotatedZ(a.I(5), a.I(6), a.I(7));
    LightMgr_SetParallelLight(a.I(0), a.I(1), a.F(2), a.F(3), a.F(4), &dir, PxFloat32(a.I(8)), -1, -1);
    return Done(VM);
}

int BRF_SetParallelLightRGB(BriVMTask& VM)
{
    Args<6> a(VM);
    // This command changes the colour but has no direction argument, so it reads back the light's
    // current one and passes it on again. The downward start value keeps dir defined if the call
    // does not write it.
    PxVector dir(0.0f, -1.0f, 0.0f);
    LightMgr_GetVector(a.I(0), a.I(1), &dir);
    LightMgr_SetParallelLight(a.I(0), a.I(1), a.F(2), a.F(3), a.F(4), &dir, PxFloat32(a.I(5)), -1, -1);
    return Done(VM);
}

int BRF_SetPointLight(BriVMTask& VM)
{
    Args<11> a(VM);
    const PxVector pos(a.F(5), a.F(6), a.F(7));
    LightMgr_SetPointLight(a.I(0), a.I(1), a.F(2), a.F(3), a.F(4), &pos, a.F(8), a.F(9), PxFloat32(a.I(10)));
    return Done(VM);
}

int BRF_SetPointLightRgb(BriVMTask& VM)
{
    Args<5> a(VM);
    LightMgr_SetPointLightRgb(a.I(0), a.I(1), a.F(2), a.F(3), a.F(4));
    return Done(VM);
}

int BRF_EnableLight(BriVMTask& VM)
{
    Args<2> a(VM);
    LightMgr_SetLightOn(a.I(0), a.I(1));
    return Done(VM);
}

int BRF_DisableLight(BriVMTask& VM)
{
    Args<2> a(VM);
    LightMgr_SetLightOff(a.I(0), a.I(1));
    return Done(VM);
}

// Channel 0, 1, 2: red, green, blue as a float; any other channel (and a
// light that gives no colour) pushes the float 0.
int BRF_GetLightColor(BriVMTask& VM)
{
    Args<3> a(VM);
    PxFloat32 c[3] = {0.0f, 0.0f, 0.0f};
    // The colour is cleared again on failure because the call may have written some of the
    // channels before giving up.
    if (!LightMgr_GetLightColor(a.I(0), a.I(1), &c[0], &c[1], &c[2])) c[0] = c[1] = c[2] = 0.0f;
    const PxSint32 ch = a.I(2);
    // The range test comes before the index, so channel 3 or -1 gives 0.0 without reading outside
    // c. The command pushes its own result and must not end in Done, which would leave a second
    // value on the stack.
    VM.Stack_.Push(BriVMStackValue(ch >= 0 && ch < 3 ? c[ch] : 0.0f));
    return 0;
}

int BRF_LoadLight(BriVMTask& VM)
{
    Args<1> a(VM);
    if (pLightMgr) LightMgr_LoadLightFile(a.I(0));
    return Done(VM);
}

int BRF_SetMotionBlur(BriVMTask& VM)
{
    Args<2> a(VM);
    BlurMgr_ReqRate(a.F(0), a.I(1));
    return Done(VM);
}

int BRF_SetCircleShadow(BriVMTask& VM)
{
    Args<2> a(VM);
    // The script supplies only the first value and the frame count; the three values between them
    // are fixed.
    if (g_pShaderParamCircleShadow) g_pShaderParamCircleShadow->Set(a.F(0), 0.0f, -1.0f, 0.0f, a.U(1));
    return Done(VM);
}

int BRF_SetFade(BriVMTask& VM)
{
    Args<7> a(VM);
    const DvColorReal c = {a.F(0), a.F(1), a.F(2), a.F(3)};
    // The frame count is argument 4 but goes last in the call. Argument 6 picks one of two
    // constants: 0 gives 65515, anything else 65495.
    if (g_pShaderParamFade) g_pShaderParamFade->Set(&c, a.I(5), a.I(6) == 0 ? 65515 : 65495, a.U(4));
    return Done(VM);
}

int BRF_LoadLightSetting(BriVMTask& VM)
{
    Args<1> a(VM);
    const LightMgrReaders& rd = *LightMgr_GetReaders();
    // Without a stage reader the number becomes -1, which fails the range test below, so no file
    // is loaded.
    const PxSint32 stage = rd.getStageNo ? rd.getStageNo() : -1;
    if (stage >= 0 && stage < LIGHTING_STAGE_MAX) LoadLightingFile(stage, a.I(0), -1);
    return Done(VM);
}

int BRF_SetLodDistance(BriVMTask& VM)
{
    Args<1> a(VM);
    if (g_pMeshMan) g_pMeshMan->SetLodDistance(a.F(0));
    return Done(VM);
}

int BRF_SetBackBlur(BriVMTask& VM)
{
    Args<2> a(VM);
    // The sign of the script's value does not matter: 0.5 and -0.5 both reach Set as -0.5.
    // BRF_SetBackBlur2 treats its first value the same way but lets the script choose the other
    // three.
    if (g_pShaderParamBackBlur) g_pShaderParamBackBlur->Set({-std::fabs(a.F(0)), 4.0f, 1.0f, 0.0f}, a.U(1));
    return Done(VM);
}

int BRF_SetBackBlur2(BriVMTask& VM)
{
    Args<5> a(VM);
    if (g_pShaderParamBackBlur) g_pShaderParamBackBlur->Set({-std::fabs(a.F(0)), a.F(1), a.F(2), a.F(3)}, a.U(4));
    return Done(VM);
}

int BRF_SetDOF(BriVMTask& VM)
{
    Args<6> a(VM);
    if (g_pShaderParamDOF) g_pShaderParamDOF->Set({a.F(0), a.F(1), a.F(2), a.F(3), a.F(4)}, a.U(5));
    // The parameters are set in both cases, but the effect itself is switched at once and does not
    // wait for the frame count. The test uses the size only, so -2 turns it on and 0 turns it off.
    if (std::fabs(a.F(0)) > 0.0001f)
        PEffectMgr_OnEach(PEFFECT_TYPE_DOF);
    else
        PEffectMgr_OffEach(PEFFECT_TYPE_DOF);
    return Done(VM);
}

}  // namespace BriVM

// The one list that ties a native row to its command. A new command needs a BRF_ function and an
// entry here with the same name, and its row must not be taken; the numbers jump from 95 to 142.
#define LIGHTING_NATIVES(X)                                                                                   \
    X(65, SetLightScatterHourAndMinute) X(66, SwitchSelfShadow) X(67, SetSelfShadowColor) X(68, SetBright)    \
    X(69, SetContrast) X(70, SetSaturation) X(71, SetColorFilter) X(72, SetBloom) X(73, SetAddFogEnable)      \
    X(74, SetFogEnable) X(75, SetFogParam) X(76, SetLightScatteringEnable) X(77, SetLightScatteringType)      \
    X(78, SetLightScatteringTime) X(79, SetLightScatteringTimeLerp) X(80, SetLightScatteringParam)            \
    X(81, SetLightScatteringParamLerp) X(82, SetAmbientLight) X(83, SetParallelLight)                         \
    X(84, SetParallelLightRGB) X(85, SetPointLight) X(86, SetPointLightRgb) X(87, EnableLight)                \
    X(88, DisableLight) X(89, GetLightColor) X(90, LoadLight) X(91, SetMotionBlur) X(92, SetCircleShadow)     \
    X(93, SetFade) X(94, LoadLightSetting) X(95, SetLodDistance) X(142, SetBackBlur) X(143, SetBackBlur2)     \
    X(144, SetDOF)

void LightingRegisterNatives()
{
// X(68, SetBright) becomes BriSetCallFunc(68, "SetBright", BriVM::BRF_SetBright). The semicolon is
// part of the macro because the list entries follow each other without a separator.
#define REGISTER_NATIVE(row, name) BriSetCallFunc(row, #name, BriVM::BRF_##name);
    LIGHTING_NATIVES(REGISTER_NATIVE)
#undef REGISTER_NATIVE
}
