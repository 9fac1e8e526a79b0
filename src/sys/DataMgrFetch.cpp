// The fetch pre-draw of the data banks over the low-level library's lights,
// fog and initial-pose draws.
#include "DataMgrFetch.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "Draw/qnFog.h"
#include "Light/qnLight.h"
#include "Node/qnObject.h"
#include "PxError.h"

#include <GL/gl.h>

namespace {

const QNS_RGBA kWhite = {1.0f, 1.0f, 1.0f, 1.0f};

// Written by FetchBegin and read by FetchEnd: there is one saved box, so the two calls come in
// pairs and do not nest.
GLint s_savedScissor[4] = {0, 0, 0, 0};

QNS_LIGHT_PARALLEL ParallelLight()
{
    QNS_LIGHT_PARALLEL light{};
    const QNS_VECTOR dir = {0.0f, 0.0f, -1.0f};
    qnSetUpParallelLight(&light, &kWhite, 1.0f, &dir);
    return light;
}

QNS_LIGHT_POINT PointLight()
{
    QNS_LIGHT_POINT light{};
    const QNS_VECTOR pos = {0.0f, 0.0f, 0.0f};
    qnSetUpPointLight(&light, &kWhite, 1.0f, &pos, 1.0f, 2.0f);
    return light;
}

// Every shader variant the game draws with: 1 or 2 parallel lights with 0 to
// 3 point lights, each in four draw-flag forms.
void RenderFetchShader(DvObject3D* object, PxMatrix* m)
{
    qnPutFogSwitchGL(QNE_TRUE);
    const QNS_LIGHT_PARALLEL parallel = ParallelLight();
    const QNS_LIGHT_POINT point = PointLight();
    // Indexed by the number of lights: 2 parallel and 3 point lights give 0x20000 | 0xC0000 =
    // 0xE0000. Two times four light patterns in four forms make 32 draws an object.
    static const PxUint32 kParallelFlag[3] = {0, 0x10000, 0x20000};
    static const PxUint32 kPointFlag[4] = {0, 0x40000, 0x80000, 0xC0000};
    static const PxUint64 kForms[4] = {0x0ull, 0x03FDFC00800004C0ull, 0x20000000ull, 0x03FDFC00A00004C0ull};
    for (int np = 1; np <= 2; ++np) {
        for (int npt = 0; npt <= 3; ++npt) {
            int slot = 0;
            for (int i = 0; i < np; ++i, ++slot) {
                qnSetLight(QNE_LIGHT(slot), &parallel, QNF_LIGHTTYPE_PARALLEL);
                qnSetLightSwitch(QNE_LIGHT(slot), QNE_TRUE);
            }
            for (int i = 0; i < npt; ++i, ++slot) {
                qnSetLight(QNE_LIGHT(slot), &point, QNF_LIGHTTYPE_POINT);
                qnSetLightSwitch(QNE_LIGHT(slot), QNE_TRUE);
            }
            // Lights of the last pattern would stay on otherwise: 1 parallel with 3 points fills
            // slots 0 to 3, and the next pattern, 2 parallel with no point, needs slots 2 and 3
            // off again.
            for (; slot < QNE_LIGHT_MAX; ++slot) qnSetLightSwitch(QNE_LIGHT(slot), QNE_FALSE);
            qnPutLightSettings();
            const PxUint64 f = kParallelFlag[np] | kPointFlag[npt];
            for (PxUint64 form : kForms) object->DrawDirectInitialPose(m, QNF_DRAWOBJ(form | f));
        }
    }
    qnPutFogSwitchGL(QNE_FALSE);
}

void FetchBegin()
{
    glEnable(GL_SCISSOR_TEST);
    // The box has to be read before glScissor shrinks it to one pixel.
    glGetIntegerv(GL_SCISSOR_BOX, s_savedScissor);
    glScissor(0, 0, 1, 1);
    const QNS_LIGHT_PARALLEL parallel = ParallelLight();
    qnSetLight(QNE_LIGHT_0, &parallel, QNF_LIGHTTYPE_PARALLEL);
    qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
    qnPutLightSettings();
}

void FetchObject3D(DvObject3D* object, PxSint32 bank, PxSint32 objectNo)
{
    if (!object) return;
    if (DvTextureSystemGetLoadBackGroundEnable() && DvTextureSystemGetLoadBackGroundCopy()) return;
    // An object whose texture is not ready after the setup is passed over, not waited for; one
    // without a texture is drawn.
    if (DvTexture* tex = object->GetTexture()) {
        tex->_setup(PX_TRUE);
        if (!tex->_isTextureTransReady()) return;
    }
    DvModel* model = object->GetModel();
    const QNS_OBJECT* qn = model ? model->GetQnObject() : nullptr;
    if (!qn) return;
    PxMatrix m = PX_UNIT_MATRIX;
    // Moves the bounding sphere's centre to (0, 0, Radius), so the sphere spans z from 0 to twice
    // the radius. Centre (1, 2, 3) with radius 5 gives the offset (-1, -2, 2).
    m.m[12] = -qn->Center.x;
    m.m[13] = -qn->Center.y;
    m.m[14] = qn->Radius - qn->Center.z;
    RenderFetchShader(object, &m);
    // This only reports, and only for objects that got as far as the draw.
    if (DataMgr_HasFourMatrixVertex(qn)) {
        PxErrorPrint("QNS_OBJECT:4 matrix vertex!:Bank[%s] Object[%d]", String_GetDataBank(bank), int(objectNo));
    }
}

void FetchEnd()
{
    // Puts the saved box back and leaves the scissor test off, whatever it was before FetchBegin.
    glScissor(s_savedScissor[0], s_savedScissor[1], s_savedScissor[2], s_savedScissor[3]);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

PxBool DataMgr_HasFourMatrixVertex(const QNS_OBJECT* object)
{
    if (!object || !object->pSubobjList || !object->pVtxListPtrList) return PX_FALSE;
    for (Sint32 s = 0; s < object->nSubobj; ++s) {
        const QNS_SUBOBJ& sub = object->pSubobjList[s];
        if (!(sub.fType & QNF_SUBOBJTYPE_BLEND) || !sub.pMeshsetList) continue;
        for (Sint32 k = 0; k < sub.nMeshset; ++k) {
            const Sint32 v = sub.pMeshsetList[k].iVtxList;
            if (v < 0 || v >= object->nVtxList) continue;
            const QNS_VTXLISTPTR& ptr = object->pVtxListPtrList[v];
            // The type flag has to be tested before the cast below: it tells that pVtxList points
            // to a GL descriptor.
            if (!(ptr.fType & QNF_VTXTYPE_GL) || !ptr.pVtxList) continue;
            const auto* desc = static_cast<const QNS_VTXLIST_GL_DESC*>(ptr.pVtxList);
            if (!desc->pArray) continue;
            for (Sint32 a = 0; a < desc->nArray; ++a) {
                // A size of 3 passes and 4 is caught; one such array settles the answer for the
                // whole object.
                if ((desc->pArray[a].Type & QNF_VTXARRAY_MTXIDX) && desc->pArray[a].Size > 3) return PX_TRUE;
            }
        }
    }
    return PX_FALSE;
}

void DataMgr_RegistFetchHooks()
{
    // Starts from a copy of the current table because the set call replaces all of it.
    DataMgrEngineHooks hooks = DataMgr_GetEngineHooks();
    hooks.FetchBegin = &FetchBegin;
    hooks.FetchObject3D = &FetchObject3D;
    hooks.FetchEnd = &FetchEnd;
    DataMgr_SetEngineHooks(&hooks);
}
