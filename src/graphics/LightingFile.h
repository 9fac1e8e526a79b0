// Lighting files (".lit"): one lighting scene as tagged text (blend time,
// route location, shadow, blob shadow, bloom, colour correction, fog,
// additional fog, the CHARA and BG ambients and light slots, the light
// uniform, the sky scattering), any subset of which may be present. The
// reader parses an image into a LightingParam and a 30-flag chunk mask; the
// application hands the flagged groups to their managers; the capture reads
// the current state back; the writer produces the text (debug tools).
// Sections: [records] [reading] [applying and capturing] [writing]
#pragma once
#include "FileImpExp.h"
#include "LightingPeers.h"
#include "ZtTypes.h"

// ---- [records] --------------------------------------------------------------------
constexpr int LIGHTING_SLOT_MAX = 32;
constexpr int LIGHTING_MASK_MAX = 30;   // chunk-mask flags
constexpr int LIGHTING_STAGE_MAX = 5;
constexpr int LIGHTING_SCENE_MAX = 100;

// One light slot of a file: id -1 is an empty record.
struct LIGHT_STAT {
    int          id;       // slot 0..31
    int          enable;   // stored, not applied
    int          type;     // 2 parallel, 4 point; others stored but never applied
    ZtColorQNGL  col;      // alpha ignored
    ZtVectorQNGL vec;
    ZtVectorQNGL pos;
    float        Near, Far;
};

struct LightingParam {
    int Lerp;   // blend frames (0 = at once)
    struct { int OlvId, route, frame; } Location;
    float OffsetFactor, OffsetUnits;
    struct { float Top, Bottom, Left, Right, Back, Front; int DebugDisp; float Size, Offset; } ShadowBoundingBox;
    float ShadowNear, ShadowFar, ShadowFov;
    struct { float PosX, PosY, PosZ; } ShadowPosition;
    struct { int RotX, RotY; } ShadowRotation;   // stored and written, never applied
    int   ShadowKind, ShadowClipMode;
    float CircleShadowDensity;
    struct { int CastChara, CastBg, ReceiveChara, ReceiveBg; } SelfShadowOnOff;
    struct { float r, g, b; } SelfShadowColor;
    struct { float threshold, width, power; } Bloom;
    float Bright, Contrast, Saturation;
    struct { float r, g, b; } ColorFilter;
    struct { int Enable; float r, g, b, Near, Far, Min, Max; } Fog;
    int AddFogEnable;
    LightingPeer::AddFogParam AddFogParamater;
    struct { float r, g, b; } CharaAmbient;
    int        CharaLightSw[LIGHTING_SLOT_MAX];   // 0 off, 1 on, -1 leave
    LIGHT_STAT CharaLight[LIGHTING_SLOT_MAX];
    struct { float r, g, b; } BgAmbient;
    int        BgLightSw[LIGHTING_SLOT_MAX];
    LIGHT_STAT BgLight[LIGHTING_SLOT_MAX];
    struct { float r1, g1, b1, r2, g2, b2, pow2; } LightUniform;
    struct { int TypeGround, TypeSky; } LightScatteringType;
    struct { int Month, Day, Hour, Minute; } LightScatteringTime;
    float LightScatteringParam[14];   // solar intensity .. sensitivity b
};

// Chunk-mask flags.
enum : int {
    LIT_OFFSET_FACTOR = 0, LIT_OFFSET_UNITS, LIT_SHADOW_BOX, LIT_SHADOW_NEAR, LIT_SHADOW_FAR, LIT_SHADOW_FOV,
    LIT_SHADOW_POSITION, LIT_SHADOW_ROTATION, LIT_SHADOW_KIND, LIT_SHADOW_CLIP_MODE, LIT_CIRCLE_SHADOW,
    LIT_SELF_SHADOW_ONOFF, LIT_SELF_SHADOW_COLOR, LIT_BLOOM, LIT_BRIGHT, LIT_CONTRAST, LIT_SATURATION,
    LIT_COLOR_FILTER, LIT_FOG, LIT_ADD_FOG, LIT_CHARA_AMBIENT, LIT_CHARA_PARALLEL, LIT_CHARA_POINT, LIT_CHARA_SW,
    LIT_BG_AMBIENT, LIT_BG_PARALLEL, LIT_BG_POINT, LIT_BG_SW, LIT_LIGHT_UNIFORM, LIT_SCATTERING,
};
static_assert(LIT_SCATTERING == LIGHTING_MASK_MAX - 1);

// ---- [reading] --------------------------------------------------------------------
// Parses a NUL-terminated image: sets the flags of what it read (the caller
// clears them). Returns Lerp when 0 or more, else the file's "Lerp" (also
// stored), or the negative argument when the file has none.
int LoadLightingFile(const char* buf, int Lerp, unsigned* bInport, LightingParam* pParam);
// Nonzero when the text ended before all 14 values were read.
int LoadLightStatParam(FileImp* pFileImp, int ChankVer, LIGHT_STAT* pLight);
// Parses the stored image of stage/scene and applies it; without an image
// applies nothing and returns Lerp. -1 takes the file's blend time.
int LoadLightingFile(int StageId, int SceneId, int Lerp);
// The "Location" chunk; outputs untouched when there is none.
void LoadLightingFileLocation(const char* buf, int* OlvId, int* route, int* frame);
// Of a stored image; 0, 0, 0 without the lighting scene task.
void LoadLightingFileLocation(int StageNo, int SceneNo, int* OlvId, int* route, int* frame);

// ---- [applying and capturing] -------------------------------------------------------
void ApplyLightingParam(unsigned* bInport, LightingParam* pParam, int Lerp);
// The flagged groups from the current state; the 64 light records always.
void GatherLightingParam(unsigned* bexport, LightingParam* pParam);

// ---- [writing] --------------------------------------------------------------------
class LightExp : public FileExp {
public:
    void SetLightStat(int version, const LIGHT_STAT* light);   // one record line; version 0
    void SetRgb(float r, float g, float b);                    // three values and a line end
};
struct LightingTime {
    int year, month, day, hour, minute, second;   // year in full, month 1..12
};
// The text of a record: the date lines, "Lerp", "Location", the flagged
// chunks in table order, then one NUL byte.
void WriteLightingParam(LightExp* out, const unsigned* bexport, const LightingParam* pParam, const LightingTime& now);
// Writes the file and its backup under the write root, and replaces the
// stored image with the text.
void SaveLightingParam(int StageNo, int SceneNo, unsigned* bexport, LightingParam* pParam);
void SaveLightingFile(int StageNo, int SceneNo, int Lerp, int OlvId, int Route, int Frame, unsigned* bexport);
// Replaces only the groups of bexport by the current state (bexport widened
// in place by what the file held); nothing without a stored image.
void OverWriteLightingFile(int StageNo, int SceneNo, unsigned* bexport);
void GetCurTime(int* year, int* month, int* day, int* hour, int* minute, int* second);
// The directory holding "lighting/" and "lighting_backup/" (with a final '/');
// by default "../fs/" beside the program.
void LightingFile_SetWriteRoot(const char* root);
