// The interpolated shader parameters: the base stepping, the 17 kinds with
// what they read from and write to their managers, and the task that steps them.
// Sections: [base] [kinds] [task]
#include "ShaderParam.h"

#include "LightMgr.h"
#include "PxError.h"
#include "PxNumber.h"
#include "PxMatrix.h"

// Moves screen and lighting settings from their present values to new ones over a number of
// frames. A kind's Set packs its arguments into flat arrays for SetParam, which stores them as
// targets, or as current values when no frames are asked for. The task's Main then calls Update on
// each registered kind: Consist refreshes the current values, a step moves them towards the
// targets, and Apply hands them on. An idle kind still runs Consist but not Apply, so between
// changes it does not overwrite its manager. The global pointers are null outside the task's
// lifetime.
ShaderParamBright*               g_pShaderParamBright = nullptr;
ShaderParamContrast*             g_pShaderParamContrast = nullptr;
ShaderParamSaturation*           g_pShaderParamSaturation = nullptr;
ShaderParamColorFilter*          g_pShaderParamColorFilter = nullptr;
ShaderParamSwitchSelfShadow*     g_pShaderParamSwitchSelfShadow = nullptr;
ShaderParamSelfShadowColor*      g_pShaderParamSelfShadowColor = nullptr;
ShaderParamBloom*                g_pShaderParamBloom = nullptr;
ShaderParamCircleShadow*         g_pShaderParamCircleShadow = nullptr;
ShaderParamAmbient*              g_pShaderParamAmbient = nullptr;
ShaderParamParallelLight*        g_pShaderParamParallelLight = nullptr;
ShaderParamPointLight*           g_pShaderParamPointLight = nullptr;
ShaderParamFade*                 g_pShaderParamFade = nullptr;
ShaderParamLightScatteringTime*  g_pShaderParamLightScatteringTime = nullptr;
ShaderParamLightScatteringParam* g_pShaderParamLightScatteringParam = nullptr;
ShaderParamBackBlur*             g_pShaderParamBackBlur = nullptr;
ShaderParamAddFog*               g_pShaderParamAddFog = nullptr;
ShaderParamDOF*                  g_pShaderParamDOF = nullptr;
ShaderParamTask*                 g_pShaderParamTask = nullptr;

using namespace LightingPeer;

namespace {
const ShaderParamDebugMenu* s_menu = nullptr;
}  // namespace

// Keeps the pointer, not a copy, so the menu must outlive its use here. The kinds look at it in
// their constructors, so it has to be set before the task is built for their items to appear.
void ShaderParam_SetDebugMenu(const ShaderParamDebugMenu* menu) { s_menu = menu; }

// ---- [base] ---------------------------------------------------------------------------
ShaderParam::ShaderParam(unsigned FloatParamArrayNum, unsigned IntParamArrayNum)
    : m_FloatParamArrayNum(FloatParamArrayNum), m_FloatParamArray(new float[FloatParamArrayNum]()),
      m_FloatParamArrayTarget(new float[FloatParamArrayNum]()), m_IntParamArrayNum(IntParamArrayNum),
      m_IntParamArray(new int[IntParamArrayNum]()), m_IntParamArrayTarget(new int[IntParamArrayNum]()),
      m_RemainLerpFrame(0)
{
}

// Copying is deleted in the header, so each array has one owner. A derived destructor runs before
// this one, which lets it take menu items that point into the arrays away while the arrays still
// exist.
ShaderParam::~ShaderParam()
{
    delete[] m_FloatParamArray;
    delete[] m_FloatParamArrayTarget;
    delete[] m_IntParamArray;
    delete[] m_IntParamArrayTarget;
}

