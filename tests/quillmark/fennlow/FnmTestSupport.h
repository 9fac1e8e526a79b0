// Parameter-module test helpers: the engine of FnkTestSupport.h with every
// parameter module registered, one effect played frame by frame, and reads of
// a leaf's matrix and modules.
#pragma once
#include "FnkBranch.h"
#include "FnkLeaf.h"
#include "FnkTestSupport.h"
#include "FnmParamRegister.h"
#include "QmkMath.h"

#include <memory>
#include <string>

namespace fnktest {

class ParamEngine : public Engine {
protected:
    ParamEngine() { EXPECT_TRUE(FnmRegisterParamMomentums(moms)); }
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
    FnkTrunk* Load(const std::string& text, float rate = 1.0f)
    {
        trunk.reset();  // it reads its data instance while it ends
        data.reset();
        QmChunk* c = Effect(text);
        data = std::make_unique<FnkDataInst>(c, ImageSize(), 0, 0);
        trunk = std::make_unique<FnkTrunk>(rate);
        EXPECT_TRUE(trunk->Start(data.get(), 0, nullptr, nullptr, nullptr));
        return trunk.get();
    }
    void Frame(float rate = 1.0f)
    {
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
