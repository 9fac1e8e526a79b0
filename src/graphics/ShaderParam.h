// Interpolated shader parameters: screen and lighting settings (colour
// correction, bloom, self-shadow, blob shadow, fade, additional fog, back
// blur, depth of field, sky scattering) reached over frames. Each kind holds
// its current values and targets; before every step it re-reads its values
// from the manager it controls (Consist), after the step it writes them back
// (Apply). One task steps all 17 kinds once a frame, in registration order.
#pragma once
#include "LightingPeers.h"
#include "ZtTypes.h"
#include "task/VlTask.h"

class ShaderParam {
public:
    ShaderParam(unsigned FloatParamArrayNum, unsigned IntParamArrayNum);   // zero-filled, idle
    virtual ~ShaderParam();
    ShaderParam(const ShaderParam&) = delete;
    ShaderParam& operator=(const ShaderParam&) = delete;

    virtual void Consist() {}   // current values from the controlled manager
    virtual void Apply() {}     // current values to it

    // Starts a change: LerpFrame 0 sets the values and applies at once. The
    // arrays hold the kind's counts (not read when a count is 0).
    void SetParam(const float* FloatParamArray, const int* IntParamArray, unsigned LerpFrame);
    void SetFloat(unsigned id, float val);   // at once, no Apply; id below the count
    void SetInt(unsigned id, int val);
    float GetFloat(unsigned id) const;
    int   GetInt(unsigned id) const;
    void  Update(unsigned n);   // Consist, then up to n steps
    unsigned GetRemainLerpFrame() const { return m_RemainLerpFrame; }
    unsigned GetFloatNum() const { return m_FloatParamArrayNum; }
    unsigned GetIntNum() const { return m_IntParamArrayNum; }

protected:
    unsigned m_FloatParamArrayNum;
    float*   m_FloatParamArray;
    float*   m_FloatParamArrayTarget;
    unsigned m_IntParamArrayNum;
    int*     m_IntParamArray;
    int*     m_IntParamArrayTarget;
    unsigned m_RemainLerpFrame;   // 0 = idle
};

class ShaderParamBright : public ShaderParam {
public:
    ShaderParamBright() : ShaderParam(1, 0) {}
    void Consist() override;
    void Apply() override;
    void Set(float bright, unsigned LerpFrame) { SetParam(&bright, nullptr, LerpFrame); }
    float Get() const { return GetFloat(0); }
};
class ShaderParamContrast : public ShaderParam {
public:
    ShaderParamContrast() : ShaderParam(1, 0) {}
    void Consist() override;
    void Apply() override;
    void Set(float contrast, unsigned LerpFrame) { SetParam(&contrast, nullptr, LerpFrame); }
    float Get() const { return GetFloat(0); }
};
class ShaderParamSaturation : public ShaderParam {
public:
    ShaderParamSaturation() : ShaderParam(1, 0) {}
    void Consist() override;
    void Apply() override;
    void Set(float saturation, unsigned LerpFrame) { SetParam(&saturation, nullptr, LerpFrame); }
    float Get() const { return GetFloat(0); }
};
class ShaderParamColorFilter : public ShaderParam {
public:
    ShaderParamColorFilter() : ShaderParam(3, 0) {}
    void Consist() override;
    void Apply() override;
    void Set(float r, float g, float b, unsigned LerpFrame);
    void Get(float* r, float* g, float* b) const;
};
// The four self-shadow switches; read by the drawing, never interpolated.
class ShaderParamSwitchSelfShadow : public ShaderParam {
public:
    ShaderParamSwitchSelfShadow();
    ~ShaderParamSwitchSelfShadow() override;
    void Set(int bCastChara, int bCastBG, int bReceiveChara, int bReceiveBG);
    void Get(int* bCastChara, int* bCastBG, int* bReceiveChara, int* bReceiveBG) const;
    int IsCastChara() const { return GetInt(0); }
    int IsCastBg() const { return GetInt(1); }
    int IsReceiveChara() const { return GetInt(2); }
    int IsReceiveBg() const { return GetInt(3); }
};
class ShaderParamSelfShadowColor : public ShaderParam {
public:
    ShaderParamSelfShadowColor() : ShaderParam(3, 0) {}
    void Consist() override;
    void Apply() override;
    void Set(float r, float g, float b, unsigned LerpFrame);
    void Get(float* r, float* g, float* b) const;
};
class ShaderParamBloom : public ShaderParam {
public:
    ShaderParamBloom() : ShaderParam(3, 0) {}
    void Consist() override;
    void Apply() override;
    void Set(float threshold, float width, float power, unsigned LerpFrame);
    void Get(float* threshold, float* width, float* power) const;
};
// Blob-shadow density and direction; read by the blob shadows.
class ShaderParamCircleShadow : public ShaderParam {
public:
    ShaderParamCircleShadow();
    ~ShaderParamCircleShadow() override;
    void Set(float density, float DirX, float DirY, float DirZ, unsigned LerpFrame);
    float IsDensity() const { return GetFloat(0); }   // the blob shadows skip drawing below 0.01
};
// Registered and stepped, but nothing gives these three targets.
class ShaderParamAmbient : public ShaderParam {
public:
    ShaderParamAmbient() : ShaderParam(3, 1) {}
    void Consist() override;
    void Apply() override;
};
class ShaderParamParallelLight : public ShaderParam {
public:
    ShaderParamParallelLight() : ShaderParam(3, 5) {}
    void Apply() override;
};
class ShaderParamPointLight : public ShaderParam {
public:
    ShaderParamPointLight() : ShaderParam(8, 2) {}
    void Consist() override;
    void Apply() override;
};
// Screen fade: only alpha fades; the game flow draws it from Get.
class ShaderParamFade : public ShaderParam {
public:
    ShaderParamFade() : ShaderParam(4, 2) {}
    void Set(const DvColorReal* pCol, int bErase, int SortGroup, unsigned LerpFrame);
    // Erase reads 1 only once the fade has finished and the flag was set.
    void Get(DvColorReal* pCol, int* bErase, int* SortGroup) const;
};
class ShaderParamLightScatteringTime : public ShaderParam {
public:
    ShaderParamLightScatteringTime() : ShaderParam(0, 1) {}
    void Consist() override;
    void Apply() override;
    void Set(int Month, int Day, int Hour, int Minute, unsigned LerpFrame);
    void Get(int* Month, int* Day, int* Hour, int* Minute) const;
    // Minutes since 1 January 00:00 of a common year; month and day below 1 count as 1.
    static int  Mdhm2Minute(int Month, int Day, int Hour, int Minute);
    static void Minute2Mdhm(int* Month, int* Day, int* Hour, int* Minute, int SrcMinute);
};
class ShaderParamLightScatteringParam : public ShaderParam {
public:
    ShaderParamLightScatteringParam() : ShaderParam(14, 0) {}
    void Consist() override;
    void Apply() override;
    void Set(const float* values14, unsigned LerpFrame) { SetParam(values14, nullptr, LerpFrame); }
    void Get(float* values14) const;
};
class ShaderParamBackBlur : public ShaderParam {
public:
    ShaderParamBackBlur() : ShaderParam(4, 0) {}
    void Consist() override;
    void Apply() override;
    void Set(const LightingPeer::BBlurParam& p, unsigned LerpFrame);
};
class ShaderParamAddFog : public ShaderParam {
public:
    ShaderParamAddFog() : ShaderParam(9, 1) {}
    void Consist() override;
    void Apply() override;
    void Set(const LightingPeer::AddFogParam* p, unsigned LerpFrame);
};
class ShaderParamDOF : public ShaderParam {
public:
    ShaderParamDOF() : ShaderParam(5, 0), m_param{} {}
    void Consist() override;
    void Apply() override;
    void Set(const LightingPeer::DoFParam& p, unsigned LerpFrame);

private:
    LightingPeer::DoFParam m_param;   // last applied
};