// A call during a running change replaces it: the new one starts from wherever the values stand,
// and LerpFrame 0 ends the old one on the spot.
void ShaderParam::SetParam(const float* FloatParamArray, const int* IntParamArray, unsigned LerpFrame)
{
    m_RemainLerpFrame = LerpFrame;
    // Must come before the copies below. It makes the current array hold the manager's values,
    // which serve both as the start of a blend and as the fallback for a number that is not
    // finite.
    Consist();
    // With frames to go only the targets are written, and nothing is applied until the next
    // Update. With none, the current array is written directly and the targets, not read while
    // idle, keep their old contents.
    float* f = LerpFrame > 0 ? m_FloatParamArrayTarget : m_FloatParamArray;
    int* n = LerpFrame > 0 ? m_IntParamArrayTarget : m_IntParamArray;
    // A value that is not finite (a file's or a script's) keeps the current one: a blend
    // from or to it would stay not a number for good.
    for (unsigned i = 0; i < m_FloatParamArrayNum; ++i) f[i] = PxFiniteOr(FloatParamArray[i], m_FloatParamArray[i]);
    for (unsigned i = 0; i < m_IntParamArrayNum; ++i) n[i] = IntParamArray[i];
    if (LerpFrame == 0) Apply();
}

// Changes the current value only. In a kind that overrides Consist the next Update or SetParam can
// replace it with the manager's value; in one that does not, such as ShaderParamFade, it stays.
// The test repeats the assert's condition, so a bad id is ignored even where the assert does not
// stop the program.
void ShaderParam::SetFloat(unsigned id, float val)
{
    PX_ASSERT(id < m_FloatParamArrayNum);
    if (id < m_FloatParamArrayNum) m_FloatParamArray[id] = val;
}

void ShaderParam::SetInt(unsigned id, int val)
{
    PX_ASSERT(id < m_IntParamArrayNum);
    if (id < m_IntParamArrayNum) m_IntParamArray[id] = val;
}

// Returns the current value, which is an in-between one while a change runs. An id out of range
// reads as 0.
float ShaderParam::GetFloat(unsigned id) const
{
    PX_ASSERT(id < m_FloatParamArrayNum);
    return id < m_FloatParamArrayNum ? m_FloatParamArray[id] : 0.0f;
}

int ShaderParam::GetInt(unsigned id) const
{
    PX_ASSERT(id < m_IntParamArrayNum);
    return id < m_IntParamArrayNum ? m_IntParamArray[id] : 0;
}

// Each step moves by 1 / (frames left) of the way still to go; the last
// step takes the targets themselves, as a + (b - a) rounds off b.
void ShaderParam::Update(unsigned n)
{
    // Runs once per call, not per step, and also when idle, so the Get functions follow the
    // manager. If other code changes the manager during a blend, the blend goes on from the
    // changed value and still ends on the target.
    Consist();
    for (unsigned k = 0; k < n && m_RemainLerpFrame != 0; ++k) {
        // Copying also keeps large ints exact, since the float arithmetic of the other steps
        // cannot hold every int above 2^24.
        if (m_RemainLerpFrame == 1) {
            for (unsigned i = 0; i < m_FloatParamArrayNum; ++i) m_FloatParamArray[i] = m_FloatParamArrayTarget[i];
            for (unsigned i = 0; i < m_IntParamArrayNum; ++i) m_IntParamArray[i] = m_IntParamArrayTarget[i];
            m_RemainLerpFrame = 0;
            Apply();
            break;
        }
        // The growing fraction gives an even pace. From 0 to 10 in 4 frames: 1/4 of 10 gives 2.5,
        // 1/3 of the remaining 7.5 gives 5, 1/2 of 5 gives 7.5, and the last step sets 10. Because
        // the distance is measured afresh from the stored value, rounding in one step is made up
        // by later ones.
        const float t = 1.0f / float(m_RemainLerpFrame);
        // Ends of the float range apart do not overflow into a value no change leaves.
        for (unsigned i = 0; i < m_FloatParamArrayNum; ++i)
            m_FloatParamArray[i] = PxLerpFinite(m_FloatParamArray[i], m_FloatParamArrayTarget[i], t);
        for (unsigned i = 0; i < m_IntParamArrayNum; ++i)
            // The difference taken in 64 bits: ends of the int range apart do not overflow.
            m_IntParamArray[i] = PxSatCast<int>(
                float(m_IntParamArray[i]) + float(PxSint64(m_IntParamArrayTarget[i]) - m_IntParamArray[i]) * t);
        // Counted down only after both loops have used t, so floats and ints move by the same
        // fraction in a step.
        --m_RemainLerpFrame;
        Apply();
    }
}

