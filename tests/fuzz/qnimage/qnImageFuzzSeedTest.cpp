// Runs the image fuzz entry over seeds made by the writer and over damaged
// copies of them, so every compiler exercises it.
#include "FuzzNumbers.h"
#include "Node/qnObjectFile.h"
#include "qnImageWriter.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Builds valid images in memory with the writer, puts a four-byte record offset in front of each,
// and hands them to the fuzz entry, which splits offset and image again. Seeds() makes the whole
// set afresh on each call, and both tests start from it. One test runs the seeds whole, then cut
// short, then with single bytes changed; the other puts extreme numbers in their words. The entry
// returns 0 even for input it refuses, so a real fault shows as a trap or crash inside it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The writer comes by reference because callers pass the result of its Write call as off in the
// same expression: Bytes() is read in here, after that write has finished.
std::vector<Uint8> Input(const qnImageWriter& w, Uint32 off)
{
    std::vector<Uint8> in(4 + w.Bytes().size());
    std::memcpy(in.data(), &off, 4);
    std::memcpy(in.data() + 4, w.Bytes().data(), w.Bytes().size());
    return in;
}

// The descriptions below point at one another's locals, which must live until the Write call;
// Input then copies the bytes out. A fresh writer per seed keeps each offset matched to its own
// image.
std::vector<std::vector<Uint8>> Seeds()
{
    std::vector<std::vector<Uint8>> seeds;
    // a model of three nodes with a rigid meshset
    QNS_NODE nodes[3] = {};
    // Links a chain: parents are -1, 0, 1 and children 1, 2, -1, with -1 meaning none.
    for (int i = 0; i < 3; ++i) {
        nodes[i].iMatrix = Sint16(i);
        nodes[i].iParent = Sint16(i - 1);
        nodes[i].iChild = Sint16(i < 2 ? i + 1 : -1);
        nodes[i].iSibling = -1;
        nodes[i].Translation = {1, 0, 0};
        nodes[i].Scaling = {1, 1, 1};
        nodes[i].InvInitMtx = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    }
    nodes[1].fType = QNF_NODETYPE_SIIK_1BONE_JOINT;
    nodes[2].fType = QNF_NODETYPE_SIIK_EFFECTOR;
    QNS_MATERIAL_DESC mat = {};
    QNS_MATERIALPTR mp = {QNF_MATTYPE_MATERIAL, &mat};
    float verts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    QNS_VTXARRAY_GL arr = {0x1, 3, 0x1406, 0, verts};
    QNS_VTXLIST_GL_DESC vl = {0x1, 3, 1, &arr, sizeof(verts), verts, 0, nullptr, 0};
    QNS_VTXLISTPTR vp = {QNF_VTXTYPE_GL, &vl};
    Uint16 idx[3] = {0, 1, 2};
    Sint32 count = 3;
    void* start = idx;
    QNS_PRIMLIST_GL_DESC pl = {0x4, &count, 0x1403, &start, 1, sizeof(idx), idx, 0};
    QNS_PRIMLISTPTR pp = {QNF_PRIMTYPE_GL, &pl};
    QNS_MESHSET ms = {{0, 0, 0}, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    QNS_SUBOBJ so = {QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID, 1, &ms, 0, nullptr};
    QNS_OBJECT obj = {};
    obj.nNode = 3; obj.pNodeList = nodes; obj.nMtxPal = 3;
    obj.nMaterial = 1; obj.pMatPtrList = &mp;
    obj.nVtxList = 1; obj.pVtxListPtrList = &vp;
    obj.nPrimList = 1; obj.pPrimListPtrList = &pp;
    obj.nSubobj = 1; obj.pSubobjList = &so;
    qnImageWriter wo;
    seeds.push_back(Input(wo, wo.WriteObject(obj)));

    // a motion with a few key kinds
    QNS_MOTION_KEY_FLOAT3 t[2] = {{0, {0, 0, 0}}, {10, {1, 2, 3}}};
    QNS_MOTION_KEY_QUATERNION q[2] = {{0, {0, 0, 0, 1}}, {10, {0, 0.7071f, 0, 0.7071f}}};
    QNS_MOTION_KEY_SINT32 h[1] = {{5, 1}};
    // Key count and key size must match the arrays: 2 keys of 16 bytes (frame and three floats), 2
    // of 20 (frame and four), 1 of 8 (frame and one integer).
    QNS_SUBMOTION subs[3] = {
        {QNF_SUBMOTION_TRANSLATION_XYZ, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_LOOP, 0, 0, 10, 0, 10, 2, 16, t},
        {QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_SQUAD | QNF_MOTIONTYPE_CLAMP, 1, 0, 10, 0, 10, 2, 20, q},
        {QNF_SUBMOTION_NODEHIDE, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, 2, 0, 10, 0, 10, 1, 8, h},
    };
    QNS_MOTION mot = {QNF_MOTIONTYPE_NODE | QNF_MOTIONTYPE_MIRROR, 0, 10, 3, subs, 30, 0, 0};
    qnImageWriter wm;
    seeds.push_back(Input(wm, wm.WriteMotion(mot)));

    // the generated sample models: skinned, common-format, and morph targets
    for (auto make : {qnMakeSampleSkinnedStrip, qnMakeSampleCommonQuad, qnMakeSampleCube}) {
        auto m = make();
        qnImageWriter w;
        seeds.push_back(Input(w, w.WriteObject(m->obj)));
    }
    {
        auto quad = qnMakeSampleMorphQuad();
        qnImageWriter w;
        seeds.push_back(Input(w, w.WriteMorphTargetList(quad->targets)));
        auto mm = qnMakeSampleMaterialMotion();
        qnImageWriter wm2;
        seeds.push_back(Input(wm2, wm2.WriteMotion(mm->mot)));
    }

    // Declared as sorted by name, so the entries must stay in that order; "node" and index 1 are
    // what the entry looks up.
    QNS_NODENAME names[2] = {{0, "hips"}, {1, "node"}};
    QNS_NODENAMELIST nl = {QNE_NODENAME_SORTTYPE_NAME, 2, names};
    qnImageWriter wn;
    seeds.push_back(Input(wn, wn.WriteNodeNameList(nl)));
    return seeds;
}

}  // namespace

