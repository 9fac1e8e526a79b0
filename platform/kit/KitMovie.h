// Middleware kit stand-in, movie side: a player over our own tiny container
// (KitFormats.h) that yields generated YCbCr 4:2:0 frames at the movie's
// rate on the kit's clock. The work area the caller gives holds the frame
// pool; frames are planes with rows padded to whole macroblocks. Status,
// frames and settings are observable, errors injectable.
// The players step inside the calls that look at them (status, frames),
// as the kit's idle-time decoder would between the caller's calls.
#pragma once
#include <cstdint>

struct MwsfdInitPrm {
    float   vhz;            // vertical rate, Hz
    int32_t disp_cycle;
    int32_t disp_latency;
    int32_t dec_svr;        // MWSFD_DEC_SVR_IDLE: decode in the idle server
    int32_t rsv[4];
};
constexpr int32_t MWSFD_DEC_SVR_IDLE = 0;

struct MwsfdCrePrm {
    int32_t ftype;
    int32_t max_bps;
    int32_t max_width;
    int32_t max_height;
    int32_t nfrm_pool_wk;
    int32_t max_stm;
    void*   work;
    int32_t wksize;
    int32_t compo_mode;
    int32_t buffmt;
    int32_t outer_frmpool_num;
    int32_t outer_frmpool_size;
    void*   outer_frmpool_ptr;
    int32_t rsv[2];
};

struct MwsfdHdrInf {
    int32_t playable;
    int32_t ftype;
    int32_t width;
    int32_t height;
    int32_t fps;            // × 1000
    int32_t frmnum;
    int32_t fxtype;
    int32_t ave_bps;
    int32_t num_video_ch;
    int32_t num_audio_ch;
    int32_t a_sfreq;
    int32_t a_nch;
    int32_t max_picdata_size;
};

struct MwsfdFrmObj {
    uint8_t* bufadr;        // null when no frame was handed over
    int32_t  buffmt;
    int32_t  width;
    int32_t  height;
    int32_t  x_mb;
    int32_t  y_mb;
    int32_t  ptype;         // 1 I, 2 P, 3 B, 4 D
    int32_t  fps;           // × 1000
    int32_t  fno;           // over the whole movie
    int32_t  time;
    int32_t  tunit;
    int32_t  concat_cnt;    // files of a seamless list passed
    int32_t  fno_per_file;
    int32_t  time_per_file;
    int32_t  errcnt;
    int32_t  rcvcnt;
    void*    usrdatptr;
    int32_t  usrdatsize;
    int32_t  frmtype;       // 0 unknown, 1 progressive, 2 interlace
};

struct MwsfdYccPlane {
    uint8_t* y_ptr;
    uint8_t* cb_ptr;
    uint8_t* cr_ptr;
    int32_t  y_width;       // row lengths in samples
    int32_t  cb_width;
    int32_t  cr_width;
};

struct KitMovieObj;
typedef KitMovieObj* MWPLY;

// mwPlyGetStat values.
enum : int32_t {
    MWE_PLY_STAT_STOP    = 0,
    MWE_PLY_STAT_PREP    = 1,
    MWE_PLY_STAT_PLAYING = 2,
    MWE_PLY_STAT_PLAYEND = 3,
    MWE_PLY_STAT_ERROR   = 4,
};
// Buffer formats of the create record and the frames.
enum : int32_t { MWSFD_BUFFMT_DEFAULT = 0, MWSFD_BUFFMT_MB_YCC420 = 1, MWSFD_BUFFMT_MB_ARGB8888 = 2, MWSFD_BUFFMT_PLN_YCC420 = 3 };

constexpr int32_t KIT_MOVIE_MULTICHANNEL_WORK = 32768;
constexpr int32_t KIT_MOVIE_MAX_ENTRIES = 16;

typedef void* (*MwsfdMallocFn)(void* obj, uint32_t size);
typedef void (*MwsfdFreeFn)(void* obj, void* ptr);

void    mwPlyInitSfdFx(const MwsfdInitPrm* prm);
void    mwPlyFinishSfdFx();
void    mwPlySetTimerCh(int32_t ch);
int32_t mwPlyGetTimerCh();
// Parses the 20480-byte head of a movie.
int32_t mwPlyGetHdrInf(const void* buf, int32_t size, MwsfdHdrInf* hdr);   // 0, or -1 with playable 0

int32_t mwPlyCalcWorkCprmSfd(const MwsfdCrePrm* cprm);   // bytes; -1 for a bad record
MWPLY   mwPlyCreateSofdec(const MwsfdCrePrm* cprm);      // null when refused
void    mwPlyDestroy(MWPLY ply);
void    mwPlySetMallocFn(MwsfdMallocFn mallocFn, MwsfdFreeFn freeFn, void* obj);   // creates without work use it