// ---- [kinds] ---------------------------------------------------------------------------
void ShaderParamBright::Consist() { PEffectMgr_GetBrightParam(&m_FloatParamArray[0]); }
// Reached only from a step or from a SetParam without frames, so other code may set the brightness
// freely while this kind is idle.
void ShaderParamBright::Apply() { PEffectMgr_SetBrightParam(m_FloatParamArray[0]); }
void ShaderParamContrast::Consist() { PEffectMgr_GetContrastParam(&m_FloatParamArray[0]); }
void ShaderParamContrast::Apply() { PEffectMgr_SetContrastParam(m_FloatParamArray[0]); }
void ShaderParamSaturation::Consist() { PEffectMgr_GetSaturationParam(&m_FloatParamArray[0]); }
void ShaderParamSaturation::Apply() { PEffectMgr_SetSaturationParam(m_FloatParamArray[0]); }

void ShaderParamColorFilter::Consist()
{
    // Slots 0 to 2 are red, green and blue, and Apply, Set and Get depend on the same order.
    PEffectMgr_GetColorFilterParam(&m_FloatParamArray[0], &m_FloatParamArray[1], &m_FloatParamArray[2]);
}
void ShaderParamColorFilter::Apply()
{
    PEffectMgr_SetColorFilterParam(m_FloatParamArray[0], m_FloatParamArray[1], m_FloatParamArray[2]);
}
void ShaderParamColorFilter::Set(float r, float g, float b, unsigned LerpFrame)
{
    const float v[3] = {r, g, b};
    // The null int array is never read, because this kind has an int count of 0.
    SetParam(v, nullptr, LerpFrame);
}
void ShaderParamColorFilter::Get(float* r, float* g, float* b) const
{
    *r = GetFloat(0), *g = GetFloat(1), *b = GetFloat(2);
}

// The base constructor has already allocated the array and never reallocates it, so the menu can
// hold addresses of its elements. A toggle edits the switch in place, and the next GetInt sees it
// without an Apply.
ShaderParamSwitchSelfShadow::ShaderParamSwitchSelfShadow() : ShaderParam(0, 4)
{
#if PX_DEBUG
    if (s_menu && s_menu->addToggle) {
        s_menu->addToggle("Shadow", "CastChara", &m_IntParamArray[0]);
        s_menu->addToggle("Shadow", "CastBG", &m_IntParamArray[1]);
        s_menu->addToggle("Shadow", "ReceiveChara", &m_IntParamArray[2]);
        s_menu->addToggle("Shadow", "ReceiveBG", &m_IntParamArray[3]);
    }
#endif
}
// The menu items point into m_IntParamArray, so they must go before the base destructor frees it.
ShaderParamSwitchSelfShadow::~ShaderParamSwitchSelfShadow()
{
#if PX_DEBUG
    if (s_menu && s_menu->remove)
        for (const char* item : {"CastChara", "CastBG", "ReceiveChara", "ReceiveBG"}) s_menu->remove("Shadow", item);
#endif
}
void ShaderParamSwitchSelfShadow::Set(int bCastChara, int bCastBG, int bReceiveChara, int bReceiveBG)
{
    const int v[4] = {bCastChara, bCastBG, bReceiveChara, bReceiveBG};
    // Always 0 frames: the switches are flags, and an in-between value would have no meaning.
    // Consist and Apply are the empty base versions here, so the array itself is the only store.
    SetParam(nullptr, v, 0);
}
void ShaderParamSwitchSelfShadow::Get(int* bCastChara, int* bCastBG, int* bReceiveChara, int* bReceiveBG) const
{
    *bCastChara = GetInt(0), *bCastBG = GetInt(1), *bReceiveChara = GetInt(2), *bReceiveBG = GetInt(3);
}

void ShaderParamSelfShadowColor::Consist()
{
    // The leading 0 must be the same in the getter and the setter, or a blend would start each
    // frame from a different colour than the one it last wrote.
    ShadowMgr_GetShadowColor(0, &m_FloatParamArray[0], &m_FloatParamArray[1], &m_FloatParamArray[2]);
}
void ShaderParamSelfShadowColor::Apply()
{
    ShadowMgr_SetShadowColor(0, m_FloatParamArray[0], m_FloatParamArray[1], m_FloatParamArray[2]);
}
void ShaderParamSelfShadowColor::Set(float r, float g, float b, unsigned LerpFrame)
{
    const float v[3] = {r, g, b};
    SetParam(v, nullptr, LerpFrame);
}
void ShaderParamSelfShadowColor::Get(float* r, float* g, float* b) const
{
    *r = GetFloat(0), *g = GetFloat(1), *b = GetFloat(2);
}

