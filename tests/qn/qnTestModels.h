// Test fixtures for qn: a node-tree builder (nodes added in pre-order,
// links filled in), a motion builder over key vectors, and matrix checks.
#pragma once
#include "Matrix/qnMatrixPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

inline bool MatrixNear(const QNS_MATRIX& a, const QNS_MATRIX& b, Float tol)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m[i] - b.m[i]) <= tol)) return false;
    return true;
}

inline std::string MatrixText(const QNS_MATRIX& m)
{
    std::string s;
    char buf[32];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            snprintf(buf, sizeof(buf), "%10.5f", m.m[4 * c + r]);
            s += buf;
        }
        s += "\n";
    }
    return s;
}

#define EXPECT_MATRIX_NEAR(a, b, tol) \
    EXPECT_TRUE(MatrixNear((a), (b), (tol))) << "got\n" << MatrixText(a) << "want\n" << MatrixText(b)

inline bool AllFinite(const QNS_MATRIX& m)
{
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

inline QNS_VECTOR Translation(const QNS_MATRIX& m) { return {m.m[12], m.m[13], m.m[14]}; }

struct TestModel {
    std::vector<QNS_NODE> nodes;
    QNS_OBJECT obj{};

    // Adds a node under parent (-1 for a root); nodes go in pre-order. Each
    // node takes the next palette slot unless slot says otherwise.
    Sint32 Add(Sint32 parent, QNS_VECTOR t, QNS_ROTATE_A32 r = {0, 0, 0}, Uint32 fType = 0, Sint32 slot = -2)
    {
        QNS_NODE n{};
        n.fType = fType;
        const Sint32 idx = Sint32(nodes.size());
        n.iMatrix = Sint16(slot == -2 ? idx : slot);
        n.iParent = Sint16(parent);
        n.iChild = n.iSibling = -1;
        n.Translation = t;
        n.Rotation = r;
        n.Scaling = {1, 1, 1};
        n.InvInitMtx = qngUnitMatrix;
        // link as the last child of parent, or the last root
        Sint32 prev = -1;
        if (parent >= 0) {
            prev = nodes[parent].iChild;
            if (prev < 0) nodes[parent].iChild = Sint16(idx);
        } else if (!nodes.empty()) {
            prev = 0;
        }
        if (prev >= 0) {
            while (nodes[prev].iSibling >= 0) prev = nodes[prev].iSibling;
            nodes[prev].iSibling = Sint16(idx);
        }
        nodes.push_back(n);
        return idx;
    }

    QNS_OBJECT* Object()
    {
        obj.nNode = Sint32(nodes.size());
        obj.pNodeList = nodes.data();
        Sint32 pal = 0;
        for (const auto& n : nodes)
            if (n.iMatrix + 1 > pal) pal = n.iMatrix + 1;
        obj.nMtxPal = pal;
        return &obj;
    }

    // Sets every InvInitMtx to the inverse of the node's initial world matrix.
    void BindInitialPose()
    {
        std::vector<QNS_MATRIX> list(nodes.size());
        ASSERT_TRUE(qnCalcMatrixList(list.data(), Object(), nullptr));
        for (size_t i = 0; i < nodes.size(); ++i) qnInvertMatrix(&nodes[i].InvInitMtx, &list[i]);
    }
};

struct TestMotion {
    std::vector<QNS_SUBMOTION> subs;
    std::vector<std::vector<Uint8>> keys;
    QNS_MOTION mot{};

    // One channel; the submotion acts over [start, end] and clamps its keys.
    template <class K>
    void Add(Sint32 id, Uint32 fType, Uint32 kind, const std::vector<K>& k, Float start = 0, Float end = 100,
             Uint32 play = QNF_MOTIONTYPE_CLAMP)
    {
        QNS_SUBMOTION s{};
        s.fType = fType;
        s.fIPType = kind | play;
        s.Id = id;
        s.StartFrame = s.StartKeyFrame = start;
        s.EndFrame = s.EndKeyFrame = end;
        s.nKeyFrame = Sint32(k.size());
        s.KeySize = Sint32(sizeof(K));
        subs.push_back(s);
        keys.emplace_back(reinterpret_cast<const Uint8*>(k.data()),
                          reinterpret_cast<const Uint8*>(k.data()) + k.size() * sizeof(K));
    }

    QNS_MOTION* Motion(Uint32 play = QNF_MOTIONTYPE_CLAMP, Float start = 0, Float end = 100)
    {
        for (size_t i = 0; i < subs.size(); ++i) subs[i].pKeyList = keys[i].data();
        mot.fType = QNF_MOTIONTYPE_NODE | play;
        mot.StartFrame = start;
        mot.EndFrame = end;
        mot.nSubmotion = Sint32(subs.size());
        mot.pSubmotion = subs.data();
        return &mot;
    }
};

struct TestStack {
    std::vector<QNS_MATRIX> buf;
    QNS_MATRIXSTACK stk{};
    explicit TestStack(Uint32 n = 32) : buf(n) { qnSetUpMatrixStack(&stk, buf.data(), n); }
    QNS_MATRIXSTACK* Get() { return &stk; }
};
