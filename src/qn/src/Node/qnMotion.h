// Motion records (a motion is a list of submotions, each one channel with its
// own sorted keys), frame mapping by play mode, the key interpolators and the
// channel evaluators of node motions. Native records with real pointers; the
// file layout is in qnObjectFile.h. All functions are pure apart from the two
// library-wide settings (user-motion callback, trigger time).
// Sections: [flags] [records] [keys] [frame mapping] [interpolators] [channels]
#pragma once
#include "Node/qnObject.h"

// ---- [flags] ---------------------------------------------------------------
typedef Uint32 QNF_MOTIONTYPE;
typedef Uint32 QNF_SUBMOTION_TYPE;
typedef Uint32 QNF_SMOTIPTYPE;

constexpr Uint32 QNF_MOTIONTYPE_NODE = 0x1;
constexpr Uint32 QNF_MOTIONTYPE_CAMERA = 0x2;
constexpr Uint32 QNF_MOTIONTYPE_LIGHT = 0x4;
constexpr Uint32 QNF_MOTIONTYPE_MORPH = 0x8;
constexpr Uint32 QNF_MOTIONTYPE_MATERIAL = 0x10;  // the low five bits equal to this
constexpr Uint32 QNF_MOTIONTYPE_TRIGGER = 0x40;
constexpr Uint32 QNF_MOTIONTYPE_PLAYMODE_MASK = 0x1F0000;
constexpr Uint32 QNF_MOTIONTYPE_ONCE = 0x10000;
constexpr Uint32 QNF_MOTIONTYPE_CLAMP = 0x20000;
constexpr Uint32 QNF_MOTIONTYPE_LOOP = 0x40000;
constexpr Uint32 QNF_MOTIONTYPE_MIRROR = 0x80000;

constexpr Uint32 QNF_SUBMOTION_TRANSLATION_X = 0x100;
constexpr Uint32 QNF_SUBMOTION_TRANSLATION_Y = 0x200;
constexpr Uint32 QNF_SUBMOTION_TRANSLATION_Z = 0x400;
constexpr Uint32 QNF_SUBMOTION_TRANSLATION_XYZ = 0x700;
constexpr Uint32 QNF_SUBMOTION_ROTATION_X = 0x800;
constexpr Uint32 QNF_SUBMOTION_ROTATION_Y = 0x1000;
constexpr Uint32 QNF_SUBMOTION_ROTATION_Z = 0x2000;
constexpr Uint32 QNF_SUBMOTION_ROTATION_XYZ = 0x3800;
constexpr Uint32 QNF_SUBMOTION_QUATERNION = 0x4000;
constexpr Uint32 QNF_SUBMOTION_SCALING_X = 0x8000;
constexpr Uint32 QNF_SUBMOTION_SCALING_Y = 0x10000;
constexpr Uint32 QNF_SUBMOTION_SCALING_Z = 0x20000;
constexpr Uint32 QNF_SUBMOTION_SCALING_XYZ = 0x38000;
constexpr Uint32 QNF_SUBMOTION_USER_UINT32 = 0x40000;
constexpr Uint32 QNF_SUBMOTION_USER_FLOAT = 0x80000;
constexpr Uint32 QNF_SUBMOTION_NODEHIDE = 0x100000;
constexpr Uint32 QNF_SUBMOTION_KEYKIND_MASK = 0x1C;
constexpr Uint32 QNF_SUBMOTION_ANGLE32 = 0x8;
constexpr Uint32 QNF_SUBMOTION_ANGLE16 = 0x10;
// channel groups, tested in this order
constexpr Uint32 QNF_SUBMOTION_ROTATION_MASK = 0x7800;
constexpr Uint32 QNF_SUBMOTION_TRANSLATION_MASK = 0x700;
constexpr Uint32 QNF_SUBMOTION_SCALING_MASK = 0x38000;
constexpr Uint32 QNF_SUBMOTION_USER_MASK = 0xC0000;

