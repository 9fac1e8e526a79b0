// Fuzz entry for the effect-data and resource-pack readers. An input whose
// first four bytes are "FBRS" is a resource pack, attached to a small fixed
// effect; any other input is effect data. What is accepted must solve again
// to the same header without change, and is then played for some frames with
// every trunk; afterwards every runtime-heap byte the play took is back.
#include "../FnkFuzzSupport.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "QmkHeap.h"
#include "QmkServer.h"
#include "QmkSpangleBase.h"
#include "QmkSystem.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using fnkfuzz::Check;
using fnkfuzz::HeapInUse;


class Renderable : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    static QmkSpangleBase* SetUp() { return new Renderable(); }
    template <int Id> static QmUint32 GetId() { return Id; }
};

class Resource : public QmkEssenceBase {
public:
    QmUint32 GetMatchingId() override { return QMK_TAG('T', 'E', 'S', 'T'); }
    QmUint32 AttachChunkData(QmChunk*) override { return 1; }
    static QmkEssenceBase* SetUp(QmChunk*) { return new Resource(); }
    static QmUint32 GetId() { return QMK_TAG('T', 'E', 'S', 'T'); }
};

// A module that reads every parameter word it was given and the nested set
// of its first word, as the parameter modules do.
class Reader : public _fnkMomBase {
public:
    Reader(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l) { SetIsDraw(); }
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new Reader(t, b, l); }
    static QmUint32 GetId() { return 900; }
    void Exec(QmMatrix* m, float) override
    {
        QmUint32 sum = 0;
        for (QmUint32 i = 0; i < GetParamNum(); ++i) sum += GetParam()[i].fnd_u32;
        if (GetParamNum() > 0)
            if (_fndMomParamSet* set = GetDataInstance()->GetParamSet(&GetParam()[0]))
                for (QmUint32 i = 0; i < set->ParamNum; ++i) sum += set->pParam.Get()[i].fnd_u32;
        m->m[0] += float(sum & 1) * 0.0f;
        DetachCoordinate();
    }
};

struct Runtime {
    Runtime() : area(std::aligned_alloc(64, 8u << 20))
    {
        QmkInitQuillmarkSystem(area, 8u << 20);
        essences = new QmkEssenceServer();
        spangles = new QmkSpangleServer(0);
        moms = new FnkMomServer();
        essences->AttachEssence(Resource::SetUp, Resource::GetId);
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<0>);
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<4>);
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<5>);
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<7>);
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<8>);
        moms->AttachMomentum(Reader::SetUp, Reader::GetId);
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
    }
    void* area;
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer* moms;
};

// One trunk, one branch, one primitive leaf with a texture entry per index 0-3.
const uint8_t kFixedEffect[] = {
#include "FnkDataFuzzEffect.inc"
};

void Play(FnkDataInst& data)
{
    for (QmUint32 t = 0; t < data.GetTrunkDataNum() && t < 4; ++t) {
        FnkTrunk trunk(1.0f);
        if (!trunk.Start(&data, t, nullptr, nullptr, nullptr)) continue;
        for (int f = 0; f < 24 && !trunk.CheckFinish(); ++f) {
            trunk.ServerExec(1.0f);
            if (f == 3) trunk.ServerExec(0.5f);
            trunk.ServerDraw();
            trunk.ServerPostExec();
            if (f == 5) trunk.StartBranch(-1, true);
            if (f == 7) trunk.SetCurrentMomlistId(-1, 0, 1);
            if (f == 9) trunk.FinishBranch(-1, false);
            trunk.IsEnd();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Runtime* runtime = new Runtime;
    (void)runtime;
    if (size > (1u << 20)) return 0;
    const size_t heapBefore = HeapInUse();
    const fnkfuzz::Exact image(data, size);
    QmChunk* chunk = image.As<QmChunk>();
    const bool isPack = size >= 4 && std::memcmp(data, "FBRS", 4) == 0;
    if (isPack) {
        const fnkfuzz::Exact effect(kFixedEffect, sizeof kFixedEffect);
        {
            FnkDataInst inst(effect.As<QmChunk>(), QmUint32(sizeof kFixedEffect), 0, 0);
            Check(inst.GetTrunkDataNum() == 1);
            inst.AttachResource(chunk, QmUint32(size));
            if (_fbrHeader* h = FnkSolveChunkFBRS(chunk, QmUint32(size))) {
                const fnkfuzz::Exact solved = image;
                Check(FnkSolveChunkFBRS(chunk, QmUint32(size)) == h);
                Check(image == solved);
            }
            Play(inst);
        }
    } else {
        const fnkfuzz::Exact before = image;
        _fndHeader* h = FnkSolveChunkFBDA(chunk, QmUint32(size));
        if (!h) {
            Check(image == before);
        } else {
            const fnkfuzz::Exact solved = image;
            Check(FnkSolveChunkFBDA(chunk, QmUint32(size)) == h);
            Check(image == solved);
            FnkDataInst inst(chunk, QmUint32(size), 0, 0);
            Play(inst);
        }
    }
    Check(HeapInUse() == heapBefore);
    return 0;
}
