// The sound manager: the one place through which the game plays music,
// voices and sound effects. A request names a row of the sound table; the
// row's category hands out a free port (a streamed ADX port or a
// sound-effect unit) and the play gets a handle that later stops, fades or
// changes the volume of exactly that play. The manager follows the ports'
// states in its server turn, applies the category volumes, and loads and
// frees the sound-effect packs. One global instance behind the SoundMgr_
// facade, created at start-up (not in a test-mode run).
#pragma once
#include "PxTypes.h"
#include "sound/SoundTable.h"

#include <cstdio>

struct PxChunk;

// A handle of one play; -1 is the invalid handle.
union sndHandle {
    struct {
        PxUint32 player : 2;     // 0 ADX stream port, 1 sound-effect unit
        PxUint32 category : 4;   // 0..5
        PxUint32 port : 6;       // port index inside the category
        PxUint32 magic : 16;     // serial number of the play
        PxUint32 : 4;            // zero
    };
    PxSint32 value;

    sndHandle() : value(-1) {}
    sndHandle(PxSint32 v) : value(v) {}
    sndHandle(PxUint32 pl, PxUint32 cat, PxUint32 pt, PxUint32 mg)
        : value(PxSint32((pl & 0x3u) | (cat & 0xFu) << 2 | (pt & 0x3Fu) << 6 | (mg & 0xFFFFu) << 12))
    {
    }
    bool is_valid() const { return value != -1; }
    void invalidate() { value = -1; }
};
static_assert(sizeof(sndHandle) == 4);

enum : PxSint32 { SND_PLAYER_ADX = 0, SND_PLAYER_SE = 1 };
constexpr PxUint32 CATEGORY_COUNT = 6;
constexpr PxUint32 AU_BANK_NUM_MAX = 3;    // sound-effect pack slots
constexpr PxSint32 SND_ADX_PORT_NUM = 10;  // ADX ports 8 and 9 belong to no category

// Port states. ADX ports hold the sound library's ADX status (0 is stored
// as 5); sound-effect units hold the library's unit state.
enum : PxSint32 {
    SND_ADX_STAT_HANDED = 1,   // handed out by a play
    SND_ADX_STAT_END    = 5,   // free
    SND_ADX_STAT_ERROR  = 6,   // free
    SND_SE_STAT_IDLE    = 0,   // free
    SND_SE_STAT_STOP    = 1,   // free
    SND_SE_STAT_PLAY    = 2,   // handed out, or playing
};

class CSoundMgr {
public:
    struct VOLUME {
        PxFloat32 req;   // the requested category volume, 1.0 at set-up
        PxFloat32 cur;   // the one applied
    };
    struct PORT {
        PxSint32  no;         // the sound library's ADX port or unit number
        PxSint32  priority;   // the lowest int at set-up, 0 once handed out
        PxSint32  stat;
        PxUint16  magic;      // magic of the last play on the port
        PxFloat32 volume;     // the port's own volume
        struct {
            PxUint32 package;   // package of the last sound effect played on the unit
        } au;
    };
    struct CATEGORY {
        PxSint32 playerType;   // SND_PLAYER_ADX or SND_PLAYER_SE
        PxUint32 portNum;
        PORT*    ports;        // owned
        VOLUME   volume;
    };

    CSoundMgr();    // opens the request log (debug configuration)
    ~CSoundMgr();   // frees the packs, closes the log
    CSoundMgr(const CSoundMgr&) = delete;
    CSoundMgr& operator=(const CSoundMgr&) = delete;

    void Init();     // ADX ports 0-9, the categories; the server turn runs from then on
    void Finish();   // categories deleted, ADX ports destroyed, packs freed
    void ExecServer();

    // port < 0: the first free port of the row's category; otherwise that
    // port index, used as it is. The invalid handle when refused.
    sndHandle Play(PxSint32 reqID, PxFloat32 vol, PxSint32 pan, PxSint32 port);
    void Stop(sndHandle handle);
    void SetVolume(sndHandle handle, PxFloat32 vol);
    void AutoFadeStart(sndHandle handle, PxSint32 frames, PxFloat32 vol, PxBool stop);
    void StopCategory(PxSint32 categoryNo);
    void SetVolumeCategory(PxSint32 categoryNo, PxFloat32 vol);
    void AutoFadeStartCategory(PxSint32 categoryNo, PxSint32 frames, PxFloat32 vol, PxBool stop);
    void SetNotApplyMasterVolume(PxBool flag) { m_notApplyMV = flag; }