void ShaderParamBloom::Consist()
{
    BloomParam p{};
    // Filled with the current values before the call, so a field the getter leaves untouched comes
    // back unchanged instead of as zero.
    p.BloomLimit = m_FloatParamArray[0], p.BloomWidth = m_FloatParamArray[1], p.BloomPower = m_FloatParamArray[2];
    BloomMgr_GetParam(&p);
    m_FloatParamArray[0] = p.BloomLimit, m_FloatParamArray[1] = p.BloomWidth, m_FloatParamArray[2] = p.BloomPower;
}
void ShaderParamBloom::Apply()
{
    BloomParam p{};
    p.BloomLimit = m_FloatParamArray[0], p.BloomWidth = m_FloatParamArray[1], p.BloomPower = m_FloatParamArray[2];
    BloomMgr_SetParam(&p);
}
void ShaderParamBloom::Set(float threshold, float width, float power, unsigned LerpFrame)
{
    const float v[3] = {threshold, width, power};
    SetParam(v, nullptr, LerpFrame);
}
void ShaderParamBloom::Get(float* threshold, float* width, float* power) const
{
    *threshold = GetFloat(0), *width = GetFloat(1), *power = GetFloat(2);
}

// As with the switches, the menu edits the array elements directly. There is no Consist to undo an
// edit, so a running change simply carries on from the edited value towards its target.
ShaderParamCircleShadow::ShaderParamCircleShadow() : ShaderParam(4, 0)
{
#if PX_DEBUG
    if (s_menu && s_menu->addAdjustF) {
        s_menu->addAdjustF("Shadow|CircleShadow", "Density", &m_FloatParamArray[0], 0.01f, 0.0f, 1.0f, "%.1f");
        s_menu->addAdjustF("Shadow|CircleShadow", "DirX", &m_FloatParamArray[1], 0.01f, -1.0f, 1.0f, "%.1f");
        s_menu->addAdjustF("Shadow|CircleShadow", "DirY", &m_FloatParamArray[2], 0.01f, -1.0f, 0.0f, "%.1f");
        s_menu->addAdjustF("Shadow|CircleShadow", "DirZ", &m_FloatParamArray[3], 0.01f, -1.0f, 1.0f, "%.1f");
    }
#endif
}
ShaderParamCircleShadow::~ShaderParamCircleShadow()
{
#if PX_DEBUG
    // Needed while the array still exists, since the items registered above hold addresses inside
    // it.
    if (s_menu && s_menu->remove) s_menu->remove("Shadow|CircleShadow", nullptr);
#endif
}
void ShaderParamCircleShadow::Set(float density, float DirX, float DirY, float DirZ, unsigned LerpFrame)
{
    const float v[4] = {density, DirX, DirY, DirZ};
    SetParam(v, nullptr, LerpFrame);
}

void ShaderParamAmbient::Consist()
{
    // The int in slot 0 is passed first both here and in Apply, so the colour is read back from
    // the same place it is written to.
    LightMgr_GetGlobalAmbient(m_IntParamArray[0], &m_FloatParamArray[0], &m_FloatParamArray[1],
                              &m_FloatParamArray[2]);
}
void ShaderParamAmbient::Apply()
{
    LightMgr_SetGlobalAmbient(m_IntParamArray[0], m_FloatParamArray[0], m_FloatParamArray[1], m_FloatParamArray[2],
                              0.0f);
}