constexpr Uint32 QNF_SMOTIPTYPE_MASK = 0xE77;
constexpr Uint32 QNF_SMOTIPTYPE_LINEAR = 0x2;
constexpr Uint32 QNF_SMOTIPTYPE_CONSTANT = 0x4;
constexpr Uint32 QNF_SMOTIPTYPE_BEZIER = 0x10;
constexpr Uint32 QNF_SMOTIPTYPE_SISPLINE = 0x20;
constexpr Uint32 QNF_SMOTIPTYPE_TRIGGER = 0x40;
constexpr Uint32 QNF_SMOTIPTYPE_LERP = 0x200;
constexpr Uint32 QNF_SMOTIPTYPE_SLERP = 0x400;
constexpr Uint32 QNF_SMOTIPTYPE_SQUAD = 0x800;

// ---- [records] -------------------------------------------------------------
struct QNS_SUBMOTION {
    QNF_SUBMOTION_TYPE fType;     // 0: an empty submotion, skipped
    QNF_SMOTIPTYPE     fIPType;   // kind (mask 0xE77), own play mode and trigger bit
    Sint32             Id;        // node index for node motions
    Float              StartFrame, EndFrame;        // motion frames it acts on (inclusive)
    Float              StartKeyFrame, EndKeyFrame;  // range of its own play mode
    Sint32             nKeyFrame;
    Sint32             KeySize;
    const void*        pKeyList;  // sorted by ascending key time
};

struct QNS_MOTION {
    QNF_MOTIONTYPE fType;
    Float          StartFrame, EndFrame;
    Sint32         nSubmotion;
    QNS_SUBMOTION* pSubmotion;  // node motions: sorted by ascending Id
    Float          FrameRate;   // authored; not consulted
    Uint32         Reserved0, Reserved1;
};

// Pose of one node; the w words of Translation and Scaling are not used.
struct QNS_TRS {
    QNS_VECTORFAST Translation;
    QNS_QUATERNION Rotation;
    QNS_VECTORFAST Scaling;
};
static_assert(sizeof(QNS_TRS) == 48);

struct QNS_NODEUSRMOT_CALLBACK_VAL {
    Sint32 iNode;
    Float  Frame;  // the motion frame after the motion's play mode
    union {
        Uint32 IValue;
        Float  FValue;
    };
    const QNS_MOTION*  pMotion;
    Sint32             iSubmot;
    QNF_SUBMOTION_TYPE fSubmotType;
    QNF_SMOTIPTYPE     fSubmotIPType;
    const QNS_OBJECT*  pObject;
};
typedef void (*QNS_NODEUSRMOT_CALLBACK_FUNC)(QNS_NODEUSRMOT_CALLBACK_VAL*);

// Library-wide settings, written through the setters of qnMatrixPalette.h.
extern QNS_NODEUSRMOT_CALLBACK_FUNC qngNodeUserMotionCallbackFunc;  // initially none
extern Float qngNodeUserMotionTriggerTime;                           // frames, initially 1.0

// ---- [keys] ----------------------------------------------------------------
struct QNS_MOTION_BEZIER_HANDLE    { QNS_VECTOR2D In, Out; };  // offsets from the key
struct QNS_MOTION_SI_SPLINE_HANDLE { Float In, Out; };         // value units per frame

