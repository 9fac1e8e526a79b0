// Eight hardware light slots and the ambient colour: light records of six
// kinds plus a raw GL kind, loading a record into a slot, sending the slots
// to the fixed-function lights (with the counts and fall-off tables the
// standard shader reads), and light motions that animate a record.
// Sections: [kinds and records] [slots] [operations]
#pragma once
#include "Node/qnMotion.h"

// ---- [kinds and records] ---------------------------------------------------------
typedef Uint32 QNF_LIGHTTYPE;
constexpr QNF_LIGHTTYPE QNF_LIGHTTYPE_PARALLEL = 0x1;
constexpr QNF_LIGHTTYPE QNF_LIGHTTYPE_POINT = 0x2;
constexpr QNF_LIGHTTYPE QNF_LIGHTTYPE_TARGET_SPOT = 0x4;
constexpr QNF_LIGHTTYPE QNF_LIGHTTYPE_ROTATION_SPOT = 0x8;
constexpr QNF_LIGHTTYPE QNF_LIGHTTYPE_TARGET_DIRECTIONAL = 0x10;
constexpr QNF_LIGHTTYPE QNF_LIGHTTYPE_ROTATION_DIRECTIONAL = 0x20;
constexpr QNF_LIGHTTYPE QNF_LIGHTTYPE_STANDARD_GL = 0x10000;
constexpr QNF_LIGHTTYPE QNF_LIGHTTYPE_MASK = 0x1003F;

enum QNE_LIGHT : Sint32 {
    QNE_LIGHT_0 = 0, QNE_LIGHT_1, QNE_LIGHT_2, QNE_LIGHT_3,
    QNE_LIGHT_4, QNE_LIGHT_5, QNE_LIGHT_6, QNE_LIGHT_7,
    QNE_LIGHT_MAX,
};

struct QNS_LIGHT_PARALLEL {
    Uint32 User; QNS_RGBA Color; Float Intensity; QNS_VECTOR Direction;   // the way the light travels
};
struct QNS_LIGHT_POINT {
    Uint32 User; QNS_RGBA Color; Float Intensity; QNS_VECTOR Position; Float FallOffStart, FallOffEnd;
};
struct QNS_LIGHT_TARGET_SPOT {
    Uint32 User; QNS_RGBA Color; Float Intensity; QNS_VECTOR Position; QNS_VECTOR Target;
    Angle32 InnerAngle, OuterAngle; Float FallOffStart, FallOffEnd;
};
struct QNS_LIGHT_ROTATION_SPOT {
    Uint32 User; QNS_RGBA Color; Float Intensity; QNS_VECTOR Position; QNE_ROTATETYPE RotType;
    QNS_ROTATE_A32 Rotation; Angle32 InnerAngle, OuterAngle; Float FallOffStart, FallOffEnd;
};
struct QNS_LIGHT_TARGET_DIRECTIONAL {
    Uint32 User; QNS_RGBA Color; Float Intensity; QNS_VECTOR Position; QNS_VECTOR Target;
    Float InnerRange, OuterRange; Float FallOffStart, FallOffEnd;
};
struct QNS_LIGHT_ROTATION_DIRECTIONAL {
    Uint32 User; QNS_RGBA Color; Float Intensity; QNS_VECTOR Position; QNE_ROTATETYPE RotType;
    QNS_ROTATE_A32 Rotation; Float InnerRange, OuterRange; Float FallOffStart, FallOffEnd;
};
struct QNS_LIGHT_STANDARD_GL {
    Uint32 User; QNS_RGBA Ambient, Diffuse, Specular; QNS_VECTOR4D Position; QNS_VECTOR SpotDirection;
    Float SpotExponent, SpotCutoff, ConstantAttenuation, LinearAttenuation, QuadraticAttenuation;
};
// The records are all 32-bit words; their sizes are what motions copy.
static_assert(sizeof(QNS_LIGHT_PARALLEL) == 36 && sizeof(QNS_LIGHT_POINT) == 44);
static_assert(sizeof(QNS_LIGHT_TARGET_SPOT) == 64 && sizeof(QNS_LIGHT_TARGET_DIRECTIONAL) == 64);
static_assert(sizeof(QNS_LIGHT_ROTATION_SPOT) == 68 && sizeof(QNS_LIGHT_ROTATION_DIRECTIONAL) == 68);
static_assert(sizeof(QNS_LIGHT_STANDARD_GL) == 100);

struct QNS_LIGHTPTR {
    QNF_LIGHTTYPE fType;
    void*         pLight;
};

// ---- [slots] ---------------------------------------------------------------------
struct QNS_GL_LIGHT_DATA {
    QNE_BOOL       bEnable;
    QNF_LIGHTTYPE  fType;
    Float          Intensity;
    QNS_RGBA       Ambient, Diffuse, Specular;
    QNS_VECTOR     Direction;
    QNS_VECTOR4D   Position;
    QNS_VECTOR     Target;
    QNE_ROTATETYPE RotType;
    QNS_ROTATE_A32 Rotation;
    Angle32        InnerAngle, OuterAngle;
    Float          InnerRange, OuterRange;
    Float          FallOffStart, FallOffEnd;
    Float          SpotExponent, SpotCutoff;
    Float          ConstantAttenuation, LinearAttenuation, QuadraticAttenuation;
};
struct QNS_GL_LIGHT {
    QNS_RGBA          AmbientColor;
    QNS_GL_LIGHT_DATA LightData[QNE_LIGHT_MAX];
};

