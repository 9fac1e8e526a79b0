// Geometry-module test helpers: a runtime whose leaves of type 8 get the real
// primitive renderable (its queue is read, nothing is drawn), textures as
// counted test resources, the geometry modules registered, and an effect
// played frame by frame with its modules' draw calls driven directly.
#pragma once
#include "FnkTestSupport.h"
#include "FnkBranch.h"
#include "FnmGeometry.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkSpanglePrimitive.h"

#include <memory>

namespace fnmtest {

class Geometry : public testing::Test {
protected:
    Geometry()
    {
        essences = new QmkEssenceServer();
        spangles = new QmkSpangleServer(0);
        moms = new FnkMomServer();
        essences->AttachEssence(fnktest::TestEssence::SetUp, fnktest::TestEssence::GetId);
        spangles->AttachSpangle(QmkQNSpanglePrimitive::SetUp, QmkQNSpanglePrimitive::GetId);
        EXPECT_TRUE(FnmAttachGeometryMomentum(moms));
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
        // Looking down -z from +z: the billboard rotation is the identity.
        if (QmkCamera* cam = QmkEnvGet()->GetCamera()) {
            cam->SetPosition(0, 0, 50);
            cam->SetTarget(0, 0, 0);
            cam->SetUpVector(0, 1, 0);
        }
    }
    ~Geometry() override
    {
        trunk.reset();
        data.reset();
        FnkEraseDefaultMomentumServer();
        QmkEraseDefaultSpangleServer();
        QmkEraseDefaultEssenceServer();
        delete moms;
        delete spangles;
        delete essences;
    }

    // Starts the effect's first trunk with a pack of `textures` test resources.
    bool Start(const std::string& text, int textures = 1)
    {
        trunk.reset();
        data.reset();
        std::string error;
        const auto e = fbda::Parse(text, &error);
        EXPECT_TRUE(e) << error;
        if (!e) return false;
        image.Keep(fbda::Write(*e));
        std::vector<fbda::Resource> res;
        for (int i = 0; i < textures; ++i) res.push_back({fnktest::TestChunk(QmUint32(i + 1)), -1, false});
        pack.Keep(fbda::WritePack(res));
        data = std::make_unique<FnkDataInst>(image.Chunk(), image.size, 0, 0);
        if (data->AttachResource(pack.Chunk(), pack.size) != 1) return false;
        trunk = std::make_unique<FnkTrunk>(1.0f);
        return trunk->Start(data.get(), 0, coord, nullptr, nullptr);
    }
    _fnkLeaf* Leaf()
    {
        _fnkBranch* b = trunk ? trunk->_getBranch(0) : nullptr;
        return b ? b->_getLeafList(0) : nullptr;
    }
    template <class M> M* Mom()
    {
        _fnkLeaf* l = Leaf();
        return l ? static_cast<M*>(l->_getMomList()) : nullptr;
    }
    QmkSpanglePrimitive* Prim()
    {
        _fnkLeaf* l = Leaf();
        return l ? dynamic_cast<QmkSpanglePrimitive*>(l->_getSpangle()) : nullptr;
    }
    // One frame: execution, the modules' draw calls (the renderable itself
    // is not drawn; its queue is read by the test), post-execution.
    void Frame(float rate = 1.0f)
    {
        trunk->ServerExec(rate);
        if (_fnkLeaf* l = Leaf()) {
            if (QmkSpanglePrimitive* p = Prim()) Drain(p);
            QmUint32 i = 0;
            for (_fnkMomBase* m = l->_getMomList(); m; m = m->_getNext(), ++i) {
                data->SetCurrentMomData(0, i);
                if (m->CheckIsDraw()) m->_serverDraw(l->_getLocalMatrixPtr(), rate);
            }
        }
        trunk->ServerPostExec();
    }
    // Forgets what the renderable has queued.
    void DrainQueue()
    {
        if (QmkSpanglePrimitive* p = Prim()) Drain(p);
    }
    // The 3-D entry queued this frame, or null.
    const _qmkPrimEntryTex3D* Queued(QmUint32 type = QMK_PRIM_ENTRY_TEX3D)
    {
        QmkSpanglePrimitive* p = Prim();
        const _qmkEntryPrimitive* e = p ? p->GetTopEntry() : nullptr;
        return e && e->_Type == type ? static_cast<const _qmkPrimEntryTex3D*>(e->_Data) : nullptr;
    }

    QmkRuntime        runtime{8u << 20};
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer*     moms;
    fnktest::Image    image, pack;
    std::unique_ptr<FnkDataInst> data;
    std::unique_ptr<FnkTrunk>    trunk;
    QmkSpangleBase*              coord = nullptr;  // the coordinate renderable handed to Start

private:
    // Forgets last frame's queue without drawing it. The queue is reached
    // through member pointers: the renderable is no Drainer to cast to.
    struct Drainer : QmkSpanglePrimitive {
        static void Reset(QmkSpanglePrimitive* p)
        {
            _qmkEntryPrimitive* QmkSpanglePrimitive::*top = &Drainer::_Top;
            _qmkEntryPrimitive* QmkSpanglePrimitive::*current = &Drainer::_Current;
            _qmkEntryPrimitive QmkSpanglePrimitive::*reserved = &Drainer::_ReservedEntry;
            for (_qmkEntryPrimitive* e = p->*top; e;) {
                _qmkEntryPrimitive* next = e->_Next;
                if (e != &(p->*reserved)) QmkHeapFree(e);
                e = next;
            }
            p->*top = nullptr;
            p->*current = nullptr;
        }
    };
    static void Drain(QmkSpanglePrimitive* p) { Drainer::Reset(p); }
};

// An effect of one primitive leaf running one module line (`mom`).
inline std::string OneLeaf(const std::string& mom, const std::string& leafExtra = "")
{
    return "trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8 flags=2 " + leafExtra +
           "\nres list=DTX index=0\nmomlist id=0\n" + mom + "\n";
}

// The particle modules' warm-up scale rule on one example: a looping scale
// curve of length 10 (width 1 to 2), emitted every 25 with a warm-up of 30.
// The warm-up takes the length off a scale time once (25 - 10 = 15, then
// 15 + 25 - 10 = 30), the first frame resets a time past it to 0: the
// widths of the three particles, newest first (the first frame's own, then
// the warm-up's two) are 1.1, 1.0 and 1.0.
constexpr const char* kWarmUpScaleFields =
    "p.scaleon=1 p.scaleloop=1 p.scalekeys=[[0,1.0,1.0],[10.0,2.0,2.0]] p.interval=25.0 p.warmup=30.0";
constexpr float kWarmUpScaleWidths[3] = {1.1f, 1.0f, 1.0f};

}  // namespace fnmtest
