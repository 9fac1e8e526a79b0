// The movie manager: two movie slots, each holding one movie of the movie
// library. A movie is looked for in a directory chosen by the board's region
// and the screen's aspect, starts held paused, runs once the caller asks to
// play, stays paused while the game is paused, and tells when it has ended.
// It is a task made by the attract loop and the game's start-up; the last one
// made is the global instance behind the SofdecMgr_ facade, whose calls do
// nothing while there is none.
#pragma once
#include "DvPrimitiveShader.h"
#include "sofdec/VlSfdRender.h"
#include "sofdec/VlSfdWork.h"
#include "task/VlTask.h"

enum eSfdPlayMode : PxSint32 {
    SFDPLAY_STOP    = 0,   // empty slot
    SFDPLAY_STANDBY = 1,   // loaded, its header being analysed
    SFDPLAY_READY   = 2,   // started and held paused
    SFDPLAY_PLAY    = 3,
};

enum eSfdType : PxSint32 {
    SFDTYPE_FULL      = 0,   // the whole screen
    SFDTYPE_4_3       = 1,   // a 4:3 movie filling the width, overhanging by m_ydif
    SFDTYPE_HOLDMODE  = 2,   // a 720×416 movie filling the width, centred (any other value too)
    SFDTYPE_HOLDMODE2 = 3,   // a 1360×768 movie filling the width, centred
    SFDTYPE_MAX       = 4,
};

class DvEnv;

// What the manager needs of the render passes and the shader manager, which
// lie above it: the render environment of an id, and a GL program built from
// the named shader sources (0 when it cannot be). The application registers
// them at start-up; without them nothing is drawn.
struct SofdecMgrHooks {
    DvEnv* (*GetEnv)(int id);
    PxUint32 (*BuildShader)(const char* name);
};
void SofdecMgr_SetHooks(const SofdecMgrHooks* hooks);   // null: none

constexpr PxSint32 SFD_SLOT_NUM = 2;
constexpr int      SFD_ENV_ID = 32;
constexpr PxSint32 SFD_NAME_TBL_NUM = 11;
constexpr PxUint32 SFD_WORK_SIZE = 0x1400000;   // each slot's decoder work, 20 MiB
extern const char SfdNameTbl[SFD_NAME_TBL_NUM][64];

struct SMovieData {
    VlSfdSimple* m_SfdData;        // owned until handed back with Destroy; null when empty
    eSfdPlayMode m_PlayMode;
    PxBool       m_PlayRequest;
    PxBool       m_PauseRequest;
    PxBool       m_LoopFlag;
    PxSint32     m_SubTitleCnt;    // cleared when playing starts and when the file changes
    PxUint32     m_RegistFileNum;  // files queued in the movie
    PxUint32     m_PlayCue;        // file playing at the last update
    PxFloat32    m_PlayTime;       // video frames played of the current file
    VlSfdTextureVertex m_Vtx[4];   // the display quad: top-left, top-right, bottom-left, bottom-right
};

class CSofdecMgr : public VlTask {
public:
    explicit CSofdecMgr(VlTask* parent);
    ~CSofdecMgr() override;   // hands both slots' movies back to the movie server
    void Main() override;
    void Draw() override;

    void   Load(PxSint32 slot, const char* name, PxBool loop, PxSint32 type);
    void   LoadNext(PxSint32 slot, const char* name);
    void   Play(PxSint32 slot);
    void   Pause(PxSint32 slot, PxBool flag);
    void   Release(PxSint32 slot);
    PxBool IsPlay(PxSint32 slot) const;
    PxFloat32 GetFrame(PxSint32 slot) const;
    MWPLY  GetHandle(PxSint32 slot) const;

    const SMovieData& Slot(PxSint32 slot) const { return m_MovieData[slot]; }   // slot 0 or 1
    const char* LocationSuffix() const { return m_dirLocationSuffix; }
    const char* RatioSuffix() const { return m_dirRatioSuffix; }
    PxFloat32 GetYDif() const { return m_ydif; }
    const DvPrimitiveShader& GetCompose() const { return YUVCompose; }
    // The directory and file a movie name stands for; false when the name
    // would leave the data tree.
    PxBool MakePath(const char* name, char* dir, size_t dirSize, const char** file) const;

private:
    void UpdateSlot(SMovieData& m);
    void SetQuad(SMovieData& m, PxSint32 type) const;
    void ClearSlot(SMovieData& m);
    void DrawSlot(const SMovieData& m, DvEnv* env) const;

    SMovieData m_MovieData[SFD_SLOT_NUM];
#if PX_DEBUG
    PxBool m_bNoDraw = 0;     // "Debug|Sofdec NoDraw": nothing drawn
    PxBool m_bDispInfo = 0;   // "Debug|Sofdec DispInfo"
#endif
    char       m_dirLocationSuffix[4];   // "us" on USA and EXP boards
    char       m_dirRatioSuffix[8];      // "_vga" on 4:3 screens
    DvPrimitiveShader YUVCompose;        // the compose program's binding
    PxFloat32  m_ydif;                   // vertical overhang of a 4:3 movie
};

extern CSofdecMgr* pSofdecMgr;

void      new_SofdecMgr(VlTask* parent);
void      SofdecMgr_Load(PxSint32 slot, const char* name, PxBool loop, PxSint32 type);
void      SofdecMgr_Load(PxSint32 slot, PxSint32 index, PxBool loop, PxSint32 type);   // SfdNameTbl[index]
void      SofdecMgr_LoadNext(PxSint32 slot, const char* name);
void      SofdecMgr_LoadNext(PxSint32 slot, PxSint32 index);
void      SofdecMgr_Play(PxSint32 slot);
void      SofdecMgr_Pause(PxSint32 slot, PxBool flag);
void      SofdecMgr_Release(PxSint32 slot);
PxBool    SofdecMgr_IsPlay(PxSint32 slot);
PxFloat32 SofdecMgr_GetFrame(PxSint32 slot);   // -1 unless IsPlay
MWPLY     SofdecMgr_GetHandle(PxSint32 slot);  // null unless IsPlay
PxSint32  SofdecMgr_FindIndexByName(const char* name);
void      SofdecMgr_LoadShader();     // the compose program, unless made
void      SofdecMgr_DeleteShader();   // at exit
