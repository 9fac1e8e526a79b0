// The light tools of the debug window manager: the light editor, which edits
// the light manager's debug light records, slots and ambient colours live,
// and the lighting-file window, which loads, saves and overwrites the
// current stage's lighting files with the chosen parts. DebugLightTools_Register
// gives the manager their makers ("Light Editor", "Light File").
#pragma once
#include "VCustomWindow.h"

struct DEBUG_LIGHT_BUF;
struct LIGHT_SET;

constexpr int LIGHT_EDITOR_LIGHTS = 32;
constexpr int LIGHT_FILE_FLAGS = 30;

class VDebugWindowLight : public VCustomWindow {
public:
    explicit VDebugWindowLight(const WINDOWDEF& def);
    ~VDebugWindowLight() override { Destroy(); }
    void Create();
    void Destroy() {}
    void OnIdle() override;
    void OnDraw(unsigned int active) override;
    void OnEvent(VWindowComponent* sender, int p1, int p2, int p3) override;

    VWindowButton*   m_pEnable[LIGHT_EDITOR_LIGHTS] = {};
    VWindowButton*   m_pDisp[LIGHT_EDITOR_LIGHTS] = {};
    VWindowButton*   m_pLightTypePara[LIGHT_EDITOR_LIGHTS] = {};
    VWindowButton*   m_pLightTypePoint[LIGHT_EDITOR_LIGHTS] = {};
    VWindowButton*   m_pSwitch[3] = {};
    VWindowButton*   m_pLightType[2] = {};
    VWindowButton*   m_pSpinColor[3] = {};
    VWindowButton*   m_pSpinRot[2] = {};
    VWindowButton*   m_pSpinPos[3] = {};
    VWindowButton*   m_pSpinNear[2] = {};
    VWindowButton*   m_pSpinExCol[3] = {};
    VWindowButton*   m_pSpinGAmb[3] = {};
    VWindowButton*   m_pSetCampos = nullptr;
    DEBUG_LIGHT_BUF* m_pTgt;
    LIGHT_SET*       m_pTgtSet;
    PxSint32         m_iLightType = 1;   // 1 background, 2 characters
    PxSint32         m_iLightNo = 0;     // 0..31

private:
    // The angle spins edit the low 16 bits of the record's angles through
    // these; only an angle the user changed since the last load is written
    // back, so other writers' changes stand.
    void SyncAngles(bool load);
    PxUint16         m_rot[2] = {};
    PxUint16         m_rotLoaded[2] = {};
    DEBUG_LIGHT_BUF* m_rotOwner = nullptr;
};

extern unsigned int bExport[LIGHT_FILE_FLAGS];   // shared by every lighting-file window

class VDebugWindowLightFile : public VCustomWindow {
public:
    explicit VDebugWindowLightFile(const WINDOWDEF& def);
    ~VDebugWindowLightFile() override { Destroy(); }
    void Create();
    void Destroy() {}
    void OnIdle() override;
    void OnDraw(unsigned int active) override;
    void OnEvent(VWindowComponent* sender, int p1, int p2, int p3) override;

    VWindowButton* m_pEnableSwitch[LIGHT_FILE_FLAGS] = {};
    PxSint32       m_Scene = 0;   // 0..99
    PxSint32       m_Lerp = 0;    // 0..3600 frames
    PxSint32       m_OlvId = 0;   // 0..999
    PxSint32       m_Route = 0;   // 0..999
    PxSint32       m_Frame = 0;   // 0..9999
};

// The stage of the file operations: location set id / 100 - 1, from the
// current route position; -1 when none is known.
PxSint32 DebugLightFileStage();

void DebugLightTools_Register();   // the makers into the debug window manager
