// Model shader settings: module globals valid for the whole run.
#include "QmkShaderSetting.h"
#include "QmkDataTransfer.h"
#include "Shader/qnShader.h"

// Both words carry a parallel-light count of 1 in bits 16-17, and the second adds bit 33. A loaded
// model is thus registered once per word.
const QmUint64 DefaultQmkShaderRegistDrawObjTbl[] = {0x0000000000010000ull, 0x0000000200010000ull,
                                                     QMK_SHADER_REGIST_DRAWOBJ_END};

namespace {

// ---- module state ----
QmUint64        _qmkFragLight = QMK_FRAG_LIGHT_DEFAULT;
// The sense is inverted: 0 means build at once, any other value means leave it for later.
QmUint32        g_QmkBuildShaderNotSynch = 0;
// Points at the caller's own table after a successful set, so it must never be null or lack the
// end word.
const QmUint64* g_QmkShaderRegistDrawObj = DefaultQmkShaderRegistDrawObjTbl;

}  // namespace

void QmkFragLightInit() { _qmkFragLight = QMK_FRAG_LIGHT_DEFAULT; }
QmUint64 QmkFragLightSet(QmUint64 word) { return _qmkFragLight = word; }
QmUint64 QmkFragLightGet() { return _qmkFragLight; }
QmUint64 QmkFragLightSetAdd(QmUint64 bits) { return _qmkFragLight |= bits; }
QmUint64 QmkFragLightSetSub(QmUint64 bits) { return _qmkFragLight &= ~bits; }
QmUint64 QmkFragParaLightInit() { return _qmkFragLight = QMK_FRAG_LIGHT_DEFAULT; }

QmUint64 QmkFragParaLightSet(QmSint32 count)
{
    // Limited before the shift, as 4 or more would spill into bit 18. Counts of -1 and 7 become 0
    // and 3.
    const QmUint64 n = count <= 0 ? 0 : (count > 3 ? 3 : QmUint64(count));
    // The other bits are kept: count 3 turns 0x200010000 into 0x200030000.
    return _qmkFragLight = (_qmkFragLight & ~QMK_FRAG_PARA_LIGHT_MASK) | (n << 16);
}

QmSint32 QmkFragParaLightGet() { return QmSint32((_qmkFragLight & QMK_FRAG_PARA_LIGHT_MASK) >> 16); }

QmUint32 QmkGetBuildShaderSynchMode() { return g_QmkBuildShaderNotSynch; }
void QmkSetBuildShaderSynchMode(QmUint32 bNotSynch) { g_QmkBuildShaderNotSynch = bNotSynch; }
const QmUint64* QmkGetShaderRegistDrawObj() { return g_QmkShaderRegistDrawObj; }

QmUint32 QmkSetShaderRegistDrawObj(const QmUint64* table)
{
    if (!table) return 0;
    // Index 512 is included, so 512 words followed by the end word still pass. The scan stops at
    // the end word, so a shorter table must contain one to stay within its bounds.
    for (QmUint32 n = 0; n <= g_QmkShaderRegistDrawObjMaxNum; ++n) {
        if (table[n] == QMK_SHADER_REGIST_DRAWOBJ_END) {
            g_QmkShaderRegistDrawObj = table;
            return 1;
        }
    }
    return 0;
}

QmSint32 QmkRegistObjectShaderProfilesGL(const QNS_OBJECT* obj)
{
    if (!obj) return -1;
    QmSint32 result = -1;
    // Has no limit of its own and relies on QmkSetShaderRegistDrawObj having found the end word.
    for (const QmUint64* word = g_QmkShaderRegistDrawObj; *word != QMK_SHADER_REGIST_DRAWOBJ_END; ++word) {
        const Sint32 n = qnRegistObjectShaderProfilesGL(obj, *word);
        // A count of 0 or less does not overwrite an earlier success: results 3 and then 0 return
        // 3.
        if (n > 0) result = n;
    }
    return result;
}

const char* const QMK_STD_SHADER_DATA_NAME = "STD_SHADER_DATA_BUFF";

QmUint32 QmkBuildShaderIfSynch()
{
    // In the other mode the profiles stay pending for a later build.
    if (QmkGetBuildShaderSynchMode() != 0) return 0;
    const auto* data = static_cast<const HarwStdShaderData*>(QmkTransferGetData(QMK_STD_SHADER_DATA_NAME, nullptr, nullptr));
    // Before the data has been handed over nothing is built and the profiles stay pending.
    if (!data) return 0;
    qnBuildShaderGL(data->workbuf, data->vtxshaderbuf, data->vtxshadersize, data->fragshaderbuf, data->fragshadersize);
    return 1;
}
