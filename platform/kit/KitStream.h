// Middleware kit stand-in, stream-player side: the library-wide set-up and
// shutdown of the stream players and of the sound output. The players
// themselves are silent and run on the clock; they join this file's module.
#pragma once
#include <cstdint>

void ADXT_Init();
void ADXT_Finish();
void AIXP_Init();
void AIXP_Finish();
void ADXT_SetNumRetry(int32_t count);   // -1: retry reads without limit
void ADXLINUX_SetupSound(void* param);
void ADXLINUX_ShutdownSound();

// Stream-side state for tests.
struct KitStreamState {
    bool    adxtUp;
    bool    aixpUp;
    bool    soundUp;
    int32_t numRetry;
};
KitStreamState KitStreamGetState();

// ---- stream players ------------------------------------------------------------
// ADXT plays one stream (or a seamless list of streams); AIXP plays a
// multi-track stream. Both read only the header of our stream files (see
// KitFormats.h) and run on the kit's clock: a start reads the header on the
// next ADXM_ExecMain, the step after starts playing, and each step moves the
// play position by the time that passed. Work areas are checked for size but
// left untouched; the player records are the kit's own.
struct KitAdxtObj;
struct KitAixpObj;
typedef KitAdxtObj* ADXT;
typedef KitAixpObj* AIXP;

// ADXT_GetStat values.
enum : int32_t {
    ADXT_STAT_STOP     = 0,
    ADXT_STAT_DECINFO  = 1,   // reading the header
    ADXT_STAT_PREP     = 2,   // header known: sample count valid from here on
    ADXT_STAT_PLAYING  = 3,
    ADXT_STAT_DECEND   = 4,
    ADXT_STAT_PLAYEND  = 5,
    ADXT_STAT_ERROR    = 6,
};
// AIXP_GetStat values.
enum : int32_t {
    AIXP_STAT_STOP    = 0,
    AIXP_STAT_PREP    = 1,
    AIXP_STAT_PLAYING = 2,
    AIXP_STAT_PLAYEND = 3,
    AIXP_STAT_ERROR   = 4,
};
// ADXT_GetErrCode values the kit sets itself (tests may inject any other).
enum : int32_t {
    ADXT_ERR_OK        = 0,
    ADXT_ERR_READ      = -1,   // the stream could not be read
    ADXT_ERR_BAD_DATA  = -2,   // not a stream of ours
};

constexpr int32_t KIT_STREAM_WORK_PER_CH = 16576;   // least work per channel a player accepts
constexpr int32_t KIT_MAX_SEAMLESS = 16;            // entries of a seamless list

ADXT    ADXT_Create(int32_t maxnch, void* work, int32_t worksize);   // null when refused
ADXT    ADXT_Create3D(void* work, int32_t worksize);
void    ADXT_Destroy(ADXT adxt);
void    ADXT_SetReloadSct(ADXT adxt, int32_t sectors);
void    ADXT_StartFname(ADXT adxt, const char* fname);
void    ADXT_StartFnameLp(ADXT adxt, const char* fname);     // loops at the stream's loop points
void    ADXT_StartAfs(ADXT adxt, int32_t partitionId, int32_t fileId);
void    ADXT_StartAfsLp(ADXT adxt, int32_t partitionId, int32_t fileId);
void    ADXT_StartMem(ADXT adxt, const void* data);           // a stream header in memory
void    ADXT_StartMemIdx(ADXT adxt, const void* index, int32_t no);
void    ADXT_Stop(ADXT adxt);
int32_t ADXT_GetStat(ADXT adxt);
int32_t ADXT_GetErrCode(ADXT adxt);
void    ADXT_SetOutVol(ADXT adxt, int32_t vol);              // 0.1 dB
int32_t ADXT_GetOutVol(ADXT adxt);
void    ADXT_SetOutPan(ADXT adxt, int32_t ch, int32_t pan);
int32_t ADXT_GetOutPan(ADXT adxt, int32_t ch);
void    ADXT_Pause(ADXT adxt, int32_t sw);
void    ADXT_SetLpFlg(ADXT adxt, int32_t flg);               // 0: a loop start plays through
int32_t ADXT_GetLpCnt(ADXT adxt);
void    ADXT_GetTime(ADXT adxt, int32_t* ncount, int32_t* tscale);   // samples played, sample rate
int32_t ADXT_GetNumSmpl(ADXT adxt);
void    ADXT_SetSeamlessLp(ADXT adxt, int32_t flg);
void    ADXT_StartSeamless(ADXT adxt);
void    ADXT_ReleaseSeamless(ADXT adxt);                     // the list ends after its last entry
void    ADXT_EntryFname(ADXT adxt, const char* fname);
void    ADXT_EntryAfs(ADXT adxt, int32_t partitionId, int32_t fileId);
void    ADXT_ResetEntry(ADXT adxt);
void    ADXT_AttachAhx(ADXT adxt, void* work, int32_t worksize);
void    ADXT_DetachAhx(ADXT adxt);

AIXP    AIXP_Create(int32_t maxnch, int32_t maxntr, void* work, int32_t worksize);
AIXP    AIXP_Create3D(int32_t maxntr, void* work, int32_t worksize);
void    AIXP_Destroy(AIXP aixp);
void    AIXP_StartFname(AIXP aixp, const char* fname, void* atr);
void    AIXP_StartAfs(AIXP aixp, int32_t partitionId, int32_t fileId);
void    AIXP_SetLpInfo(AIXP aixp, int32_t start, int32_t length);   // samples; length 0 = to the end
void    AIXP_SetLpSw(AIXP aixp, int32_t sw);
void    AIXP_Stop(AIXP aixp);
int32_t AIXP_GetStat(AIXP aixp);
void    AIXP_SetOutVol(AIXP aixp, int32_t vol);
int32_t AIXP_GetOutVol(AIXP aixp);
void    AIXP_SetTrackVol(AIXP aixp, int32_t track, int32_t vol);
int32_t AIXP_GetTrackVol(AIXP aixp, int32_t track);
void    AIXP_Pause(AIXP aixp, int32_t sw);

// ---- test hooks -----------------------------------------------------------

struct KitStreamPlayerInfo {
    bool        live;
    bool        is3D;
    int32_t     channels;       // at creation
    int32_t     tracks;         // AIX players
    void*       work;
    int32_t     workSize;
    int32_t     reloadSct;
    int32_t     stat;           // the kit's own status numbers
    int32_t     volume;
    int32_t     pan[2];
    int32_t     trackVol[8];
    bool        paused;
    bool        loopPlay;       // this play loops
    int32_t     lpFlg;
    int32_t     loopCount;
    int64_t     position;       // samples into the stream
    int32_t     seamlessCount;
    int32_t     seamlessPlaying;   // index of the entry playing
    int32_t     seamlessLp;
    bool        ahxAttached;
    int32_t     starts;         // plays started since creation
    char        source[256];    // name, "afs:<pt>:<id>" or "mem"
};
KitStreamPlayerInfo KitAdxtGetInfo(ADXT adxt);
KitStreamPlayerInfo KitAixpGetInfo(AIXP aixp);
int32_t KitAdxtLiveCount();
void    KitAdxtSetErrCode(ADXT adxt, int32_t code);   // reported until the next start