void    mwPlyStartFname(MWPLY ply, const char* fname);
void    mwPlyStartFnameLp(MWPLY ply, const char* fname);
void    mwPlyStartAfs(MWPLY ply, int32_t partitionId, int32_t fileId);
void    mwPlyStartAfsLp(MWPLY ply, int32_t partitionId, int32_t fileId);
void    mwPlyStartMem(MWPLY ply, const void* data, int32_t size);
void    mwPlyEntryFname(MWPLY ply, const char* fname);
void    mwPlyEntryAfs(MWPLY ply, int32_t partitionId, int32_t fileId);
void    mwPlySetSeamlessLp(MWPLY ply, int32_t flag);
void    mwPlyStartSeamless(MWPLY ply);
void    mwPlyReleaseLp(MWPLY ply);
void    mwPlyReleaseSeamless(MWPLY ply);
void    mwPlyStop(MWPLY ply);
int32_t mwPlyGetStat(MWPLY ply);   // MWE_PLY_STAT_*; -1 for a null handle

void    mwPlyPause(MWPLY ply, int32_t flag);
int32_t mwPlyIsPause(MWPLY ply);
void    mwPlySetOutVol(MWPLY ply, int32_t vol);
int32_t mwPlyGetOutVol(MWPLY ply);
int32_t mwPlyGetOutPan(MWPLY ply, int32_t ch);
void    mwPlySetAudioCh(MWPLY ply, int32_t ch);
void    mwPlySetVideoCh(MWPLY ply, int32_t ch);
int32_t mwPlyGetNumAudioCh(MWPLY ply);
int32_t mwPlyGetNumVideoCh(MWPLY ply);
void    mwPlyFxSetLumiPrm(MWPLY ply, int32_t in, int32_t out, int32_t key);
void    mwPlyFxGetLumiPrm(MWPLY ply, int32_t* in, int32_t* out, int32_t* key);
void    mwPlyFxGetAlp3Prm(MWPLY ply, int32_t* zero, int32_t* half, int32_t* full);
int32_t mwPlyFxGetCompoMode(MWPLY ply);
int32_t mwPlyGetMultiChannelWorkSize();
void    mwPlyAttachMultiChannel(MWPLY ply, void* work, int32_t size);
void    mwPlyDetachMultiChannel(MWPLY ply);

// The frame due now, held until released; bufadr null when no new frame is due.
void    mwPlyGetCurFrm(MWPLY ply, MwsfdFrmObj* frm);
void    mwPlyRelCurFrm(MWPLY ply);
int32_t mwPlyIsNextFrmReady(MWPLY ply);
void    mwPlyCalcYccPlane(uint8_t* bufadr, int32_t width, int32_t height, MwsfdYccPlane* planes);
void    mwPlyFxSetOutBufPitchHeight(MWPLY ply, int32_t pitch, int32_t height);   // bytes per row, rows
void    mwPlyFxCnvFrmRgba8888(MWPLY ply, const MwsfdFrmObj* frm, uint8_t* buf);

int32_t mwPlyGetSyncMode(MWPLY ply);    // 0 none, 1 vertical sync, 2 audio
int32_t mwPlyGetFrmSync(MWPLY ply);     // 0 time
int32_t mwPlyGetNumDecPool(MWPLY ply);
int32_t mwPlyGetNumDropFrm(MWPLY ply);
int32_t mwPlyGetNumSkipDec(MWPLY ply);
int32_t mwPlyGetNumSkipDisp(MWPLY ply);
int32_t mwPlyGetTotalFrmNum(MWPLY ply);   // frames of the file playing

// ---- test hooks ---------------------------------------------------------------------------------
struct KitMovieInfo {
    bool     live;
    int32_t  stat;
    bool     loop;
    bool     seamless;
    int32_t  seamlessLp;
    int32_t  entries;
    char     source[KIT_MOVIE_MAX_ENTRIES][64];   // name, "afs:<pt>:<id>" or "mem"
    bool     paused;
    int32_t  volume;
    int32_t  audioCh, videoCh;
    int32_t  lumiIn, lumiOut, lumiKey;
    bool     multiAttached;
    int32_t  framesDelivered;
    int32_t  lastFno;
    bool     held;
    void*    work;
    int32_t  wksize;
    bool     viaCallbacks;
    int32_t  outPitch, outHeight;
    int32_t  starts;
};
struct KitMovieSystem {
    bool  initialized;
    int32_t initCount;
    MwsfdInitPrm prm;
    int32_t timerCh;
    int32_t live;   // players
};
KitMovieInfo   KitMovieGetInfo(MWPLY ply);
KitMovieSystem KitMovieGetSystem();
void KitMovieSetStat(MWPLY ply, int32_t stat);   // forces a status (error paths)
void KitMovieFailCreate(int32_t count);          // the next count creates return null
