// Middleware kit stand-in, cue-sheet side: the work heap, the audio system,
// silent cue players over our own cue sheets (KitFormats.h) and the effect
// patches. Players run on the kit's clock in criAu_ExecuteMain: a started
// cue prepares, plays on the next step and ends when its duration has passed
// (looping cues play until stopped). Errors and warnings are reported through
// the callbacks; tests inject both.
#pragma once
#include <cstdint>

struct KitCriHeap;
struct KitCriAuPly;
struct KitCriAuCueSheet;
typedef KitCriHeap*       CriHeap;
typedef KitCriAuPly*      CriAuPly;
typedef KitCriAuCueSheet* CriAuCueSheet;

// ---- work heap: blocks carved from the caller's buffer ------------------------------
void    criHeap_Initialize();
void    criHeap_Finalize();
CriHeap criHeap_Create(void* buffer, int32_t size);   // null when the buffer is too small
void    criHeap_Destroy(CriHeap heap);
void*   criHeap_AllocFix(CriHeap heap, int32_t size, const char* name, int32_t align);
void    criHeap_Free(CriHeap heap, void* mem);
int32_t criHeap_DebugGetTotalAllocSize(CriHeap heap);   // payload bytes in use

// ---- audio system ---------------------------------------------------------------------
struct CriAuInitPrm_HARWICK {
    CriHeap heap;
    int32_t resetflag;
    int32_t voicenum;
    int32_t voicebuffersize;
    int32_t databuffersize;
    int32_t tmppcmbuffersize;
};
typedef void (*CriAuErrCbFunc)(int32_t code);
typedef void (*CriAuWarningCbFunc)(int32_t code);
typedef void (*CriAuVoiceCancelCbFunc)(CriAuPly player);

int32_t criAu_SetupInitializeParameter_HARWICK(const CriAuInitPrm_HARWICK* prm);   // 0 or an error code
int32_t criAu_Initialize();                                                      // 0 or an error code
void    criAu_Finalize();
void    criAu_SetProcessTimeMode_HARWICK(int32_t mode);
void    criAu_ExecuteMain();
void    criAu_SetupErrCallback(CriAuErrCbFunc func);
void    criAu_SetupWarningCallback(CriAuWarningCbFunc func);
void    criAu_SetupVoiceCancelCallback(CriAuVoiceCancelCbFunc func);

// Error and warning codes the kit reports itself.
enum : int32_t {
    CRIAU_ERR_NOT_INIT         = -2,
    CRIAU_ERR_INVALID_CUESHEET = -109,
    CRIAU_ERR_INVALID_HANDLE   = -201,
    CRIAU_ERR_INVALID_VALUE    = -202,
    CRIAU_WARN_NO_WAVEDATA     = -800,
};

// ---- players and cue sheets -------------------------------------------------------------
// criAuPly_GetStatus values.
enum : int32_t {
    CRIAUPLY_STATUS_STOP    = 0,
    CRIAUPLY_STATUS_PREP    = 1,
    CRIAUPLY_STATUS_PLAYING = 2,
    CRIAUPLY_STATUS_PLAYEND = 3,
    CRIAUPLY_STATUS_ERROR   = 4,
};
constexpr int32_t KIT_AU_MAX_PARTS = 8;   // interactive-cue parts the player keeps

