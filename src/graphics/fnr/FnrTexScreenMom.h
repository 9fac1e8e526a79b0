// Screen texture modules 2 (5021) and P (5022): the engine's screen texture
// with its corners given another way. Module 2 takes one key set for an
// axis-aligned rectangle placed in screen percentages and sized in pixels;
// module P takes the four corner sets with positions in screen percentages.
#pragma once
#include "FnmTexScreen.h"
#include "FnrGameMom.h"

class _fnmTexScreen_2 : public _fnmTexScreen {
public:
    static constexpr QmUint32 kParamWords2 = 16;   // the engine's 14, the set, the material colour switch
    static constexpr QmUint32 kSetWords = 20;

    _fnmTexScreen_2(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmTexScreen(t, b, l, kParamWords2) {}
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    {
        return new _fnmTexScreen_2(t, b, l);
    }
    static QmUint32 GetId() { return 5021; }

protected:
    bool     _SetTracks(const _fndMomParam* p) override;
    QmUint32 _MatColorWord() const override { return 15; }
};

class _fnmTexScreenP : public _fnmTexScreen {
public:
    _fnmTexScreenP(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmTexScreen(t, b, l, kParamWords) {}
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    {
        return new _fnmTexScreenP(t, b, l);
    }
    static QmUint32 GetId() { return 5022; }

protected:
    bool _SetTracks(const _fndMomParam* p) override;
    // Modes 3 and 4 draw with the matrix too.
    bool _UseMatrix() const override { return m_nMode == 0 || m_nMode == 1 || m_nMode == 3 || m_nMode == 4; }
};
