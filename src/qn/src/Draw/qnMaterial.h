// The material step of the draw loops: an installed material callback or the
// built-in step that applies a meshset's material to GL (flags, colours,
// logic, textures on consecutive units, shadow maps, user samplers) with a
// cache of what the previous meshset set; and the global material controls
// that override or adjust materials for everything drawn with matching draw
// flags (hit flash, fade, scrolling textures).
// Sections: [draw flags] [enumerations] [controls] [material step]
#pragma once
#include "Draw/qnTexture.h"

// ---- [draw flags] --------------------------------------------------------------
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_NODRAW = 0x1;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_NO_DEPTH_WRITE = 0x8;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CULL_MASK = 0x60;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CULL_NONE = 0x20;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CULL_FRONT = 0x40;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CULL_BACK = 0x60;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_NO_LIGHTING = 0x80;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_NORMAL_DISPLAY = 0x300;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_NO_SPECULAR = 0x400;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_NO_TEXTURE = 0x800;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_DEBUG_COLOR_MASK = 0x7000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_FRAG_PARALLEL_MASK = 0x30000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_FRAG_POINT_MASK = 0xC0000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CTRL_DIFFUSE = 0x100000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CTRL_AMBIENT = 0x200000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CTRL_SPECULAR = 0x400000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CTRL_ALPHA = 0x800000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CTRL_ENVTEXMTX = 0x1000000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CTRL_BLEND = 0x2000000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CTRL_LODBIAS = 0x4000000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_CTRL_TEXOFFSET = 0x10000000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_SHADOWMAP_MASK = 0x60000000;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_NO_COLOR_WRITE = 0x80000000u;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_NO_ALPHA_TEST = 1ull << 32;
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_STDSHADER = 1ull << 33;
constexpr Sint32      QNF_DRAWOBJ_USERPROFILE_SHIFT = 34;      // 8 bits
constexpr Sint32      QNF_DRAWOBJ_TEXEXCLUDE_SHIFT = 42;       // 16 bits, one per kind
constexpr Sint32      QNF_DRAWOBJ_USERSAMPLER_SHIFT = 58;      // 6 bits
// Colour-record pointers that the controls can change take the slow path.
constexpr QNF_DRAWOBJ QNF_DRAWOBJ_COLOR_CONTROLS = 0x73F00C80;

// ---- [enumerations] ------------------------------------------------------------
enum QNE_MATCTRLMODE : Sint32 {
    QNE_MATCTRLMODE_NONE = 0,      // the stored value
    QNE_MATCTRLMODE_REPLACE = 1,   // the control value
    QNE_MATCTRLMODE_ADD = 2,       // stored plus control
    QNE_MATCTRLMODE_MODULATE = 3,  // stored times control
};
enum QNE_MATCTRL_BLEND : Sint32 {
    QNE_MATCTRL_BLEND_ALPHA = 0,
    QNE_MATCTRL_BLEND_ADD = 1,
    QNE_MATCTRL_BLEND_SUBTRACT = 2,
};
enum QNE_MATCTRL_TEXCOORDSRC : Sint32 {
    QNE_MATCTRL_TEXCOORDSRC_POSITION = 0,
    QNE_MATCTRL_TEXCOORDSRC_NORMAL = 1,
};
enum QNE_SHADOWMAP : Sint32 { QNE_SHADOWMAP_1 = 0, QNE_SHADOWMAP_2 = 1, QNE_SHADOWMAP_MAX = 2 };
enum QNE_USER_SAMPLER : Sint32 {
    QNE_USER_SAMPLER_2D_1 = 0, QNE_USER_SAMPLER_2D_2, QNE_USER_SAMPLER_3D_1, QNE_USER_SAMPLER_3D_2,
    QNE_USER_SAMPLER_CUBE_1, QNE_USER_SAMPLER_CUBE_2, QNE_USER_SAMPLER_MAX,
};
// Texture kinds: index of each QNF_TEXTURETYPE bit for the per-kind controls.
enum QNE_TEXTURETYPE_GL : Sint32 {
    QNE_TEXTURETYPE_NORMAL = 0, QNE_TEXTURETYPE_BASE, QNE_TEXTURETYPE_DECAL, QNE_TEXTURETYPE_DECAL2,
    QNE_TEXTURETYPE_DECAL3, QNE_TEXTURETYPE_SPECULAR, QNE_TEXTURETYPE_SHININESS, QNE_TEXTURETYPE_ENVMASK,
    QNE_TEXTURETYPE_MODULATE, QNE_TEXTURETYPE_ADD, QNE_TEXTURETYPE_OPACITY,
    QNE_TEXTURETYPE_USER1, QNE_TEXTURETYPE_USER2, QNE_TEXTURETYPE_USER3, QNE_TEXTURETYPE_USER4,
    QNE_TEXTURETYPE_USER5, QNE_TEXTURETYPE_USER6, QNE_TEXTURETYPE_USER7, QNE_TEXTURETYPE_USER8,
    QNE_TEXTURETYPE_DUALPARABOLOID,
    QNE_TEXTURETYPE_MAX,
};
// The kind bit of each index, in index order.
extern const QNF_TEXTURETYPE qngTextureTypeBit[QNE_TEXTURETYPE_MAX];
// Index of a type word's low 20 bits; -1 unless exactly one kind bit.
Sint32 qnGetTextureTypeIndex(QNF_TEXTURETYPE type);

