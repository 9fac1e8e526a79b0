// Model shader settings: the fragment-lighting word every model draw ORs into
// its draw flags (bits 16-17: per-fragment parallel lights, 0..3), whether a
// newly loaded model's shaders are built at once, and the table of draw-flag
// words under which every loaded model's shader profiles are registered.
#pragma once
#include "QmTypes.h"

struct QNS_OBJECT;

constexpr QmUint64 QMK_FRAG_LIGHT_DEFAULT        = 0x10000ull;
constexpr QmUint64 QMK_FRAG_PARA_LIGHT_MASK      = 0x30000ull;
constexpr QmUint64 QMK_SHADER_REGIST_DRAWOBJ_END = 0xFFFFFFFFFFFFFFFFull;
constexpr QmUint32 g_QmkShaderRegistDrawObjMaxNum = 512;  // words before the end word

// 0x10000, 0x200010000, end.
extern const QmUint64 DefaultQmkShaderRegistDrawObjTbl[];

void     QmkFragLightInit();                 // 0x10000
QmUint64 QmkFragLightSet(QmUint64 word);     // returns the new word
QmUint64 QmkFragLightGet();
QmUint64 QmkFragLightSetAdd(QmUint64 bits);  // OR
QmUint64 QmkFragLightSetSub(QmUint64 bits);  // AND NOT
QmUint64 QmkFragParaLightInit();             // the whole word back to 0x10000
QmUint64 QmkFragParaLightSet(QmSint32 count);  // bits 16-17 = count limited to 0..3
QmSint32 QmkFragParaLightGet();

// 0: a model's shaders are built as soon as its profiles are registered;
// otherwise a later build of all pending profiles does it.
QmUint32 QmkGetBuildShaderSynchMode();
void     QmkSetBuildShaderSynchMode(QmUint32 bNotSynch);

// The table is used in place; the caller keeps it alive. Refused (0, the
// current table stays): null, or more than 512 words before the end word.
const QmUint64* QmkGetShaderRegistDrawObj();
QmUint32        QmkSetShaderRegistDrawObj(const QmUint64* table);

// Registers the object's standard-shader profiles under every word of the
// table: the last positive count, or -1 (none positive, or a null object).
QmSint32 QmkRegistObjectShaderProfilesGL(const QNS_OBJECT* obj);

// The standard shader's work buffer and sources, which the render system
// hands over under the transfer name "STD_SHADER_DATA_BUFF".
struct HarwStdShaderData {
    void*       workbuf;
    const char* vtxshaderbuf;
    const char* fragshaderbuf;
    QmUint32    vtxshadersize;
    QmUint32    fragshadersize;
};
extern const char* const QMK_STD_SHADER_DATA_NAME;  // "STD_SHADER_DATA_BUFF"

// Right after profiles were registered: when shaders are built at once (mode
// 0) and the shader data is there, builds the pending profiles. 1 when built.
QmUint32 QmkBuildShaderIfSynch();