// Has no matching Consist, so the values kept here are the only starting point of a change. Floats
// 0 to 2 are the colour, ints 0 and 1 go to the manager as they are, and ints 2 to 4 are rotation
// angles.
void ShaderParamParallelLight::Apply()
{
    PxMatrix m;
    PxMatrixUnit(m);
    PxMatrixRotateX(m, m_IntParamArray[2]);
    PxMatrixRotateY(m, m_IntParamArray[3]);
    PxMatrixRotateZ(m, m_IntParamArray[4]);
    PxVector v;
    // Turns the unit z axis into the light's direction. A blend therefore moves the angles and not
    // the vector, which keeps the direction from shrinking halfway; each angle moves straight to
    // its target without wrapping round.
    PxMatrixCalcPoint(v, m, PxVector(0.0f, 0.0f, 1.0f));
    LightMgr_SetParallelLight(m_IntParamArray[0], m_IntParamArray[1], m_FloatParamArray[0], m_FloatParamArray[1],
                              m_FloatParamArray[2], &v, 0.0f, -1, -1);
}

void ShaderParamPointLight::Consist()
{
    float* f = m_FloatParamArray;
    PxVector p(f[3], f[4], f[5]);
    // The colour and floats 6 and 7 are passed by address, straight into the array. The position
    // goes through a PxVector and is copied back only when the call reports success.
    if (LightMgr_GetPointLight(m_IntParamArray[0], m_IntParamArray[1], &f[0], &f[1], &f[2], &p, &f[6], &f[7]))
        f[3] = p.x, f[4] = p.y, f[5] = p.z;
}
void ShaderParamPointLight::Apply()
{
    const float* f = m_FloatParamArray;
    const PxVector p(f[3], f[4], f[5]);
    LightMgr_SetPointLight(m_IntParamArray[0], m_IntParamArray[1], f[0], f[1], f[2], &p, f[6], f[7], 0.0f);
}

// Writes colour, erase flag and sort group to the current values and the targets alike, so only
// alpha has a distance to cover. Going from clear black to opaque white in 30 frames, the colour
// is white at once and alpha is 1/30 after the first Update. It relies on this kind having no
// Consist, which would run inside SetParam and could undo the early writes.
void ShaderParamFade::Set(const DvColorReal* pCol, int bErase, int SortGroup, unsigned LerpFrame)
{
    // Written at once, so kept from a value that is not finite here, as SetParam does.
    SetFloat(1, PxFiniteOr(pCol->r, GetFloat(1)));
    SetFloat(2, PxFiniteOr(pCol->g, GetFloat(2)));
    SetFloat(3, PxFiniteOr(pCol->b, GetFloat(3)));
    SetInt(0, bErase), SetInt(1, SortGroup);
    // Alpha comes first, in slot 0, unlike the r, g, b, a order of colours elsewhere; Get unpacks
    // the same order.
    const float f[4] = {pCol->a, pCol->r, pCol->g, pCol->b};
    const int n[2] = {bErase, SortGroup};
    SetParam(f, n, LerpFrame);
}
void ShaderParamFade::Get(DvColorReal* pCol, int* bErase, int* SortGroup) const
{
    // The colour is the current step's, while the erase flag is held back as long as frames
    // remain. After a Set with 0 frames the flag is readable straight away.
    pCol->a = GetFloat(0), pCol->r = GetFloat(1), pCol->g = GetFloat(2), pCol->b = GetFloat(3);
    *bErase = m_RemainLerpFrame == 0 && GetInt(0) != 0 ? 1 : 0;
    *SortGroup = GetInt(1);
}

namespace {
// Days before the first of each month, with 28 days in February (59 - 31). Both conversions use
// this table, which is what makes them undo each other for a valid date.
constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
}  // namespace