class ShaderParamTask : public VlTask {
public:
    static constexpr unsigned MAX_PARAMTABLE = 17;
    explicit ShaderParamTask(VlTask* parentTask);   // the 17 kinds, globals set
    ~ShaderParamTask() override;                    // deletes them; globals cleared
    void Main() override;                           // Update(1) on each, in order

private:
    void Regist(ShaderParam* p);
    unsigned     m_TableCnt;
    ShaderParam* m_pShaderParamTable[MAX_PARAMTABLE];
};

ShaderParamTask* New_ShaderParamControlerSet(VlTask* parentTask);

extern ShaderParamBright*               g_pShaderParamBright;
extern ShaderParamContrast*             g_pShaderParamContrast;
extern ShaderParamSaturation*           g_pShaderParamSaturation;
extern ShaderParamColorFilter*          g_pShaderParamColorFilter;
extern ShaderParamSwitchSelfShadow*     g_pShaderParamSwitchSelfShadow;
extern ShaderParamSelfShadowColor*      g_pShaderParamSelfShadowColor;
extern ShaderParamBloom*                g_pShaderParamBloom;
extern ShaderParamCircleShadow*         g_pShaderParamCircleShadow;
extern ShaderParamAmbient*              g_pShaderParamAmbient;
extern ShaderParamParallelLight*        g_pShaderParamParallelLight;
extern ShaderParamPointLight*           g_pShaderParamPointLight;
extern ShaderParamFade*                 g_pShaderParamFade;
extern ShaderParamLightScatteringTime*  g_pShaderParamLightScatteringTime;
extern ShaderParamLightScatteringParam* g_pShaderParamLightScatteringParam;
extern ShaderParamBackBlur*             g_pShaderParamBackBlur;
extern ShaderParamAddFog*               g_pShaderParamAddFog;
extern ShaderParamDOF*                  g_pShaderParamDOF;
extern ShaderParamTask*                 g_pShaderParamTask;

// ---- [debug menu seam] ----------------------------------------------------------
// The debug menu registers its item functions when it starts; until then the
// blob-shadow and self-shadow items are registered nowhere (debug configuration).
struct ShaderParamDebugMenu {
    void (*addAdjustF)(const char* path, const char* item, float* value, float step, float lower, float upper,
                       const char* format);
    void (*addToggle)(const char* path, const char* item, int* flag);
    void (*remove)(const char* path, const char* item);
};
void ShaderParam_SetDebugMenu(const ShaderParamDebugMenu* menu);   // null: register nothing