struct QNS_MOTION_KEY_TRANSLATION_X     { Float Frame; Float Value; };
struct QNS_MOTION_KEY_FLOAT_BEZIER      { Float Frame; Float Value; QNS_MOTION_BEZIER_HANDLE Bhandle; };
struct QNS_MOTION_KEY_FLOAT_SI_SPLINE   { Float Frame; Float Value; QNS_MOTION_SI_SPLINE_HANDLE Shandle; };
struct QNS_MOTION_KEY_TEXCOORD          { Float Frame; QNS_TEXCOORD Value; };
struct QNS_MOTION_KEY_FLOAT3            { Float Frame; QNS_VECTOR Value; };
struct QNS_MOTION_KEY_QUATERNION        { Float Frame; QNS_QUATERNION Value; };
struct QNS_MOTION_KEY_ROTATION_X        { Float Frame; Angle32 Value; };
struct QNS_MOTION_KEY_ANGLE32_BEZIER    { Float Frame; Angle32 Value; QNS_MOTION_BEZIER_HANDLE Bhandle; };
struct QNS_MOTION_KEY_ANGLE32_SI_SPLINE { Float Frame; Angle32 Value; QNS_MOTION_SI_SPLINE_HANDLE Shandle; };
struct QNS_MOTION_KEY_SINT32            { Float Frame; Sint32 Value; };
struct QNS_MOTION_KEY_UINT32            { Float Frame; Uint32 Value; };
struct QNS_MOTION_KEY_ROTATION_XYZ      { Float Frame; QNS_ROTATE_A32 Value; };
struct QNS_MOTION_KEY_ROTATION_X_A16    { Sint16 Frame; Angle16 Value; };
struct QNS_MOTION_KEY_ANGLE16_SI_SPLINE { Sint16 Frame; Angle16 Value; QNS_MOTION_SI_SPLINE_HANDLE Shandle; };
struct QNS_MOTION_KEY_ROTATION_XYZ_A16  { Sint16 Frame; QNS_ROTATE_A16 Value; };
typedef QNS_MOTION_KEY_FLOAT_BEZIER   QNS_MOTION_KEY_TRANSLATION_X_BEZIER;
typedef QNS_MOTION_KEY_ANGLE32_BEZIER QNS_MOTION_KEY_ROTATION_X_BEZIER;

static_assert(sizeof(QNS_MOTION_KEY_TRANSLATION_X) == 8 && sizeof(QNS_MOTION_KEY_FLOAT_BEZIER) == 24);
static_assert(sizeof(QNS_MOTION_KEY_FLOAT_SI_SPLINE) == 16 && sizeof(QNS_MOTION_KEY_TEXCOORD) == 12);
static_assert(sizeof(QNS_MOTION_KEY_FLOAT3) == 16 && sizeof(QNS_MOTION_KEY_QUATERNION) == 20);
static_assert(sizeof(QNS_MOTION_KEY_ROTATION_X) == 8 && sizeof(QNS_MOTION_KEY_ANGLE32_BEZIER) == 24);
static_assert(sizeof(QNS_MOTION_KEY_ANGLE32_SI_SPLINE) == 16 && sizeof(QNS_MOTION_KEY_SINT32) == 8);
static_assert(sizeof(QNS_MOTION_KEY_UINT32) == 8 && sizeof(QNS_MOTION_KEY_ROTATION_XYZ) == 16);
static_assert(sizeof(QNS_MOTION_KEY_ROTATION_X_A16) == 4 && sizeof(QNS_MOTION_KEY_ANGLE16_SI_SPLINE) == 12);
static_assert(sizeof(QNS_MOTION_KEY_ROTATION_XYZ_A16) == 8);
static_assert(offsetof(QNS_MOTION_KEY_ANGLE16_SI_SPLINE, Shandle) == 4);

// Bytes of one key for a channel word and interpolation word, or 0 when the
// pair is not a node-motion layout. The loader checks key lists against it.
Sint32 qnGetNodeMotionKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType);
// Bytes of the keys the float and angle interpolations read: one float
// (8, 24 Bezier, 16 SI spline), three floats (16, linear and constant only),
// one angle of the channel word's key kind (32-bit as a float; 16-bit 4 or 12
// SI spline); 0 for an interpolation they do not evaluate.
Sint32 qnGetFloatKeySize(QNF_SMOTIPTYPE fIPType);
Sint32 qnGetFloat3KeySize(QNF_SMOTIPTYPE fIPType);
Sint32 qnGetAngleKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType);

// ---- [frame mapping] -------------------------------------------------------
// Maps frame into [startframe, endframe] by the play mode of fType; returns 1
// when the motion or submotion is evaluated at *dstframe, else 0.
Sint32 qnCalcMotionFrame(Float* dstframe, Uint32 fType, Float startframe, Float endframe, Float frame);