constexpr QNF_TEXTURETYPE QNF_TEXTURETYPE_NORMAL = 0x1, QNF_TEXTURETYPE_BASE = 0x2, QNF_TEXTURETYPE_DECAL = 0x4,
    QNF_TEXTURETYPE_SPECULAR = 0x8, QNF_TEXTURETYPE_MODULATE = 0x10, QNF_TEXTURETYPE_ADD = 0x20,
    QNF_TEXTURETYPE_OPACITY = 0x40, QNF_TEXTURETYPE_DECAL2 = 0x80, QNF_TEXTURETYPE_DECAL3 = 0x100,
    QNF_TEXTURETYPE_SHININESS = 0x200, QNF_TEXTURETYPE_DUALPARABOLOID = 0x400, QNF_TEXTURETYPE_ENVMASK = 0x800,
    QNF_TEXTURETYPE_USER1 = 0x1000, QNF_TEXTURETYPE_KIND_MASK = 0xFFFFF,
    QNF_TEXTURETYPE_ALT_NORMAL = 0x10000000, QNF_TEXTURETYPE_SCALE = 0x20000000,
    QNF_TEXTURETYPE_NO_OFFSET = 0x40000000;
constexpr QNF_TEXMAPTYPE QNF_TEXMAPTYPE_COORD_MASK = 0xF01, QNF_TEXMAPTYPE_ENVIRONMENT = 0x1,
    QNF_TEXMAPTYPE_SCALE = 0x10000, QNF_TEXMAPTYPE_NO_OFFSET = 0x40000000;

// ---- [controls] ----------------------------------------------------------------
struct QNS_MATCTRL_RGB          { QNE_MATCTRLMODE mode; QNS_RGB col; };
struct QNS_MATCTRL_ALPHA        { QNE_MATCTRLMODE mode; Float alpha; };
struct QNS_MATCTRL_ENVTEXMATRIX { QNE_MATCTRL_TEXCOORDSRC texcoordsrc; QNS_MATRIX texmtx; };
struct QNS_MATCTRL_BLENDMODE    { QNE_MATCTRL_BLEND blendmode; };
struct QNS_MATCTRL_TEXOFFSET    { QNE_MATCTRLMODE mode; QNS_TEXCOORD offset; };
struct QNS_MATCTRL_TEXLODBIAS   { QNE_MATCTRLMODE mode; Float bias; };
struct QNS_MATCTRL_SHADOWMAP    { Uint32 texname; QNS_MATRIX44 mtx; QNS_RGB col; };
struct QNS_MATCTRL_USERSAMPLER  { Uint32 texname; };

extern QNS_MATCTRL_RGB          qngMatCtrlDiffuse;
extern QNS_MATCTRL_RGB          qngMatCtrlAmbient;
extern QNS_MATCTRL_RGB          qngMatCtrlSpecular;
extern QNS_MATCTRL_ALPHA        qngMatCtrlAlpha;
extern QNS_MATCTRL_ENVTEXMATRIX qngMatCtrlEnvTexMtx;   // starts NORMAL with the identity
extern QNS_MATCTRL_BLENDMODE    qngMatCtrlBlendMode;
extern QNS_MATCTRL_TEXOFFSET    qngMatCtrlTexOffset[QNE_TEXSLOT_MAX];
extern QNS_MATCTRL_TEXOFFSET    qngMatCtrlTexOffsetGL[QNE_TEXTURETYPE_MAX];
extern QNS_MATCTRL_TEXLODBIAS   qngMatCtrlTexLodBias[QNE_TEXTURETYPE_MAX];
extern QNS_MATCTRL_SHADOWMAP    qngMatCtrlShadowMap[QNE_SHADOWMAP_MAX];   // matrices start as the identity
extern QNS_MATCTRL_USERSAMPLER  qngMatCtrlUserSamplerTexName[QNE_USER_SAMPLER_MAX];
extern Float                    qngDualParaboloidMatrix33[10];  // 3x3 by columns and a spare
extern const QNS_MATRIX         qngEnvMtx;                      // (s, t) -> (s, 1 - t)

