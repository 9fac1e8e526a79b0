// Parameter-module test helpers: the engine of FnkTestSupport.h with every
// parameter module registered, one effect played frame by frame, and reads of
// a leaf's matrix and modules.
#pragma once
#include "FnkBranch.h"
#include "FnkLeaf.h"
#include "FnkTestSupport.h"
#include "FnmParamRegister.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkMath.h"

#include <memory>
#include <string>

namespace fnktest {

// One UV, texture or motion call on a renderable.
struct SpangleCall {
    std::string op;  // "setuv", "adduv", "surface", "frame", "link", "clear"
    QmUint32    layer;
    float       v[4];
};
inline std::vector<SpangleCall>& SpangleCalls()
{
    static std::vector<SpangleCall> calls;
    return calls;
}

// The recording renderable with its UV, texture and motion operations kept.
class ParamSpangle : public RecSpangle {
public:
    void SetUV(QmUint32 l, float u, float v) override { Note("setuv", l, u, v); }
    void SetUV(QmUint32 l, float u0, float v0, float u1, float v1) override { Note("setuv", l, u0, v0, u1, v1); }
    void AddUV(QmUint32 l, float u, float v) override { Note("adduv", l, u, v); }
    void ClearUV() override { Note("clear", 0); }
    void SetTextureSurfaceNumber(QmUint32 n) override
    {
        surface = QmSint32(n);
        Note("surface", n);
    }
    QmSint32 GetTextureSurfaceNumber() override { return surface; }
    void SetMotionFrame(float f) override
    {
        frame = f;
        Note("frame", 0, f);
    }
    void SetMotionFrame(QmUint32 slot, float f) override
    {
        frame = f;
        Note("frame", slot, f);
    }
    float GetMotionFrame(QmUint32) override { return frame; }
    void SetMotionLinkFrame(float f, float rate) override { Note("link", 0, f, rate); }
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32) override
    {
        *out = NodeMatrix();
        return 1;
    }
    static QmMatrix& NodeMatrix()
    {
        static QmMatrix m;
        return m;
    }
    static QmkSpangleBase* SetUp() { return new ParamSpangle(); }
    template <int Id> static QmUint32 GetId() { return Id; }

    QmSint32 surface = -1;
    float    frame = 0.0f;

private:
    void Note(const char* op, QmUint32 l, float a = 0, float b = 0, float c = 0, float d = 0)
    {
        SpangleCalls().push_back({op, l, {a, b, c, d}});
    }
};

// The last call of an operation since the list was cleared, or null.
inline const SpangleCall* LastCall(const std::string& op)
{
    const auto& calls = SpangleCalls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->op == op) return &*it;
    return nullptr;
}

class ParamEngine : public Engine {
protected:
    ParamEngine()
    {
        EXPECT_TRUE(FnmRegisterParamMomentums(moms));
        SpangleCalls().clear();
        QmkMatrixUnit(&ParamSpangle::NodeMatrix());
        QmkEraseDefaultSpangleServer();
        delete spangles;
        spangles = new QmkSpangleServer(0);
        spangles->AttachSpangle(ParamSpangle::SetUp, ParamSpangle::GetId<0>);
        spangles->AttachSpangle(ParamSpangle::SetUp, ParamSpangle::GetId<4>);
        spangles->AttachSpangle(ParamSpangle::SetUp, ParamSpangle::GetId<5>);
        spangles->AttachSpangle(ParamSpangle::SetUp, ParamSpangle::GetId<8>);
        QmkSetDefaultSpangleServer(spangles);
    }
    ~ParamEngine() override
    {
        trunk.reset();
        data.reset();
    }
    // The effect of one branch and one leaf (num leaves at once) whose list
    // holds `moms` (mom lines).
    FnkTrunk* Play(const std::string& momLines, int num = 1, float rate = 1.0f)
    {
        return Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 num=" + std::to_string(num) + "\nmomlist id=0\n" + momLines, rate);
    }
    // With a pack, its resources are attached before the trunk starts.
    FnkTrunk* Load(const std::string& text, float rate = 1.0f, const fbda::Bytes* pack = nullptr)
    {
        trunk.reset();  // it reads its data instance while it ends
        data.reset();
        QmChunk* c = Effect(text);
        data = std::make_unique<FnkDataInst>(c, ImageSize(), 0, 0);
        if (pack) {
            QmChunk* p = packImage.Keep(*pack);
            EXPECT_EQ(data->AttachResource(p, packImage.size), 1u);
        }
        trunk = std::make_unique<FnkTrunk>(rate);
        EXPECT_TRUE(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr));
        return trunk.get();
    }
    // The environment's camera at eye, looking at target.
    QmkCamera* Camera(const QmVector& eye, const QmVector& target)
    {
        QmkCamera* cam = QmkEnvGet() ? QmkEnvGet()->GetCamera() : nullptr;
        EXPECT_NE(cam, nullptr);
        if (cam) {
            cam->SetPosition(&eye);
            cam->SetTarget(&target);
        }
        return cam;
    }
    void Frame(float rate = 1.0f)
    {
        SpangleCalls().clear();
        trunk->ServerExec(rate);
        trunk->ServerDraw();
        trunk->ServerPostExec();
    }
    // The i-th leaf of branch 0's first level (null when fewer live).
    _fnkLeaf* Leaf(int i = 0)
    {
        _fnkBranch* b = trunk ? trunk->_getBranch(0) : nullptr;
        _fnkLeaf* l = b ? b->_getLeafList(0) : nullptr;
        while (l && i-- > 0) l = l->_pNext;
        return l;
    }
    // The leaf's matrix as its modules left it in the last execution.
    QmVector Pos(int i = 0)
    {
        QmVector v(0.0f, 0.0f, 0.0f);
        if (_fnkLeaf* l = Leaf(i)) QmkMatrixGetTranslate(&v, l->_getLocalMatrixPtr());
        return v;
    }
    float Elem(int row, int col, int i = 0)
    {
        _fnkLeaf* l = Leaf(i);
        return l ? QmkMatrixGetElement(l->_getLocalMatrixPtr(), row, col) : 0.0f;
    }
    template <class T> T* Mom(int n = 0, int leaf = 0)
    {
        _fnkLeaf* l = Leaf(leaf);
        _fnkMomBase* m = l ? l->_getMomList() : nullptr;
        while (m && n-- > 0) m = m->_getNext();
        return dynamic_cast<T*>(m);
    }

    Image packImage;
    std::unique_ptr<FnkDataInst> data;
    std::unique_ptr<FnkTrunk> trunk;
};

// Words for the text form: floats keep a '.', integers do not.
inline std::string Fl(float f)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", double(f));
    std::string s = b;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

}  // namespace fnktest
