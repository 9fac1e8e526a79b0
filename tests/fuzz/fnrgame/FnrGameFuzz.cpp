// Fuzz entry for the game's frame-buffer copy (810004), texture swap
// (810003), motion sets (10103, 5000) and light particles (10155): effect data
// that the reader accepts is played for some frames with these and the
// engine's modules registered, a pack of two plain resources and two texture
// lists attached and the camera set; queued particles are read as a drawer
// would, and what joins the sort order is asked its depth and drawn (no render
// buffer is registered, so no GL is reached). Afterwards every runtime-heap
// byte the play took is back.
#include "FbdaWriter.h"
#include "../FnkFuzzSupport.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmGeometry.h"
#include "FnmParamRegister.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkServer.h"
#include "QmkSortManager.h"
#include "QmkSpanglePrimitive.h"
#include "QmkSystem.h"
#include "fnr/FnrLightParticleMom.h"
#include "fnr/FnrMotionMom.h"
#include "fnr/FnrTextureCopyMom.h"
#include "fnr/FnrTextureSwapMom.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using fnkfuzz::Check;


// Reads every queued particle, then forgets the queue: no GL.
class ParticleReader : public QmkSpanglePrimitive {
public:
    void ServerDraw(uint8_t) override
    {
        float sum = 0.0f;
        for (const _qmkEntryPrimitive* e = _Top; e; e = e->_Next) {
            if (e->_Type == QMK_PRIM_ENTRY_LIGHTPARTICLE) {
                const auto* entry = static_cast<const _qmkPrimEntryLightParticle*>(e->_Data);
                Check(entry->_Point <= FNM_VERTEX_POOL_MAX);
                for (QmUint32 i = 0; i < entry->_Point; ++i) sum += entry->_Primitive[i]._x + float(entry->_Primitive[i]._nSlant);
            }
        }
        volatile float keep = sum;
        (void)keep;
        for (_qmkEntryPrimitive* e = _Top; e;) {
            _qmkEntryPrimitive* next = e->_Next;
            if (e != &_ReservedEntry) QmkHeapFree(e);
            e = next;
        }
        _Top = _Current = nullptr;
    }
    static QmkSpangleBase* SetUp() { return new ParticleReader(); }
    static QmUint32 GetId() { return 8; }
};

// A model renderable that answers node matrices and takes motion frames.
class ModelStandIn : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    static QmkSpangleBase* SetUp() { return new ModelStandIn(); }
    static QmUint32 GetId() { return 0; }
};

// What joins the sort order is asked its depths and drawn at once.
class DrawingSort : public QmkSpangleSortManager {
public:
    explicit DrawingSort(QmSint32 n) : QmkSpangleSortManager(n) {}
    QmUint32 AttachSpangle(QmkSpangleBase* s) override
    {
        if (!s) return 0;
        QmkCamera* cam = QmkEnvGet()->GetCamera();
        volatile float d = s->GetZDistanceToCamera(cam) + s->GetDistanceToCamera(cam);
        (void)d;
        s->ServerDraw(0);
        return 1;
    }
};

class Plain : public QmkEssenceBase {
public:
    QmUint32 GetMatchingId() override { return QMK_TAG('T', 'E', 'S', 'T'); }
    QmUint32 AttachChunkData(QmChunk*) override { return 1; }
    static QmkEssenceBase* SetUp(QmChunk*) { return new Plain(); }
    static QmUint32 GetId() { return QMK_TAG('T', 'E', 'S', 'T'); }
};

// A texture list of as many GL names as the chunk's first byte (0 to 3).
class TexList : public QmkEssenceTextureBase {
public:
    ~TexList() override { m_pTexList = nullptr; }
    QmUint32 GetMatchingId() override { return QMK_TAG('F', 'T', 'E', 'X'); }
    QmUint32 AttachChunkData(QmChunk* chunk) override
    {
        const QmSint32 n = chunk->GetSize() > chunk->GetHeadSize() ? *static_cast<const uint8_t*>(chunk->GetData()) & 3 : 0;
        if (!AllocList(n)) return 0;
        m_pTexList->nTex = n;
        for (QmSint32 i = 0; i < n; ++i) m_pTexList->pTexInfoList[i].TexName = Uint32(i + 1);
        return QmkEssenceTextureBase::AttachChunkData(chunk);
    }
    static QmkEssenceBase* SetUp(QmChunk*) { return new TexList(); }
    static QmUint32 GetId() { return QMK_TAG('F', 'T', 'E', 'X'); }
};

QmkSpangleSortManager* MakeSort(QmSint32 n) { return new DrawingSort(n); }

struct Runtime {
    Runtime() : area(std::aligned_alloc(64, 16u << 20))
    {
        QmkInitQuillmarkSystem(area, 16u << 20);
        essences = new QmkEssenceServer();
        QmkSetSpangleSortManagerMaker(MakeSort);
        spangles = new QmkSpangleServer(64);
        moms = new FnkMomServer();
        essences->AttachEssence(Plain::SetUp, Plain::GetId);
        essences->AttachEssence(TexList::SetUp, TexList::GetId);
        spangles->AttachSpangle(ParticleReader::SetUp, ParticleReader::GetId);
        spangles->AttachSpangle(ModelStandIn::SetUp, ModelStandIn::GetId);
        FnmAttachGeometryMomentum(moms);
        FnmRegisterParamMomentums(moms);
        moms->AttachMomentum(_fnmTextureCopy::SetUp, _fnmTextureCopy::GetId);
        moms->AttachMomentum(_fnmTextureSwap::SetUp, _fnmTextureSwap::GetId);
        moms->AttachMomentum(_fnmModelMotionTypeSet::SetUp, _fnmModelMotionTypeSet::GetId);
        moms->AttachMomentum(_fnmCameraNoAspectMotionSet::SetUp, _fnmCameraNoAspectMotionSet::GetId);
        moms->AttachMomentum(_fnmParticleBillboardPVN_TG::SetUp, _fnmParticleBillboardPVN_TG::GetId);
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
        QmkEnv* env = QmkEnvGet();
        env->SetScreenSize(320, 240);
        QmkCamera* cam = env->GetCamera();
        cam->SetPosition(2, 3, 10);
        cam->SetTarget(0, 0, 0);
        std::vector<fbda::Resource> res;
        for (uint8_t i = 0; i < 2; ++i) res.push_back({fbda::ResourceChunk("TEST", fbda::Bytes{i, 0, 0, 0}), -1, false});
        for (uint8_t i = 2; i < 4; ++i) res.push_back({fbda::ResourceChunk("FTEX", fbda::Bytes{i, 0, 0, 0}), -1, false});
        pack = std::make_unique<fnkfuzz::Pack>(fbda::WritePack(res));
    }
    void* area;
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer* moms;
    std::unique_ptr<fnkfuzz::Pack> pack;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Runtime* runtime = new Runtime;
    if (size > (1u << 20)) return 0;
    fnkfuzz::PlayWithPack(data, size, *runtime->pack);
    return 0;
}