// The setters only store. An index outside its table prints
// "Illegal value : 1st parameter of <setter>()" and changes nothing.
void qnSetMaterialControlDiffuse(QNE_MATCTRLMODE mode, Float r, Float g, Float b);
void qnSetMaterialControlAmbient(QNE_MATCTRLMODE mode, Float r, Float g, Float b);
void qnSetMaterialControlSpecularGL(QNE_MATCTRLMODE mode, Float r, Float g, Float b);
void qnSetMaterialControlAlpha(QNE_MATCTRLMODE mode, Float alpha);
void qnSetMaterialControlEnvTexMatrix(QNE_MATCTRL_TEXCOORDSRC texsrc, const QNS_MATRIX* mtx);
void qnSetMaterialControlBlendMode(QNE_MATCTRL_BLEND blendmode);
void qnSetMaterialControlTextureOffset(QNE_TEXSLOT slot, QNE_MATCTRLMODE mode, Float u, Float v);
void qnSetMaterialControlTextureOffsetGL(QNE_TEXTURETYPE_GL textype, QNE_MATCTRLMODE mode, Float u, Float v);
void qnSetMaterialControlTextureLodBiasGL(QNE_TEXTURETYPE_GL textype, QNE_MATCTRLMODE mode, Float bias);
void qnSetMaterialControlShadowMapGL(QNE_SHADOWMAP idx, Uint32 texname, const QNS_MATRIX* mtx, Float r, Float g,
                                     Float b);
void qnSetMaterialControlUserSamplerGL(QNE_USER_SAMPLER idx, Uint32 texname);
void qnSetDualParaboloidMatrixGL(const QNS_MATRIX* mtx);

// ---- [material step] -----------------------------------------------------------
extern QNF_MATFLAG                   qngPreMatFlag;    // 0xFFFFFFFF when reset
extern const QNS_MATERIAL_COLOR*     qngpPreMatColor;  // either colour record kind
extern const QNS_MATERIAL_LOGIC*     qngpPreMatLogic;

void qnSetMaterialCallback(QNS_MATERIALCALLBACK_FUNC func);   // null removes
QNS_MATERIALCALLBACK_FUNC qnGetMaterialCallback();
// Resets the cache: flag word, colour and logic records, and the bound shader name.
void qnInitPreviousMaterialValueGL();
QNE_BOOL qnPutMaterial(QNS_DRAWCALLBACK_VAL* val);
// The built-in step; a callback that changes cached state sets bModified.
QNE_BOOL qnPutMaterialCore(const QNS_DRAWCALLBACK_VAL* val);
void qnPutMaterialFlagGL(const QNS_DRAWCALLBACK_VAL* val, QNF_MATFLAG fMatFlag);
// pColor is either colour record (they share their layout up to the last word).
void qnPutMaterialColorGL(Uint32 face, const QNS_DRAWCALLBACK_VAL* val, const QNS_MATERIAL_STDSHADER_COLOR* pColor);
void qnPutMaterialLogicGL(const QNS_DRAWCALLBACK_VAL* val, const QNS_MATERIAL_LOGIC* pLogic);
void qnPutMaterialTexturesGL(const QNS_DRAWCALLBACK_VAL* val, const QNS_MATERIAL_TEXMAP_DESC* texdesc, Sint32 num);
void qnPutMaterialTextureOneGL(QNE_TEXSLOT slot, const QNS_DRAWCALLBACK_VAL* val,
                               const QNS_MATERIAL_TEXMAP_DESC* pTex);
void qnPutMaterialStdShaderTexturesGL(const QNS_DRAWCALLBACK_VAL* val,
                                      const QNS_MATERIAL_STDSHADER_TEXMAP_DESC* texdesc, Sint32 num);
void qnPutMaterialStdShaderTextureOneGL(QNE_TEXSLOT slot, const QNS_DRAWCALLBACK_VAL* val,
                                        const QNS_MATERIAL_STDSHADER_TEXMAP_DESC* pTex);
void qnPutMaterialTextureShadowMap(QNE_TEXSLOT slot, const QNS_DRAWCALLBACK_VAL* val, QNE_SHADOWMAP idx);
// Kinds the draw flags allow (0xFFFFF less the excluded ones).
QNF_TEXTURETYPE qnGetTextureMask(QNF_DRAWOBJ flag);
// Texture-coordinate arrays of client units 1 to 3 off.
void qnPutDisableTexturesGL();