CriAuPly criAuPly_Create(CriHeap heap);   // the record comes from the heap; null when it is full
void     criAuPly_Destroy(CriAuPly player);
void     criAuPly_SetEffectPatch_HARWICK(CriAuPly player, int32_t patch);
void     criAuPly_PlayCue(CriAuPly player, CriAuCueSheet sheet, uint32_t cueId);
void     criAuPly_Stop(CriAuPly player);
int32_t  criAuPly_GetStatus(CriAuPly player);
void     criAuPly_SetVolume(CriAuPly player, float volume);
void     criAuPly_SetPitch(CriAuPly player, float pitch);
void     criAuPly_SetPan3dAngleOffset(CriAuPly player, float angle);
void     criAuPly_SetWet0SendOffset(CriAuPly player, float level);
void     criAuPly_SetVolumeIcsPart(CriAuPly player, int32_t part, float volume);
void     criAuPly_SetPitchIcsPart(CriAuPly player, int32_t part, float pitch);
void     criAuPly_SetPan3dAngleOffsetIcsPart(CriAuPly player, int32_t part, float angle);
void     criAuPly_SetWet0SendOffsetIcsPart(CriAuPly player, int32_t part, float level);
void     criAuPly_SetControlIcs(CriAuPly player, uint32_t control);
void     criAuPly_SetPriorityMode(CriAuPly player, int32_t mode);

CriAuCueSheet criAuCueSheet_Create(CriHeap heap);
// Uses the data in place; bad data is reported (-109) and leaves the sheet empty.
int32_t       criAuCueSheet_SetData(CriAuCueSheet sheet, const void* data, int32_t size);
void          criAuCueSheet_Destroy(CriAuCueSheet sheet);

// ---- effect patches ----------------------------------------------------------------------
enum : int32_t { CRIAU_FX0 = 10, CRIAU_FX1 = 11, CRIAU_FX2 = 12, CRIAU_FX3 = 13 };
enum : int32_t {
    CRIAU_REVERB = 0, CRIAU_AGC_COMPRESSOR, CRIAU_AUTOWAH, CRIAU_CHORUS, CRIAU_DISTORTION, CRIAU_ECHO,
    CRIAU_EQUALIZER, CRIAU_FLANGER, CRIAU_FREQUENCY_SHIFTER, CRIAU_VOCAL_MORPHER, CRIAU_PITCH_SHIFTER,
    CRIAU_RING_MODULATOR,
};
void criAu_SetEffect_HARWICK(int32_t patch, int32_t type);
void criAu_SetEffectParameter_HARWICK(int32_t patch, int32_t property, const void* value, int32_t size);
void criAu_SetEffectVolume_HARWICK(int32_t patch, float volume);

// ---- test hooks ----------------------------------------------------------------------------
struct KitAuPlayerInfo {
    bool     live;
    int32_t  status;
    int32_t  patch;
    uint32_t cueId;
    int32_t  plays;     // cues started since creation
    float    volume, pitch, angle, wet0;
    float    partVolume[KIT_AU_MAX_PARTS], partPitch[KIT_AU_MAX_PARTS];
    float    partAngle[KIT_AU_MAX_PARTS], partWet0[KIT_AU_MAX_PARTS];
    uint32_t control;
    int32_t  priorityMode;
};
struct KitAuEffect {
    int32_t type;       // -1 until set
    float   volume;
    int32_t property;   // the last parameter set
    uint8_t value[16];
    int32_t valueSize;
};
struct KitAuState {
    bool     heapUp;
    bool     initialized;
    bool     setupDone;
    CriAuInitPrm_HARWICK prm;
    int32_t  processTimeMode;
    int32_t  executeCount;
    int32_t  players;   // live players
    int32_t  sheets;    // live cue sheets
    bool     errCb, warnCb, cancelCb;
    KitAuEffect effect[4];   // CRIAU_FX0..3
};
KitAuPlayerInfo KitAuGetPlayerInfo(CriAuPly player);
KitAuState      KitAuGetState();
int32_t         KitAuCueSheetCount(CriAuCueSheet sheet);   // cues read from its data
void KitAuInjectError(int32_t code);            // through the error callback
void KitAuInjectWarning(int32_t code);          // through the warning callback
void KitAuFailSetup(int32_t code);              // the next criAu_SetupInitializeParameter_HARWICK gives it
void KitAuFailInitialize(int32_t code);         // the next criAu_Initialize gives it
void KitAuSetPlayerStatus(CriAuPly player, int32_t status);   // forces a status (error paths)