// Months above 12 count as December (the table has twelve rows).
int ShaderParamLightScatteringTime::Mdhm2Minute(int Month, int Day, int Hour, int Minute)
{
    // Keeps the table index between 0 and 11. Day has a lower limit only, and hour and minute have
    // none, so an excess carries over: 32 January becomes 1 February, and hour 25 becomes 01:00 on
    // the next day.
    if (Month < 1) Month = 1;
    if (Month > 12) Month = 12;
    if (Day < 1) Day = 1;
    // In 64 bits: a file's or a script's day or hour past the range stops at its ends.
    const PxSint64 m = (PxSint64(kMonthStart[Month - 1]) + Day) * 1440 + PxSint64(Hour) * 60 + Minute - 1440;
    return PxSatNarrow<int>(m);
}
void ShaderParamLightScatteringTime::Minute2Mdhm(int* Month, int* Day, int* Hour, int* Minute, int SrcMinute)
{
    // Whole days since 1 January, counted from 0. For 1 March 13:05 the source is 59 * 1440 + 785
    // = 85745, so d is 59.
    const int d = SrcMinute / 1440;
    int m = 0;
    // The last month that starts on or before d wins. With d = 59 that is index 2, hence month 3
    // and day 59 - 59 + 1 = 1; the remainder 785 gives hour 13 and minute 5.
    for (int i = 0; i < 12; ++i)
        if (kMonthStart[i] <= d) m = i;
    *Month = m + 1;
    *Day = d - kMonthStart[m] + 1;
    *Hour = (SrcMinute % 1440) / 60;
    *Minute = SrcMinute % 60;
}
void ShaderParamLightScatteringTime::Consist()
{
    LS_Param p{};
    p.m_month = 1, p.m_day = 1;
    // Seeds the date and time with the current ones, so whatever the getter does not fill converts
    // back to the same minute.
    Minute2Mdhm(&p.m_month, &p.m_day, &p.m_hour, &p.m_minute, m_IntParamArray[0]);
    LSMgr_GetLightScatteringParam(&p);
    m_IntParamArray[0] = Mdhm2Minute(p.m_month, p.m_day, p.m_hour, p.m_minute);
}
void ShaderParamLightScatteringTime::Apply()
{
    int m, d, h, mi;
    Minute2Mdhm(&m, &d, &h, &mi, m_IntParamArray[0]);
    LSMgr_SetMonthAndDay(m, d);
    LSMgr_SetHourAndMinute(h, mi);
}
// The blend runs along the minute count and does not know about midnight. Going from 22:00 to
// 02:00 on the same date runs backwards from 1320 to 120, through noon; passing the next day as
// the target makes it run forwards.
void ShaderParamLightScatteringTime::Set(int Month, int Day, int Hour, int Minute, unsigned LerpFrame)
{
    const int v = Mdhm2Minute(Month, Day, Hour, Minute);
    SetParam(nullptr, &v, LerpFrame);
}
void ShaderParamLightScatteringTime::Get(int* Month, int* Day, int* Hour, int* Minute) const
{
    Minute2Mdhm(Month, Day, Hour, Minute, GetInt(0));
}

namespace {
// Fixes the order of the fourteen slots: 0 to 7 single values, 8 to 10 wavelengths, 11 to 13
// visual sensitivity. FromLs, Apply and the arrays given to Set and filled by Get follow it, so a
// change here has to be made in all of them.
void ToLs(const float* f, LS_Param* p)
{
    p->m_solarIntensity = f[0], p->m_rsScale = f[1], p->m_msScale = f[2], p->m_eccentricity = f[3];
    p->m_turbidity = f[4], p->m_inScatteringScale = f[5], p->m_outScatteringScale = f[6], p->m_north_rot = f[7];
    for (int i = 0; i < 3; ++i) p->m_waveLength[i] = f[8 + i], p->m_visualSensitivity[i] = f[11 + i];
}
void FromLs(const LS_Param& p, float* f)
{
    f[0] = p.m_solarIntensity, f[1] = p.m_rsScale, f[2] = p.m_msScale, f[3] = p.m_eccentricity;
    f[4] = p.m_turbidity, f[5] = p.m_inScatteringScale, f[6] = p.m_outScatteringScale, f[7] = p.m_north_rot;
    for (int i = 0; i < 3; ++i) f[8 + i] = p.m_waveLength[i], f[11 + i] = p.m_visualSensitivity[i];
}
}  // namespace

void ShaderParamLightScatteringParam::Consist()
{
    LS_Param p{};
    // The current values go in first, as in the other kinds. FromLs takes back only the fourteen
    // slots, so date and time are left to ShaderParamLightScatteringTime.
    ToLs(m_FloatParamArray, &p);
    LSMgr_GetLightScatteringParam(&p);
    FromLs(p, m_FloatParamArray);
}
void ShaderParamLightScatteringParam::Apply()
{
    const float* f = m_FloatParamArray;
    LSMgr_SetSolarIntensity(f[0]);
    LSMgr_SetRayleighScatteringScale(f[1]);
    LSMgr_SetMieScatteringScaleAndEccentricity(f[2], f[3]);
    LSMgr_SetTurbidity(f[4]);
    LSMgr_SetInScatteringScale(f[5]);
    LSMgr_SetOutScatteringScale(f[6]);
    LSMgr_SetNorthVecRot(f[7]);
    LSMgr_SetWaveLength(f[8], f[9], f[10]);
    LSMgr_SetVisualSensitivity(f[11], f[12], f[13]);
}
void ShaderParamLightScatteringParam::Get(float* values14) const
{
    for (unsigned i = 0; i < 14; ++i) values14[i] = GetFloat(i);
}

