// Fuzz entry for the model-image loaders: the first four bytes give the
// offset of the record, the rest is the image. Whatever loads is then posed,
// so a model or motion the loader accepts must also be safe to walk. The
// image and each record block lie in blocks of exactly their size, so a read
// past the image or a write past the size a loader asked for is seen.
#include "../FuzzExact.h"
#include "Matrix/qnMatrixPalette.h"
#include "Node/qnObjectLoader.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

// Three nodes in a chain, for motions that arrive without a model.
QNS_OBJECT* SmallModel()
{
    static QNS_NODE nodes[3];
    static QNS_OBJECT obj;
    for (int i = 0; i < 3; ++i) {
        nodes[i] = {};
        nodes[i].iMatrix = Sint16(i);
        nodes[i].iParent = Sint16(i - 1);
        nodes[i].iChild = Sint16(i < 2 ? i + 1 : -1);
        nodes[i].iSibling = -1;
        nodes[i].Scaling = {1, 1, 1};
        nodes[i].InvInitMtx = qngUnitMatrix;
    }
    nodes[1].fType = QNF_NODETYPE_SIIK_1BONE_JOINT;
    nodes[2].fType = QNF_NODETYPE_SIIK_EFFECTOR;
    obj = {};
    obj.nNode = 3;
    obj.pNodeList = nodes;
    obj.nMtxPal = 3;
    return &obj;
}

template <class T, class F>
T* LoadInto(std::optional<fuzzsupport::Exact>& block, F load, void* image, Uint32 size, Uint32 off)
{
    const Uint32 need = load(nullptr, 0, image, size, off, nullptr);
    if (need == 0) return nullptr;
    block.emplace(size_t(need));
    T* out = nullptr;
    if (load(block->Data(), need, image, size, off, &out) != need) __builtin_trap();
    return out;
}

void Pose(const QNS_OBJECT* obj, const QNS_MOTION* mot)
{
    std::vector<QNS_MATRIX> pal(size_t(obj->nMtxPal > 0 ? obj->nMtxPal : 0) + 1);
    std::vector<QNS_MATRIX> list(size_t(obj->nNode) + 1);
    std::vector<QNS_TRS> trs(size_t(obj->nNode) + 1);
    std::vector<QNF_NODESTATUS> status(size_t(obj->nNode) + 1, 0);
    QNS_MATRIX stackBuf[64];
    QNS_MATRIXSTACK stk;
    qnSetUpMatrixStack(&stk, stackBuf, 64);
    qnCalcMatrixPalette(pal.data(), status.data(), obj, nullptr, &stk, 0x2);
    qnCalcMatrixList(list.data(), obj, nullptr);
    qnCalcTRSList(trs.data(), obj);
    qnCalcMatrixPaletteTRSList(pal.data(), nullptr, obj, trs.data(), nullptr, &stk, 0);
    if (!mot) return;
    for (Float f : {-3.0f, 0.0f, 7.5f, 1000.0f}) {
        qnCalcMatrixPaletteMotion(pal.data(), status.data(), obj, mot, f, nullptr, &stk, 0);
        qnCalcMatrixListMotion(list.data(), obj, mot, f, nullptr);
        qnCalcTRSListMotion(trs.data(), obj, mot, f);
        qnBlendMotion(trs.data(), trs.data(), obj, mot, f, QNE_MOTIONBLEND_ADD_ALL);
        qnCalcNodeHideMotion(status.data(), obj->nNode, mot, f);
        if (obj->nNode > 0) {
            QNS_MATRIX one;
            qnCalcNodeMatrixMotion(&one, obj, obj->nNode - 1, mot, f, nullptr);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20)) return 0;
    Uint32 off;
    std::memcpy(&off, data, 4);
    const Uint32 bytes = Uint32(size - 4);
    const fuzzsupport::Exact image(data + 4, bytes);

    std::optional<fuzzsupport::Exact> objBlock, motBlock, nameBlock, texBlock, tgtBlock;
    QNS_OBJECT* obj = LoadInto<QNS_OBJECT>(objBlock, qnLoadObjectImage, image.Data(), bytes, off);
    QNS_MOTION* mot = LoadInto<QNS_MOTION>(motBlock, qnLoadMotionImage, image.Data(), bytes, off);
    QNS_NODENAMELIST* names = LoadInto<QNS_NODENAMELIST>(nameBlock, qnLoadNodeNameListImage, image.Data(), bytes, off);
    LoadInto<QNS_TEXFILELIST>(texBlock, qnLoadTexFileListImage, image.Data(), bytes, off);
    QNS_MORPHTARGETLIST* targets =
        LoadInto<QNS_MORPHTARGETLIST>(tgtBlock, qnLoadMorphTargetListImage, image.Data(), bytes, off);
    if (targets) {
        // Every accepted target list is a table of GL lists, each with its arrays inside the image.
        for (Sint32 t = 0; t < targets->nMorphTarget; ++t)
            for (Sint32 i = 0; i < targets->pMorphTargetPtrList[t].nVtxList; ++i) {
                const QNS_VTXLISTPTR& e = targets->pMorphTargetPtrList[t].pMorphTarget[i];
                if (e.pVtxList && !(e.fType & QNF_VTXTYPE_GL)) __builtin_trap();
            }
    }
    if (names) {
        qnGetNodeIndex(names, "node");
        qnGetNodeName(names, 1);
    }
    if (obj) {
        if (!qnCheckObject(obj)) __builtin_trap();  // the loader let through what the library refuses
        Pose(obj, mot);
    }
    if (mot) Pose(SmallModel(), mot);
    return 0;
}
