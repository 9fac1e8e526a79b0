// Effect-engine test helpers: a runtime with its own registries as defaults,
// a recording module (every protocol call, with the module's counter and
// parameter words), a recording renderable and a counted test resource, and
// effect images written by the pack writer from text.
#pragma once
#include "../../fuzz/FuzzExact.h"
#include "../kernel/QmkRuntimeFixture.h"
#include "FbdaWriter.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "QmkHeap.h"
#include "QmkServer.h"
#include "QmkSpangleBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace fnktest {

// One protocol call of a recording module.
struct Call {
    std::string what;   // "1st", "now", "fin", "after", "exec", "d1st", "dnow", "dfin", "dafter", "draw", "ctl"
    int         momId;  // the record's MomId
    float       counter;
    QmUint32    birthId, numBirth;
    float       rate;
};

inline std::vector<Call>& Calls()
{
    static std::vector<Call> calls;
    return calls;
}
inline std::vector<std::vector<QmUint32>>& ParamsSeen()
{
    static std::vector<std::vector<QmUint32>> seen;
    return seen;
}
inline int& LiveMoms()
{
    static int n = 0;
    return n;
}

// Records every call; module ids 900-909 are registered for it, 905 draws too.
class RecMom : public _fnkMomBase {
public:
    RecMom(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l)
    {
        ++LiveMoms();
        std::vector<QmUint32> words;
        for (QmUint32 i = 0; i < GetParamNum(); ++i) words.push_back(GetParam()[i].fnd_u32);
        ParamsSeen().push_back(words);
        if (_pCtrl && _pCtrl->MomId == 905) SetIsDraw();
    }
    ~RecMom() override { --LiveMoms(); }
    template <int Id> static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    {
        return new RecMom(t, b, l);
    }
    template <int Id> static QmUint32 GetId() { return Id; }

    void ExecCalling1st(QmMatrix*, float r) override { Note("1st", r); }
    void ExecCallingNow(QmMatrix*, float r) override { Note("now", r); }
    void ExecCallingFinished(QmMatrix*, float r) override { Note("fin", r); }
    void ExecCallingAfter(QmMatrix*, float r) override { Note("after", r); }
    void Exec(QmMatrix*, float r) override { Note("exec", r); }
    void DrawCalling1st(QmMatrix*, float r) override { Note("d1st", r); }
    void DrawCallingNow(QmMatrix*, float r) override { Note("dnow", r); }
    void DrawCallingFinished(QmMatrix*, float r) override { Note("dfin", r); }
    void DrawCallingAfter(QmMatrix*, float r) override { Note("dafter", r); }
    void Draw(QmMatrix*, float r) override { Note("draw", r); }
    void ControlCallback(int p0, int p1) override { Note("ctl", float(p0 * 1000 + p1)); }

    QmFloat32 Counter() const { return _myCount; }

private:
    void Note(const char* what, float r)
    {
        Calls().push_back({what, _pCtrl ? _pCtrl->MomId : -1, _myCount, GetBirthId(), GetNumBirth(), r});
    }
};

inline int& LiveSpangles()
{
    static int n = 0;
    return n;
}
inline int& SpangleDraws()
{
    static int n = 0;
    return n;
}
inline std::vector<QmkEssenceBase*>& Attached()
{
    static std::vector<QmkEssenceBase*> v;
    return v;
}

// A renderable that counts its draws and records what is attached to it.
class RecSpangle : public QmkSpangleBase {
public:
    RecSpangle() { ++LiveSpangles(); }
    ~RecSpangle() override { --LiveSpangles(); }
    QmUint32 AttachResource(QmkEssenceBase* r) override
    {
        Attached().push_back(r);
        return 1;
    }
    void ServerDraw(uint8_t) override { ++SpangleDraws(); }
    static QmkSpangleBase* SetUp() { return new RecSpangle(); }
    template <int Id> static QmUint32 GetId() { return Id; }
};

inline int& LiveEssences()
{
    static int n = 0;
    return n;
}

// The resource of chunks tagged "TEST"; its first data word is kept.
class TestEssence : public QmkEssenceBase {
public:
    TestEssence() { ++LiveEssences(); }
    ~TestEssence() override { --LiveEssences(); }
    QmUint32 GetMatchingId() override { return QMK_TAG('T', 'E', 'S', 'T'); }
    QmUint32 AttachChunkData(QmChunk* chunk) override
    {
        value = chunk->GetHeadSize() + 4 <= chunk->GetSize() ? *static_cast<QmUint32*>(chunk->GetData()) : 0;
        return 1;
    }
    static QmkEssenceBase* SetUp(QmChunk*) { return new TestEssence(); }
    static QmUint32 GetId() { return QMK_TAG('T', 'E', 'S', 'T'); }
    QmUint32 value = 0;
};

inline fbda::Bytes TestChunk(QmUint32 value)
{
    return fbda::ResourceChunk("TEST", fbda::Bytes{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

// An image in an 8-byte aligned block of exactly its size: a read one byte
// past the image is a read past the block, which AddressSanitizer reports.
struct Image {
    std::optional<fuzzsupport::Exact> store;
    QmUint32 size = 0;

    QmChunk* Keep(const fbda::Bytes& b)
    {
        store.emplace(b);
        size = QmUint32(b.size());
        return Chunk();
    }
    QmChunk* Chunk() { return store->As<QmChunk>(); }
    uint8_t* Bytes() { return store->Data(); }
};

// The runtime, both kernel registries and a module registry as the process
// defaults, with the recording module and renderable registered.
class Engine : public testing::Test {
protected:
    Engine()
    {
        Calls().clear();
        ParamsSeen().clear();
        Attached().clear();
        SpangleDraws() = 0;
        essences = new QmkEssenceServer();
        spangles = new QmkSpangleServer(0);
        moms = new FnkMomServer();
        essences->AttachEssence(TestEssence::SetUp, TestEssence::GetId);
        spangles->AttachSpangle(RecSpangle::SetUp, RecSpangle::GetId<0>);
        spangles->AttachSpangle(RecSpangle::SetUp, RecSpangle::GetId<4>);
        spangles->AttachSpangle(RecSpangle::SetUp, RecSpangle::GetId<8>);
        moms->AttachMomentum(RecMom::SetUp<900>, RecMom::GetId<900>);
        moms->AttachMomentum(RecMom::SetUp<901>, RecMom::GetId<901>);
        moms->AttachMomentum(RecMom::SetUp<902>, RecMom::GetId<902>);
        moms->AttachMomentum(RecMom::SetUp<905>, RecMom::GetId<905>);
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
    }
    ~Engine() override
    {
        FnkEraseDefaultMomentumServer();
        QmkEraseDefaultSpangleServer();
        QmkEraseDefaultEssenceServer();
        delete moms;
        delete spangles;
        delete essences;
    }
    // Effect data from text, kept in `image`.
    QmChunk* Effect(const std::string& text)
    {
        std::string error;
        const auto e = fbda::Parse(text, &error);
        EXPECT_TRUE(e) << error;
        return image.Keep(fbda::Write(e ? *e : fbda::Effect{}));
    }
    QmUint32 ImageSize() const { return image.size; }

    QmkRuntime        runtime{4u << 20};
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer*     moms;
    Image image;
};

inline int Count(const std::string& what, int momId = -1)
{
    int n = 0;
    for (const Call& c : Calls())
        if (c.what == what && (momId < 0 || c.momId == momId)) ++n;
    return n;
}

}  // namespace fnktest