    // 1 when the pack was loaded; 0 (logged) when its name, file or data is refused.
    PxBool SeEntryPack(const char* drive, const char* file, PxSint32 bankNo);
    PxBool SeIsEntryPack(PxSint32 bankNo) const;
    void   SeFreePack(PxSint32 bankNo);
    void   SeFreePackAll();
    void   AcxEntryPack(const char* path);   // from the drive "se+"; none kept on failure (logged)
    void   AcxFreePack();

    PORT* GetCategoryPort(PxSint32 categoryNo, PxSint32 portNo);
    const CATEGORY* GetCategory(PxSint32 categoryNo) const;   // null out of range or before Init
    PxBool IsInitialized() const { return m_initialized; }
    VOLUME* CategoryVolume(PxSint32 categoryNo);               // the debug menu's adjusters

private:
    PORT* HandlePort(sndHandle handle, const char* what);
    void  ApplyVolume(PxSint32 categoryNo, PORT& port, PxFloat32 vol);
    void  FadePort(PxSint32 categoryNo, PORT& port, PxSint32 frames, PxFloat32 vol, PxBool stop);
    void  StopPort(PxSint32 categoryNo, PORT& port);
    void  Log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void  LogHandle(const char* tag, sndHandle handle);

    PxUint16  m_magic;
    char*     m_acxData;
    PxChunk*  m_cbcData[AU_BANK_NUM_MAX];
    PxUint32  m_auSeHandle[AU_BANK_NUM_MAX];
    CATEGORY  m_sndCat[CATEGORY_COUNT];
    PxBool    m_notApplyMV;
    [[maybe_unused]] PxSint32 m_preMode;
    FILE*     m_fplog;
    PxBool    m_initialized;
};

extern CSoundMgr* pSoundMgr;

// A volume (1.0 = full) as an ADX level in 0.1 dB: -960 below 2^-23, else
// 200 × log10(v) truncated toward zero.
PxSint32 SoundMgr_VolumeToLevel(PxFloat32 vol);

// The chunk of a sound-effect pack image of `size` bytes when its header and
// data lie inside them; null otherwise.
PxChunk* SoundMgr_PackChunk(void* data, PxUint32 size);

// ---- facade: every operation but the server turn and the name lookup needs the instance ----
void      SoundMgr_Init();
void      SoundMgr_Finish();
void      SoundMgr_ExecServer();   // nothing without the instance (a test-mode run)
sndHandle SoundMgr_Play(PxSint32 reqID);
sndHandle SoundMgr_Play(PxSint32 reqID, PxSint32 pan);
sndHandle SoundMgr_Play(PxSint32 reqID, PxFloat32 vol);
sndHandle SoundMgr_Play(PxSint32 reqID, PxFloat32 vol, PxSint32 pan);
sndHandle SoundMgr_PlayPort(PxSint32 reqID, PxSint32 port);
void      SoundMgr_Stop(sndHandle handle);
void      SoundMgr_StopCategory(PxSint32 category);
void      SoundMgr_StopAll();
void      SoundMgr_SetVolume(sndHandle handle, PxFloat32 vol);
void      SoundMgr_SetVolumeCategory(PxSint32 category, PxFloat32 vol);
void      SoundMgr_AutoFadeStart(sndHandle handle, PxSint32 frames, PxFloat32 vol, PxBool stop);
void      SoundMgr_AutoFadeStartCategory(PxSint32 category, PxSint32 frames, PxFloat32 vol, PxBool stop);
void      SoundMgr_SetNotApplyMasterVolume(PxBool flag);
PxSint32  SoundMgr_SeEntryPack(const char* drive, const char* file, PxSint32 bank);   // 1 loaded, 0 refused
PxBool    SoundMgr_SeIsEntryPack(PxSint32 bank);
void      SoundMgr_SeFreePack(PxSint32 bank);
void      SoundMgr_SeFreePackAll();
PxSint32  SoundMgr_AcxEntryPack(const char* path);   // 0
PxSint32  SoundMgr_AcxFreePack();                    // 0
PxSint32  SoundMgr_StringToID(const char* name);     // -1 for no text or no match
void      SoundMgr_ClearOnGame();
void      SoundMgr_DispDebug();
