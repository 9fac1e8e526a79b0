// One frame of the swing joints for 32 chains of 8 joints (Pre, Exec, the
// node evaluation with the swing callback on the joints' nodes, ExecPost),
// against two references in the same run: the plain evaluation of the same
// nodes without swinging, and the callback as a plain loop that scans the
// whole joint array for each swung node.
#include "DvMatrixShot.h"
#include "PxMatrix.h"
#include "QmkSystem.h"
#include "kine/qmk_kp4_joint_util.h"
#include "kine/sgl_kp4_swingjoint.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kChains = 32, kJoints = 8;
constexpr int kPerChain = kJoints + 1;   // an anchor, then the chain's nodes
constexpr int kNodes = 1 + kChains * kPerChain;

struct Rig {
    std::vector<unsigned char> runtime = std::vector<unsigned char>(16 << 20);
    std::vector<PxMatrix> list = std::vector<PxMatrix>(kNodes);
    std::vector<int> parent = std::vector<int>(kNodes, -1);
    std::vector<PxVector> offset = std::vector<PxVector>(kNodes, PxVector(1, 0, 0));
    std::vector<bool> swung = std::vector<bool>(kNodes, false);
    std::vector<uint8_t> image;
    std::unique_ptr<SglKp4SwingJoint> joint;

    Rig()
    {
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
        std::vector<SglKp4SwingJoint::SglKp4SwingJointParam> chains;
        for (int c = 0; c < kChains; ++c) {
            const int anchor = 1 + c * kPerChain;
            parent[size_t(anchor)] = 0;
            offset[size_t(anchor)] = PxVector(0, 0, float(c));
            for (int k = 1; k <= kJoints; ++k) {
                parent[size_t(anchor + k)] = anchor + k - 1;
                swung[size_t(anchor + k)] = true;
            }
            SglKp4SwingJoint::SglKp4SwingJointParam p{};
            p.iStartNode = anchor + 1;
            p.iEndNode = anchor + kJoints;
            p.iJointType = 1;
            p.fLength = 1.0f;
            p.fWaight = 1.0f;
            p.fAirRegist = 0.1f;
            p.fGravRate = 1.0f;
            p.fColRadius = 0.1f;
            p.iPushCol = 1;
            p.iLimit = 90;
            p.fConnectSpring = 0.1f;
            p.iNextListConnect = c + 1 < kChains;
            p.iPreListConnect = c > 0;
            chains.push_back(p);
        }
        SglJointCollision ball{};
        ball.type = SGLJOINT_CAP_GLOBAL;
        ball.rad = 2.0f;
        ball.pos0 = ball.pos1 = PxVector(4, -4, 16);
        SglKp4SwingJoint::_AppendUserParam h{};
        h.nParam = kChains;
        h.pParamArray = chains.data();
        h.nCollision = 1;
        h.pCollisionArray = &ball;
        image = MakeSglSwingJointImage(&h);
        Evaluate(nullptr);
        joint.reset(new SglKp4SwingJoint(image.data(), image.size(), nullptr, 0, list.data(), kNodes));
        Frame(SglKp4SwingJointCallBackFunc);   // the first frame puts the joints to rest
    }
    ~Rig()
    {
        joint.reset();
        QmkExitQuillmarkSystem();
    }
    // Parent before child, the callback right after each swung node.
    void Evaluate(DvModelFunction callback)
    {
        for (int n = 0; n < kNodes; ++n) {
            const int p = parent[size_t(n)];
            if (p < 0) PxMatrixUnit(list[size_t(n)]);
            else PxMatrixTranslate(list[size_t(n)], offset[size_t(n)], list[size_t(p)]);
            if (callback && swung[size_t(n)]) callback(n, &list[size_t(n)], uintptr_t(joint.get()));
        }
    }
    void Frame(DvModelFunction callback)
    {
        joint->Pre(nullptr);
        joint->Exec(nullptr);
        Evaluate(joint->IsReset() ? nullptr : callback);
        joint->ExecPost(nullptr);
    }
};

// The callback as the plain loop: every joint looked at for every swung node.
void ScanCallBack(PxSint32 node, PxMatrix* matrix, uintptr_t param)
{
    auto* s = reinterpret_cast<SglKp4SwingJoint*>(param);
    PxMatrix body;
    PxMatrixUnit(body);
    for (PxSint32 k = 0; k < s->GetJointNum(); ++k) {
        CSwingJoint* j = s->GetJoint(k);
        if (j->GetPartNo() != node) continue;
        j->Calc(&body);
        CopyMatrixRotation(matrix, j->GetCalcMatrix());
    }
}

void BM_SwingChains(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        rig.Frame(SglKp4SwingJointCallBackFunc);
        benchmark::DoNotOptimize(rig.list[kNodes - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kChains * kJoints);
}
BENCHMARK(BM_SwingChains);

void BM_SwingChainsScanningEveryJoint(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        rig.Frame(ScanCallBack);
        benchmark::DoNotOptimize(rig.list[kNodes - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kChains * kJoints);
}
BENCHMARK(BM_SwingChainsScanningEveryJoint);

void BM_SwingNodesPlainEvaluation(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        rig.Evaluate(nullptr);
        benchmark::DoNotOptimize(rig.list[kNodes - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kChains * kJoints);
}
BENCHMARK(BM_SwingNodesPlainEvaluation);

}  // namespace