// ---- [interpolators] (vk: keys, nKey >= 1, frame: submotion frame) --------
void qnInterpolateConstantF1(const void* vk, Sint32 nKey, Float frame, Float* val);
void qnInterpolateConstantF2(const void* vk, Sint32 nKey, Float frame, QNS_TEXCOORD* val);
void qnInterpolateConstantF3(const void* vk, Sint32 nKey, Float frame, QNS_VECTOR* val);
void qnInterpolateConstantA32_1(const void* vk, Sint32 nKey, Float frame, Angle32* val);
void qnInterpolateConstantA32_3(const void* vk, Sint32 nKey, Float frame, QNS_ROTATE_A32* val);
void qnInterpolateConstantA16_1(const void* vk, Sint32 nKey, Float frame, Angle16* val);
void qnInterpolateConstantA16_3(const void* vk, Sint32 nKey, Float frame, QNS_ROTATE_A16* val);
void qnInterpolateConstantQuat_4(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val);
void qnInterpolateConstantU1(const void* vk, Sint32 nKey, Float frame, Uint32* val);
void qnInterpolateConstantS32_1(const void* vk, Sint32 nKey, Float frame, Sint32* val);
void qnInterpolateLinearF1(const void* vk, Sint32 nKey, Float frame, Float* val);
void qnInterpolateLinearF2(const void* vk, Sint32 nKey, Float frame, QNS_TEXCOORD* val);
void qnInterpolateLinearF3(const void* vk, Sint32 nKey, Float frame, QNS_VECTOR* val);
void qnInterpolateLinearU1(const void* vk, Sint32 nKey, Float frame, Uint32* val);
void qnInterpolateLinearA32_1(const void* vk, Sint32 nKey, Float frame, Angle32* val);
void qnInterpolateLinearA32_3(const void* vk, Sint32 nKey, Float frame, QNS_ROTATE_A32* val);
void qnInterpolateLinearA16_1(const void* vk, Sint32 nKey, Float frame, Angle16* val);
void qnInterpolateLinearA16_3(const void* vk, Sint32 nKey, Float frame, QNS_ROTATE_A16* val);
void qnInterpolateBezierF1(const void* vk, Sint32 nKey, Float frame, Float* val);
void qnInterpolateBezierA32_1(const void* vk, Sint32 nKey, Float frame, Angle32* val);
void qnInterpolateSISplineF1(const void* vk, Sint32 nKey, Float frame, Float* val);
void qnInterpolateSISplineA32_1(const void* vk, Sint32 nKey, Float frame, Angle32* val);
void qnInterpolateSISplineA16_1(const void* vk, Sint32 nKey, Float frame, Angle16* val);
void qnInterpolateLerpA16_3(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val, Uint32 rtype);
void qnInterpolateLerpA32_3(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val, Uint32 rtype);
void qnInterpolateLerpQuat_4(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val);
void qnInterpolateSlerpA16_3(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val, Uint32 rtype);
void qnInterpolateSlerpA32_3(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val, Uint32 rtype);
void qnInterpolateSlerpQuat_4(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val);
void qnInterpolateSquadA16_3(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val, Uint32 rtype);
void qnInterpolateSquadA32_3(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val, Uint32 rtype);
void qnInterpolateSquadQuat_4(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val);
QNE_BOOL qnInterpolateTriggerU1(const void* vk, Sint32 nKey, Float frame, Uint32* val);

// Bezier parameter t in [0, 1] at which the frame coordinate equals frame.
Float qnSolveBezier(Float f0, Float h0, Float f1, Float h1, Float frame);
// Quaternion of three Euler angles in the order of rtype (the rotate bits).
void  qnRotXYZtoQuat(QNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz, Uint32 rtype);

// ---- [channels] (frame: the submotion frame) ------------------------------
Sint32   qnCalcMotionTranslate(const QNS_SUBMOTION* submot, Float frame, QNS_VECTOR* tv);
Sint32   qnCalcMotionScale(const QNS_SUBMOTION* submot, Float frame, QNS_VECTOR* sv);
// 1: Euler angles written to rv; 2: a quaternion written to rq; 0: nothing.
Sint32   qnCalcMotionRotate(const QNS_SUBMOTION* submot, Float frame, QNS_ROTATE_A32* rv,
                            QNS_QUATERNION* rq, Uint32 rtype);
QNE_BOOL qnCalcMotionUserData(QNS_NODEUSRMOT_CALLBACK_VAL* val, const QNS_SUBMOTION* submot, Float frame);
Sint32   qnCalcMotionNodeHide(const QNS_SUBMOTION* submot, Float frame);