void ShaderParamBackBlur::Consist()
{
    // Filled by position, so it depends on the member order of BBlurParam being power, steep,
    // scale, bias.
    BBlurParam p = {m_FloatParamArray[0], m_FloatParamArray[1], m_FloatParamArray[2], m_FloatParamArray[3]};
    PEffectMgr_GetBackBlurParam(&p);
    m_FloatParamArray[0] = p.Power, m_FloatParamArray[1] = p.Steep;
    m_FloatParamArray[2] = p.Scale, m_FloatParamArray[3] = p.Bias;
}
void ShaderParamBackBlur::Apply()
{
    const BBlurParam p = {m_FloatParamArray[0], m_FloatParamArray[1], m_FloatParamArray[2], m_FloatParamArray[3]};
    PEffectMgr_SetBackBlurParam(&p);
}
void ShaderParamBackBlur::Set(const BBlurParam& p, unsigned LerpFrame)
{
    const float v[4] = {p.Power, p.Steep, p.Scale, p.Bias};
    SetParam(v, nullptr, LerpFrame);
}

namespace {
// Also fills the struct by position, with the flag first and then the nine floats. That order must
// agree with the member order of AddFogParam and with the lists in Consist and Set, or values land
// in the wrong fields without a compile error.
AddFogParam FogOf(const float* f, int yfog)
{
    return {yfog, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
}
}  // namespace

void ShaderParamAddFog::Consist()
{
    AddFogParam p = FogOf(m_FloatParamArray, m_IntParamArray[0]);
    PEffectMgr_GetAddFogParam(&p);
    const float v[9] = {p.FogStart, p.FogChange, p.FogEnd, p.StartRate, p.ChangeRate,
                        p.EndRate,  p.FogColorR, p.FogColorG, p.FogColorB};
    for (int i = 0; i < 9; ++i) m_FloatParamArray[i] = v[i];
    m_IntParamArray[0] = p.bYFog;
}
void ShaderParamAddFog::Apply()
{
    AddFogParam p = FogOf(m_FloatParamArray, m_IntParamArray[0]);
    PEffectMgr_SetAddFogParam(&p);
}
void ShaderParamAddFog::Set(const AddFogParam* p, unsigned LerpFrame)
{
    const float v[9] = {p->FogStart, p->FogChange, p->FogEnd, p->StartRate, p->ChangeRate,
                        p->EndRate,  p->FogColorR, p->FogColorG, p->FogColorB};
    // The address of the flag serves as an int array of one element, which matches this kind's int
    // count of 1. The flag takes part in the blend like any int and reaches its exact value on the
    // last step.
    SetParam(v, &p->bYFog, LerpFrame);
}

// Reads from m_param, the last applied set, and not from the effect manager. The first change
// therefore starts from zeros, and depth of field set by other means is not seen here.
void ShaderParamDOF::Consist()
{
    m_FloatParamArray[0] = m_param.BlurWidth, m_FloatParamArray[1] = m_param.FocusNearStart;
    m_FloatParamArray[2] = m_param.FocusNearEnd, m_FloatParamArray[3] = m_param.FocusFarStart;
    m_FloatParamArray[4] = m_param.FocusFarEnd;
}
void ShaderParamDOF::Apply()
{
    // Stored as well as sent: the next Update begins with Consist, which would otherwise put the
    // values back to the start of the blend every frame.
    m_param = {m_FloatParamArray[0], m_FloatParamArray[1], m_FloatParamArray[2], m_FloatParamArray[3],
               m_FloatParamArray[4]};
    PEffectMgr_SetDoFParam(&m_param);
}
void ShaderParamDOF::Set(const DoFParam& p, unsigned LerpFrame)
{
    const float v[5] = {p.BlurWidth, p.FocusNearStart, p.FocusNearEnd, p.FocusFarStart, p.FocusFarEnd};
    SetParam(v, nullptr, LerpFrame);
}

// ---- [task] -----------------------------------------------------------------------------
ShaderParamTask::ShaderParamTask(VlTask* parentTask) : VlTask(parentTask), m_TableCnt(0), m_pShaderParamTable{}
{
    // The order of these lines is the order in which Main steps the kinds. The seventeen calls
    // fill the table exactly, so a new kind needs MAX_PARAMTABLE raised along with it.
    Regist(g_pShaderParamBright = new ShaderParamBright);
    Regist(g_pShaderParamContrast = new ShaderParamContrast);
    Regist(g_pShaderParamSaturation = new ShaderParamSaturation);
    Regist(g_pShaderParamColorFilter = new ShaderParamColorFilter);
    Regist(g_pShaderParamSwitchSelfShadow = new ShaderParamSwitchSelfShadow);
    Regist(g_pShaderParamSelfShadowColor = new ShaderParamSelfShadowColor);
    Regist(g_pShaderParamBloom = new ShaderParamBloom);
    Regist(g_pShaderParamCircleShadow = new ShaderParamCircleShadow);
    Regist(g_pShaderParamAmbient = new ShaderParamAmbient);
    Regist(g_pShaderParamParallelLight = new ShaderParamParallelLight);
    Regist(g_pShaderParamPointLight = new ShaderParamPointLight);
    Regist(g_pShaderParamFade = new ShaderParamFade);
    Regist(g_pShaderParamLightScatteringTime = new ShaderParamLightScatteringTime);
    Regist(g_pShaderParamLightScatteringParam = new ShaderParamLightScatteringParam);
    Regist(g_pShaderParamBackBlur = new ShaderParamBackBlur);
    Regist(g_pShaderParamAddFog = new ShaderParamAddFog);
    Regist(g_pShaderParamDOF = new ShaderParamDOF);
    g_pShaderParamTask = this;
}

ShaderParamTask::~ShaderParamTask()
{
    // The table owns the kinds; the globals are only second names for the same objects, so they
    // are cleared and not deleted.
    for (unsigned i = 0; i < m_TableCnt; ++i) delete m_pShaderParamTable[i];
    m_TableCnt = 0;
    g_pShaderParamBright = nullptr, g_pShaderParamContrast = nullptr, g_pShaderParamSaturation = nullptr;
    g_pShaderParamColorFilter = nullptr, g_pShaderParamSwitchSelfShadow = nullptr;
    g_pShaderParamSelfShadowColor = nullptr, g_pShaderParamBloom = nullptr, g_pShaderParamCircleShadow = nullptr;
    g_pShaderParamAmbient = nullptr, g_pShaderParamParallelLight = nullptr, g_pShaderParamPointLight = nullptr;
    g_pShaderParamFade = nullptr, g_pShaderParamLightScatteringTime = nullptr;
    g_pShaderParamLightScatteringParam = nullptr, g_pShaderParamBackBlur = nullptr, g_pShaderParamAddFog = nullptr;
    g_pShaderParamDOF = nullptr;
    if (g_pShaderParamTask == this) g_pShaderParamTask = nullptr;
}

// Takes ownership of p in every case: it is either stored for the destructor to delete or deleted
// here when the table is full.
void ShaderParamTask::Regist(ShaderParam* p)
{
    PX_ASSERT(m_TableCnt < MAX_PARAMTABLE);   // m_TableCnt <= MAX_PARAMTABLE
    if (m_TableCnt >= MAX_PARAMTABLE) {
        delete p;
        return;
    }
    m_pShaderParamTable[m_TableCnt++] = p;
}

void ShaderParamTask::Main()
{
    // One step per call, so LerpFrame counts calls of Main and not units of time.
    for (unsigned i = 0; i < m_TableCnt; ++i) m_pShaderParamTable[i]->Update(1);
}

ShaderParamTask* New_ShaderParamControlerSet(VlTask* parentTask) { return new ShaderParamTask(parentTask); }