extern QNS_GL_LIGHT qngLight;
extern QNS_MATRIX   qngLightMtx;
// Of the last qnPutLightSettings: lights per group and the shader's tables
// (entry i belongs to the i-th light of its group).
extern Sint32 qngNumParallelLight, qngNumPointLight, qngNumSpotLight;
extern Float  qngPointLightFallOffEnd[4], qngPointLightFallOffScale[4];
extern Float  qngSpotLightFallOffEnd[4], qngSpotLightFallOffScale[4], qngSpotLightAngleScale[4];

// ---- [operations] ----------------------------------------------------------------
// Slot setters ignore a slot number outside 0..7.
void qnSetLightSwitch(QNE_LIGHT no, QNE_BOOL on_off);
void qnSetLightType(QNE_LIGHT no, QNF_LIGHTTYPE type);
void qnSetLightAmbientGL(QNE_LIGHT no, Float r, Float g, Float b);
void qnSetLightDiffuseGL(QNE_LIGHT no, Float r, Float g, Float b);
void qnSetLightSpecularGL(QNE_LIGHT no, Float r, Float g, Float b);
void qnSetLightColor(QNE_LIGHT no, Float r, Float g, Float b);   // diffuse and specular
void qnSetLightAlpha(QNE_LIGHT no, Float a);                     // diffuse alpha
void qnSetLightIntensity(QNE_LIGHT no, Float intensity);
void qnSetLightDirection(QNE_LIGHT no, Float x, Float y, Float z);
void qnSetLightTarget(QNE_LIGHT no, Float x, Float y, Float z);
void qnSetLightPosition(QNE_LIGHT no, Float x, Float y, Float z);  // w = 1
void qnSetLightRotation(QNE_LIGHT no, QNE_ROTATETYPE rottype, Angle32 rotx, Angle32 roty, Angle32 rotz);
void qnSetLightAngle(QNE_LIGHT no, Angle32 innerangle, Angle32 outerangle);
void qnSetLightSpotEffectGL(QNE_LIGHT no, Float exp, Float cutoff);
void qnSetLightRange(QNE_LIGHT no, Float innerrange, Float outerrange);
void qnSetLightAttenuationGL(QNE_LIGHT no, Float cnst, Float lin, Float quad);
void qnSetLightFallOff(QNE_LIGHT no, Float falloffstart, Float falloffend);
void qnSetAmbientColor(Float r, Float g, Float b);
void qnSetLightMatrix(const QNS_MATRIX* mtx);   // null: identity
void qnInitLight();

// Record builders; User is left as it is.
void qnSetUpParallelLight(QNS_LIGHT_PARALLEL* light, const QNS_RGBA* color, Float inten, const QNS_VECTOR* dir);
void qnSetUpPointLight(QNS_LIGHT_POINT* light, const QNS_RGBA* color, Float inten, const QNS_VECTOR* pos,
                       Float falloffstart, Float falloffend);
void qnSetUpTargetSpotLight(QNS_LIGHT_TARGET_SPOT* light, const QNS_RGBA* color, Float inten, const QNS_VECTOR* pos,
                            const QNS_VECTOR* target, Angle32 innerangle, Angle32 outerangle, Float falloffstart,
                            Float falloffend);
void qnSetUpRotationSpotLight(QNS_LIGHT_ROTATION_SPOT* light, const QNS_RGBA* color, Float inten,
                              const QNS_VECTOR* pos, QNE_ROTATETYPE rottype, const QNS_ROTATE_A32* rotation,
                              Angle32 innerangle, Angle32 outerangle, Float falloffstart, Float falloffend);
void qnSetUpTargetDirectionalLight(QNS_LIGHT_TARGET_DIRECTIONAL* light, const QNS_RGBA* color, Float inten,
                                   const QNS_VECTOR* pos, const QNS_VECTOR* target, Float innerrange,
                                   Float outerrange, Float falloffstart, Float falloffend);
void qnSetUpRotationDirectionalLight(QNS_LIGHT_ROTATION_DIRECTIONAL* light, const QNS_RGBA* color, Float inten,
                                     const QNS_VECTOR* pos, QNE_ROTATETYPE rottype, const QNS_ROTATE_A32* rotation,
                                     Float innerrange, Float outerrange, Float falloffstart, Float falloffend);
void qnSetUpStandardLightGL(QNS_LIGHT_STANDARD_GL* light, const QNS_RGBA* ambient, const QNS_RGBA* diffuse,
                            const QNS_RGBA* specular, const QNS_VECTOR4D* position, const QNS_VECTOR* direction,
                            Float expornent, Float cutoff, Float cnstattn, Float linattn, Float quadattn);

void   qnSetLight(QNE_LIGHT no, const void* light, QNF_LIGHTTYPE type);
// Loads the light matrix as model-view (left loaded), sends the ambient colour
// and every enabled slot, counts the groups (a fifth light of a group is
// switched off in its slot) and fills the shader tables.
void   qnPutLightSettings();
Uint32 qnEstimateLightBufferSize(QNF_LIGHTTYPE type);
// dstptr: a caller buffer of sizeof(QNS_LIGHTPTR) + qnEstimateLightBufferSize
// bytes; on return it holds the light pointer followed by the animated record.
void   qnCalcLightMotion(QNS_LIGHTPTR* dstptr, const QNS_LIGHTPTR* litptr, const QNS_MOTION* mot, Float frame);
// Bytes of one key that the light motion reads for a channel word and
// interpolation word (0 where it evaluates none); the loader checks key lists
// against it.
Sint32 qnGetLightMotionKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType);
