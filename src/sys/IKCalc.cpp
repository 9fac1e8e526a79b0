// IK solvers and the node evaluation with IK hooks, over the low-level
// graphics library's node table and TRS lists. Matrices are column-major
// model-space matrices; bones lie along their local X axis.
// Sections: [helpers] [solvers] [node evaluation]
#include "IKControler.h"

#include "DvMatrixShot.h"
#include "DvModel.h"
#include "Math/qnMath.h"
#include "Matrix/qnMatrixPalette.h"
#include "Node/qnMotion.h"
#include "Node/qnObject.h"

#include <cmath>

// ---- [helpers] -------------------------------------------------------------------
namespace {

// The library's IK node kinds: roots of its two-bone and one-bone chains and
// the nodes they compute.
constexpr PxUint32 kLibIK2BoneRoot = 0x8000;
constexpr PxUint32 kLibIK1BoneRoot = 0x4000;
constexpr PxUint32 kLibIKMask = 0x1E000;
constexpr PxUint32 kBaseRotation = 0x1000;
constexpr PxUint32 kNormalizeColumn0 = 0x40000;   // << 1, << 2 for columns 1, 2

QNS_MATRIX* Q(PxMatrix* m) { return m->QNGLCast(); }
const QNS_MATRIX* Q(const PxMatrix* m) { return m->QNGLCast(); }

// p transformed as a point (with the translation).
PxVector TransformPoint(const PxMatrix& m, const PxVector& p)
{
    PxVector r;
    for (int k = 0; k < 3; ++k) (&r.x)[k] = m.m[k] * p.x + m.m[4 + k] * p.y + m.m[8 + k] * p.z + m.m[12 + k];
    r.w = 1.0f;
    return r;
}

// v turned by the 3x3 part of m.
PxVector Rotate(const PxMatrix& m, const PxVector& v)
{
    PxVector r;
    for (int k = 0; k < 3; ++k) (&r.x)[k] = m.m[k] * v.x + m.m[4 + k] * v.y + m.m[8 + k] * v.z;
    r.w = 0.0f;
    return r;
}

PxVector Cross(const PxVector& a, const PxVector& b)
{
    return PxVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

float Length(const QNS_VECTORFAST& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// M = parent × translate(t).
void ParentTranslate(PxMatrix* m, const PxMatrix* parent, const QNS_TRS& trs)
{
    qnTranslateMatrix(Q(m), Q(parent), trs.Translation.x, trs.Translation.y, trs.Translation.z);
}

// The up vector of IKUPVEC_MOTION: (x, y, 0) turned by joint 1's own rotation.
PxVector MotionUp(const QNS_TRS& trs, float x, float y)
{
    PxMatrix rot;
    qnMakeQuaternionMatrix(Q(&rot), &trs.Rotation);
    return Rotate(rot, PxVector(x, y, 0.0f, 0.0f));
}

// The twist of the up-vector rules; IKUPVEC_ANGLE needs no up vector.
void ApplyUpVector(const IKSetupData& d, PxMatrix* jnt1, const PxMatrix& inv, const QNS_TRS& trs,
                   const PxVector& e, float motionX, float motionY)
{
    switch (d.upvec_type) {
    case IKUPVEC_ANGLE:
        qnRotateXMatrix(Q(jnt1), Q(jnt1), d.upvec_angle);
        break;
    case IKUPVEC_VEC: {
        const PxVector u = TransformPoint(inv, d.upvec_vec);
        SetUpVectorRotation(jnt1, &inv, &trs, &e, &u);
        break;
    }
    case IKUPVEC_MOTION: {
        const PxVector u = MotionUp(trs, motionX, motionY);
        SetUpVectorRotation(jnt1, &inv, &trs, &e, &u);
        break;
    }
    }
}

// Joint 2 and the effector of the chain at jnt1idx, or false when the node
// table does not hold them.
bool ChainOf(const QNS_OBJECT* obj, int jnt1idx, int* jnt2idx, int* effidx)
{
    if (!obj || jnt1idx < 0 || jnt1idx >= obj->nNode) return false;
    *jnt2idx = obj->pNodeList[jnt1idx].iChild;
    if (*jnt2idx < 0 || *jnt2idx >= obj->nNode) return false;
    *effidx = obj->pNodeList[*jnt2idx].iChild;
    return *effidx >= 0 && *effidx < obj->nNode;
}

void Calc2Bone(const IKSetupData& d, const PxVector& target, float motionX, float motionY, PxMatrix* jnt1,
               PxMatrix* jnt2, const QNS_OBJECT* obj, const QNS_TRS* trslist, int jnt1idx)
{
    int jnt2idx, effidx;
    if (!ChainOf(obj, jnt1idx, &jnt2idx, &effidx)) return;
    PxMatrix inv;
    qnInvertMatrix(Q(&inv), Q(jnt1));
    const PxVector e = TransformPoint(inv, target);
    const float leff = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    const float lbone1 = Length(trslist[jnt2idx].Translation);
    const float lbone2 = Length(trslist[effidx].Translation);
    // θ1 at joint 1 between bone 1 and the target line, θ2 at joint 2 between
    // the bones; out of reach the cosines clamp and the chain goes straight.
    float s1, c1, s2, c2;
    qnCalcCosineTheorem2(&s1, &c1, &s2, &c2, lbone1, leff, lbone2);

    const QNS_VECTOR aim = {e.x, e.y, e.z};
    qnAdjustMatrixXaxis(Q(jnt1), &aim);
    ApplyUpVector(d, jnt1, inv, trslist[jnt1idx], e, motionX, motionY);
    qnRotateXMatrix(Q(jnt1), Q(jnt1), d.add_angle);
    qnRotateZMatrixSinCosFast(Q(jnt1), d.zpref ? s1 : -s1, c1);

    const QNS_VECTORFAST& t2 = trslist[jnt2idx].Translation;
    qnTranslateMatrix(Q(jnt2), Q(jnt1), t2.x, t2.y, t2.z);
    if (d.zpref) qnRotateZMatrixSinCosFast(Q(jnt2), -s2, -c2);   // θ2 + 180°
    else qnRotateZMatrixSinCosFast(Q(jnt2), s2, -c2);            // 180° − θ2
}

}  // namespace

// ---- [solvers] -------------------------------------------------------------------
void SetUpVectorRotation(PxMatrix* jnt1, const PxMatrix* jnt1inv, const QNS_TRS* /*jnt1trs*/, const PxVector* eff,
                         const PxVector* upvec)
{
    // Joint 1's present Z axis, seen in the frame of eff and upvec.
    const PxVector z = Rotate(*jnt1inv, Rotate(*jnt1, PxVector(0.0f, 0.0f, 1.0f, 0.0f)));
    PxVector n = Cross(*eff, *upvec);
    n.Unit();
    const float c = z.Dot(&n);
    float s = 0.0f;
    if (c > -1.0f && c < 1.0f) s = std::sqrt(1.0f - c * c);
    const PxVector zn = Cross(z, n);
    if (eff->Dot(&zn) < 0.0f) s = -s;
    qnRotateXMatrixSinCos(Q(jnt1), Q(jnt1), s, c);
}

void IKCalc2Bone(IKSetupData* ikdata, PxMatrix* jnt1, PxMatrix* jnt2, const QNS_OBJECT* obj,
                 const QNS_TRS* trslist, int jnt1idx)
{
    if (!ikdata || !jnt1 || !jnt2 || !trslist) return;
    Calc2Bone(*ikdata, ikdata->eff, 0.0f, 3.0f, jnt1, jnt2, obj, trslist, jnt1idx);
}

void IKCalc2BoneEffOffset(const PxVector* eff_pos, IKSetupData* ikdata, PxMatrix* jnt1, PxMatrix* jnt2,
                          const QNS_OBJECT* obj, const QNS_TRS* trslist, int jnt1idx)
{
    if (!eff_pos || !ikdata || !jnt1 || !jnt2 || !trslist) return;
    const PxVector target(eff_pos->x + ikdata->eff.x, eff_pos->y + ikdata->eff.y, eff_pos->z + ikdata->eff.z);
    Calc2Bone(*ikdata, target, 5.0f, 3.0f, jnt1, jnt2, obj, trslist, jnt1idx);
}

void IKCalc1Bone(IKSetupData* ikdata, PxMatrix* jnt1, const QNS_OBJECT* obj, const QNS_TRS* trslist, int jnt1idx)
{
    if (!ikdata || !jnt1 || !obj || !trslist || jnt1idx < 0 || jnt1idx >= obj->nNode) return;
    PxMatrix inv;
    qnInvertMatrix(Q(&inv), Q(jnt1));
    const PxVector e = TransformPoint(inv, ikdata->eff);
    const QNS_VECTOR aim = {e.x, e.y, e.z};
    qnAdjustMatrixXaxis(Q(jnt1), &aim);
    ApplyUpVector(*ikdata, jnt1, inv, trslist[jnt1idx], e, 5.0f, 13.0f);
    qnRotateXMatrix(Q(jnt1), Q(jnt1), ikdata->add_angle);
}

// ---- [node evaluation] -----------------------------------------------------------
void IKNnCalcMatrixListTRSList(PxMatrix* mtxlist, const QNS_OBJECT* obj, const QNS_TRS* trslist,
                               const PxMatrix* basemtx, const IKNodeTree* nodeflag)
{
    if (!mtxlist || !obj || !trslist || !qnCheckNodeTree(obj, nullptr)) return;
    PxMatrix unit;
    qnMakeUnitMatrix(Q(&unit));
    const PxMatrix* base = basemtx ? basemtx : &unit;
    const QNS_NODE* nodes = obj->pNodeList;
    const auto parentOf = [&](int i) { return nodes[i].iParent >= 0 ? &mtxlist[nodes[i].iParent] : base; };

    // Set after a chain is solved at its effector: the effector is evaluated
    // once more from its new parent, without a second callback.
    bool skip = false;
    for (int i = 0; i < obj->nNode; ++i) {
        const QNS_NODE& node = nodes[i];
        PxMatrix& M = mtxlist[i];
        const PxMatrix* parent = parentOf(i);
        const IKNodeTree* tree = nodeflag ? &nodeflag[i] : nullptr;
        const eIKNodeFlag flag = tree ? tree->IKFlag : IKNODE_NONE;

        if (flag == IKNODE_2BONE_JNT1 && tree->pData && node.iChild >= 0) {
            ParentTranslate(&M, parent, trslist[i]);
            IKCalc2Bone(tree->pData, &M, &mtxlist[node.iChild], obj, trslist, i);
            continue;
        }
        if (flag == IKNODE_2BONE_JNT2) continue;
        if (flag == IKNODE_1BONE_JNT && tree->pData) {
            ParentTranslate(&M, parent, trslist[i]);
            IKCalc1Bone(tree->pData, &M, obj, trslist, i);
            continue;
        }

        const PxUint32 type = node.fType;
        if (type & kLibIKMask) {
            const int child = node.iChild;
            const int grandchild = child >= 0 ? nodes[child].iChild : -1;
            if ((type & kLibIK2BoneRoot) && grandchild >= 0) {
                M = *parent;
                qnCalcMatrixTRSList2BoneSIIK(Q(&M), Q(&mtxlist[child]), Q(&mtxlist[grandchild]), obj, trslist,
                                             Q(base), i);
            } else if (!(type & kLibIK2BoneRoot) && (type & kLibIK1BoneRoot) && child >= 0) {
                M = *parent;
                qnCalcMatrixTRSList1BoneSIIK(Q(&M), Q(&mtxlist[child]), obj, trslist, Q(base), i);
            }
            continue;
        }

        // The normal rule: S × translate(t), orientation rule, × R(q) × S(s).
        const QNS_TRS& trs = trslist[i];
        ParentTranslate(&M, parent, trs);
        if (type & kBaseRotation) {
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) M.m[4 * c + r] = base->m[4 * c + r];
        } else {
            for (int c = 0; c < 3; ++c) {
                if (!(type & (kNormalizeColumn0 << c))) continue;
                float* col = &M.m[4 * c];
                const float len = std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
                if (len > 0.0f)
                    for (int r = 0; r < 3; ++r) col[r] /= len;
            }
        }
        qnQuaternionMatrix(Q(&M), Q(&M), &trs.Rotation);
        qnScaleMatrix(Q(&M), Q(&M), trs.Scaling.x, trs.Scaling.y, trs.Scaling.z);

        if (skip) {
            skip = false;
            continue;
        }
        if (!tree || !tree->func) continue;
        if (flag == IKNODE_2BONE_CALLBACK || flag == IKNODE_1BONE_CALLBACK) {
            // The joints are the nodes right before the effector; a table that
            // does not hold them keeps the animated pose.
            const int jnt = i - (flag == IKNODE_2BONE_CALLBACK ? 2 : 1);
            if (jnt < 0 || !tree->pData) continue;
            if (flag == IKNODE_2BONE_CALLBACK && nodes[jnt].iChild < 0) continue;
            if (!tree->func(&M, tree->pData, i, tree->funcdata)) continue;
            PxMatrix& J = mtxlist[jnt];
            ParentTranslate(&J, parentOf(jnt), trslist[jnt]);
            if (flag == IKNODE_2BONE_CALLBACK) IKCalc2Bone(tree->pData, &J, &mtxlist[nodes[jnt].iChild], obj, trslist, jnt);
            else IKCalc1Bone(tree->pData, &J, obj, trslist, jnt);
            --i;
            skip = true;
        } else if (flag == IKNODE_CALLBACK) {
            tree->func(&M, nullptr, i, tree->funcdata);
        }
    }
}

PxSint32 IKMatrixShotMakeByPostureShot(DvQnMatrixShot* motion_shot, const DvModel* model,
                                       const DvPostureShot* posture_shot, const IKNodeTree* nodeFlag)
{
    const QNS_OBJECT* obj = model ? model->GetQnObject() : nullptr;
    if (!motion_shot || !obj || !posture_shot) return 1;
    // The shot and the posture were laid out for this model; a mismatch would overrun them.
    if (motion_shot->m_nNode != obj->nNode || posture_shot->num_node != obj->nNode) return 1;
    IKNnCalcMatrixListTRSList(motion_shot->m_pMtxList, obj, posture_shot->posture, nullptr, nodeFlag);
    return 1;
}