TEST(qnImageFuzz, SeedsAndDamagedCopiesRunCleanly)
{
    std::vector<std::vector<Uint8>> seeds = Seeds();
    for (const auto& s : seeds) EXPECT_EQ(LLVMFuzzerTestOneInput(s.data(), s.size()), 0);
    // every single-byte change at a spread of positions, and every truncation
    Uint32 state = 12345;
    // The state runs on from seed to seed, so runs repeat exactly, but adding a seed changes the
    // damage done to those after it.
    for (const auto& s : seeds) {
        for (size_t cut = 0; cut < s.size(); cut += 7) EXPECT_EQ(LLVMFuzzerTestOneInput(s.data(), cut), 0);
        for (int n = 0; n < 400; ++n) {
            std::vector<Uint8> d = s;
            state = state * 1103515245u + 12345u;
            // Spares the offset, so the loaders still look at the record: with 104 bytes, pos is 4
            // to 103. A seed needs more than 4 bytes, or the remainder divides by zero.
            const size_t pos = 4 + (state >> 8) % (d.size() - 4);
            d[pos] = Uint8(state >> 24);
            EXPECT_EQ(LLVMFuzzerTestOneInput(d.data(), d.size()), 0);
        }
    }
}

// Every 32-bit word of the writer's images (after the 4-byte offset) at the
// ends of the number types; the images themselves are kept for the fuzz run
// too.
TEST(qnImageFuzz, NumbersAtTheEndsOfTheirTypesRunClean)
{
    fuzznum::KeepSeeds("qnimage", Seeds(), "seed");
    EXPECT_GT(fuzznum::RunAndKeep("qnimage", fuzznum::WordSeeds(Seeds(), fuzznum::Shape{4, 1500})), 0u);
}
