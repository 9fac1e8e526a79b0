// Fuzz entry for the parameter modules: the input is effect data whose
// module records name parameter modules. What the reader accepts is played
// for some frames with every parameter module registered, a camera in the
// environment, controls sent to every module and time rates that pause and
// race; afterwards every runtime-heap byte the play took is back.
#include "../FnkFuzzSupport.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmParamRegister.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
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

struct Runtime {
    Runtime() : area(std::aligned_alloc(64, 8u << 20))
    {
        QmkInitQuillmarkSystem(area, 8u << 20);
        essences = new QmkEssenceServer();
        spangles = new QmkSpangleServer(0);
        moms = new FnkMomServer();
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<0>);
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<4>);
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<5>);
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<7>);
        spangles->AttachSpangle(Renderable::SetUp, Renderable::GetId<8>);
        FnmRegisterParamMomentums(moms);
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
    }
    void* area;
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer* moms;
};

// The registry is handed to each trunk: in a program shared with other fuzz
// entries the process defaults may be another entry's.
void Play(FnkDataInst& data, FnkMomServer* moms)
{
    if (QmkEnv* env = QmkEnvGet())
        if (QmkCamera* cam = env->GetCamera()) {
            cam->SetPosition(3.0f, 4.0f, 20.0f);
            cam->SetTarget(0.0f, 0.0f, 0.0f);
        }
    for (QmUint32 t = 0; t < data.GetTrunkDataNum() && t < 4; ++t) {
        FnkTrunk trunk(1.0f);
        if (!trunk.Start(&data, t, nullptr, moms, nullptr)) continue;
        for (int f = 0; f < 40 && !trunk.CheckFinish(); ++f) {
            const float rate = f == 3 ? 0.0f : (f == 11 ? 2.5f : 1.0f);
            trunk.ServerExec(rate);
            trunk.ServerDraw();
            trunk.ServerPostExec();
            if (f == 5) trunk.SetMomentumControlId(-1, 0, 1, f);
            if (f == 6) trunk.SetMomentumControlId(-1, 0, 0, 0x0F);
            if (f == 7) trunk.SetMomentumControlId(-1, 0, 1, 0x7FFFFFFF);
            if (f == 9) trunk.SetCurrentMomlistId(-1, 0, 1);
        }
    }
    if (QmkEnv* env = QmkEnvGet()) env->ClearLightData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Runtime* runtime = new Runtime;
    if (size > (1u << 20)) return 0;
    const size_t heapBefore = HeapInUse();
    const fnkfuzz::Exact image(data, size);
    QmChunk* chunk = image.As<QmChunk>();
    if (FnkSolveChunkFBDA(chunk, QmUint32(size))) {
        FnkDataInst inst(chunk, QmUint32(size), 0, 0);
        Play(inst, runtime->moms);
    }
    Check(HeapInUse() == heapBefore);
    return 0;
}
