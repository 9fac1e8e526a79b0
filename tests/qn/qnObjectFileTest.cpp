// File images of models: record sizes, the writer -> loader round trip
// (size query, then lay-out), and bad images refused without a crash.
#include "qnTestModels.h"

#include "Camera/qnCamera.h"
#include "Deform/qnMorph.h"
#include "Draw/qnMaterialMotion.h"
#include "Node/qnObjectLoader.h"
#include "PxCaptureOutput.h"
#include "qnImageWriter.h"

#include <memory>
#include <utility>

// The writer and the loader exchange these records as raw bytes, with references stored as 32-bit
// offsets from the start of the image. A new member or changed padding would shift everything
// after it, so the build stops here when a size changes.
static_assert(sizeof(QNS_OBJECT_FILE) == 88 && sizeof(QNS_SUBOBJ_FILE) == 20);
static_assert(sizeof(QNS_MOTION_FILE) == 32 && sizeof(QNS_SUBMOTION_FILE) == 40);
static_assert(sizeof(QNS_MATERIAL_DESC_FILE) == 28 && sizeof(QNS_MATERIAL_STDSHADER_DESC_FILE) == 32);
static_assert(sizeof(QNS_MATERIAL_TEXMAP_DESC_FILE) == 80 && sizeof(QNS_MATERIAL_STDSHADER_TEXMAP_DESC_FILE) == 64);
static_assert(sizeof(QNS_VTXLIST_GL_DESC_FILE) == 36 && sizeof(QNS_VTXARRAY_GL_FILE) == 20);
static_assert(sizeof(QNS_PRIMLIST_GL_DESC_FILE) == 32 && sizeof(QNS_NODENAMELIST_FILE) == 12);
static_assert(sizeof(QNS_TEXFILE_FILE) == 20 && sizeof(QNS_VTXLIST_COMMON_DESC_FILE) == 64);

namespace {

// A model with every kind of table the loader translates.
struct FullModel {
    TestModel m;
    QNS_MATERIAL_COLOR color{0x1, {0.1f, 0.2f, 0.3f, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, 12.0f, 0x1602};
    QNS_MATERIAL_STDSHADER_COLOR scolor{0x2, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {}, {}, 30.0f, 0.75f};
    QNS_MATERIAL_LOGIC logic{0x9, 0x302, 0x303, 1, 0, {0, 0, 0, 0}, 0x8006, 0x1503, 0x204, 0x203, 0.5f};
    QNS_TEXTURE_COMBINE combine{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    QNS_TEXTURE_FILTERMODE filter{0x2601, 0x2703, 4.0f};
    QNS_TEXTURE_LOD_PARAM lod{0, 1000, -1, 8, 0.25f};
    QNS_RGBA border{1, 1, 0, 1};
    QNS_TEXINFO texinfo{5, 6, 7, 0};
    QNS_MATERIAL_TEXMAP_DESC tex[2];
    QNS_MATERIAL_STDSHADER_TEXMAP_DESC stex[1];
    QNS_MATERIAL_DESC mat{};
    QNS_MATERIAL_STDSHADER_DESC smat{};
    QNS_MATERIALPTR mats[2];
    // Interleaved as five floats per vertex, 20 bytes each and 80 in all. The bad-image cases rely
    // on these exact numbers.
    float verts[4 * 5];  // position xyz + uv, 4 vertices
    QNS_VTXARRAY_GL arrays[2];
    Uint16 matIdx[2] = {1, 0};
    QNS_VTXLIST_GL_DESC vl{};
    Uint16 indices[6] = {0, 1, 2, 2, 1, 3};
    Sint32 counts[2] = {3, 3};
    void* starts[2];
    QNS_PRIMLIST_GL_DESC pl{};
    float common[3 * 8];
    QNS_VTXLIST_COMMON_DESC cvl{};
    Uint16 stripLen[1] = {4};
    // Four index sets of two 16-bit numbers each; the strip length counts sets, not single
    // numbers.
    Uint16 strip[4 * 2] = {0, 0, 1, 1, 2, 2, 0, 0};
    QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R cpl{};
    QNS_VTXLISTPTR vls[2];
    QNS_PRIMLISTPTR pls[2];
    QNS_MESHSET meshes[2];
    Sint32 texNums[2] = {0, 3};
    QNS_SUBOBJ sub{};

    FullModel()
    {
        // A root with two children, one of them with another rotation order. Several bad-image
        // cases depend on there being three nodes.
        m.Add(-1, {0, 1, 0}, {0, 0x100, 0});
        m.Add(0, {1, 0, 0}, {0x200, 0, 0}, QNF_NODETYPE_ROTATE_ZXY);
        m.Add(0, {-1, 0, 0});
        m.BindInitialPose();
        for (int i = 0; i < 2; ++i) {
            tex[i] = {};
            tex[i].fType = 0x100u << i;
            tex[i].iTexIdx = i;
            tex[i].EnvMode = 0x2100;
            tex[i].Scale = {2, 2};
            tex[i].WrapS = 0x2901;
        }
        // The optional records are split between the two texture maps, so each of them is present
        // in one and null in the other, and the round trip covers both.
        tex[0].pCombine = &combine;
        tex[0].pBorderColor = &border;
        tex[1].pFilterMode = &filter;
        tex[1].pLODParam = &lod;
        tex[1].pTexInfo = &texinfo;
        stex[0] = {};
        stex[0].fType = 0x2;
        stex[0].TexCoord = -1;
        stex[0].Blend = 0.5f;
        stex[0].pTexInfo = &texinfo;
        // Front and back colour share one record. The comparison is by content, so it does not
        // matter whether the image stores it once or twice.
        mat = {0x10, 77, &color, &color, &logic, 2, tex};
        // The logic record is left null on purpose: it must come back as null, not as an offset
        // turned into a pointer to the image start.
        smat = {0x1, 0, &scolor, nullptr, 0x2, 1, stex, 0xABCD};
        mats[0] = {QNF_MATTYPE_MATERIAL, &mat};
        mats[1] = {QNF_MATTYPE_STDSHADER | QNF_MATTYPE_USER_PROFILE, &smat};
        for (int i = 0; i < 20; ++i) verts[i] = Float(i);
        arrays[0] = {0x1, 3, 0x1406, 20, &verts[0]};
        // The second array starts 12 bytes into the vertex and reads 8, so its last element ends
        // at 12 + 3 * 20 + 8 = 80, the very end of the block.
        arrays[1] = {0x100, 2, 0x1406, 20, &verts[3]};
        vl = {0x101, 4, 2, arrays, sizeof(verts), verts, 2, matIdx, 0};
        starts[0] = &indices[0];
        // Both triangles live in one index block; the second starts at entry 3 and uses the block
        // up to its end.
        starts[1] = &indices[3];
        pl = {0x5, counts, 0x1403, starts, 2, sizeof(indices), indices, 0};
        for (int i = 0; i < 24; ++i) common[i] = Float(i) / 4;
        // Only the first common list is filled, with 3 entries of 32 bytes, which is the 24 floats
        // above. The others stay null.
        cvl.List0 = {0x1, 3, 32, common};
        cpl = {0x1, 2, 1, stripLen, strip};
        vls[0] = {QNF_VTXTYPE_GL, &vl};
        vls[1] = {0x10000, &cvl};
        pls[0] = {QNF_PRIMTYPE_GL, &pl};
        pls[1] = {QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R, &cpl};
        meshes[0] = {{0, 0, 0}, 1.5f, 1, 1, 0, 0, 0, 0, 0, 0};
        meshes[1] = {{1, 0, 0}, 0.5f, 2, -1, 1, 1, 1, 0, 0, 0};
        sub = {QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID, 2, meshes, 2, texNums};
        // The object is fetched after the nodes are added; the tables are then hung on it in
        // place, and the tests read the same object as m.obj.
        QNS_OBJECT* o = m.Object();
        o->Center = {0, 1, 0};
        o->Radius = 3;
        o->nMaterial = 2; o->pMatPtrList = mats;
        o->nVtxList = 2; o->pVtxListPtrList = vls;
        o->nPrimList = 2; o->pPrimListPtrList = pls;
        o->nSubobj = 1; o->pSubobjList = &sub;
        o->nTex = 4; o->fType = 0x40; o->Version = 3; o->MaxNodeDepth = 2;
        o->BoundingBoxX = 1; o->BoundingBoxY = 2; o->BoundingBoxZ = 3;
    }
};

// Two nulls are equal, and a null never equals a record. Contents are compared as raw bytes, so
// this fits only records without pointers: those differ between the built and the loaded model,
// which is why descriptors are compared field by field.
template <class T> bool Same(const T* a, const T* b, size_t n = 1)
{
    if (!a || !b) return a == b;
    return std::memcmp(a, b, sizeof(T) * n) == 0;
}

void ExpectSameTexmap(const QNS_MATERIAL_TEXMAP_DESC& a, const QNS_MATERIAL_TEXMAP_DESC& b)
{
    EXPECT_EQ(a.fType, b.fType);
    EXPECT_EQ(a.iTexIdx, b.iTexIdx);
    EXPECT_EQ(a.EnvMode, b.EnvMode);
    EXPECT_EQ(a.Scale.u, b.Scale.u);
    EXPECT_EQ(a.WrapS, b.WrapS);
    EXPECT_TRUE(Same(a.pCombine, b.pCombine));
    EXPECT_TRUE(Same(a.pBorderColor, b.pBorderColor));
    EXPECT_TRUE(Same(a.pFilterMode, b.pFilterMode));
    EXPECT_TRUE(Same(a.pLODParam, b.pLODParam));
    EXPECT_TRUE(Same(a.pTexInfo, b.pTexInfo));
}

// Written for the layout of FullModel: the casts assume which kind of material, vertex list and
// primitive list sits at each index, so another model must not be passed in. The ASSERT lines
// guard the loops that follow, but a failing one leaves only this function, not the calling test.
void ExpectSameObject(const QNS_OBJECT& a, const QNS_OBJECT& b)
{
    EXPECT_EQ(a.nNode, b.nNode);
    EXPECT_TRUE(Same(a.pNodeList, b.pNodeList, size_t(a.nNode)));
    EXPECT_EQ(a.nMtxPal, b.nMtxPal);
    EXPECT_EQ(a.fType, b.fType);
    EXPECT_EQ(a.Version, b.Version);
    EXPECT_EQ(a.Radius, b.Radius);
    EXPECT_EQ(a.BoundingBoxZ, b.BoundingBoxZ);
    EXPECT_EQ(a.nTex, b.nTex);
    // materials
    ASSERT_EQ(a.nMaterial, b.nMaterial);
    const auto& ma = *static_cast<QNS_MATERIAL_DESC*>(a.pMatPtrList[0].pMaterial);
    const auto& mb = *static_cast<QNS_MATERIAL_DESC*>(b.pMatPtrList[0].pMaterial);
    EXPECT_EQ(ma.fFlag, mb.fFlag);
    EXPECT_EQ(ma.User, mb.User);
    EXPECT_TRUE(Same(ma.pColor, mb.pColor));
    EXPECT_TRUE(Same(ma.pBackColor, mb.pBackColor));
    EXPECT_TRUE(Same(ma.pLogic, mb.pLogic));
    ASSERT_EQ(ma.nTex, mb.nTex);
    for (int i = 0; i < ma.nTex; ++i) ExpectSameTexmap(ma.pTexDesc[i], mb.pTexDesc[i]);
    EXPECT_EQ(a.pMatPtrList[1].fType, b.pMatPtrList[1].fType);
    const auto& sa = *static_cast<QNS_MATERIAL_STDSHADER_DESC*>(a.pMatPtrList[1].pMaterial);
    const auto& sb = *static_cast<QNS_MATERIAL_STDSHADER_DESC*>(b.pMatPtrList[1].pMaterial);
    EXPECT_TRUE(Same(sa.pColor, sb.pColor));
    // The null in the source model has to survive the trip.
    EXPECT_EQ(sb.pLogic, nullptr);
    EXPECT_EQ(sa.UserProfile, sb.UserProfile);
    EXPECT_EQ(sa.fTexType, sb.fTexType);
    EXPECT_EQ(sa.pTexDesc[0].TexCoord, sb.pTexDesc[0].TexCoord);
    EXPECT_EQ(sa.pTexDesc[0].Blend, sb.pTexDesc[0].Blend);
    EXPECT_TRUE(Same(sa.pTexDesc[0].pTexInfo, sb.pTexDesc[0].pTexInfo));
    // vertex lists
    const auto& va = *static_cast<QNS_VTXLIST_GL_DESC*>(a.pVtxListPtrList[0].pVtxList);
    const auto& vb = *static_cast<QNS_VTXLIST_GL_DESC*>(b.pVtxListPtrList[0].pVtxList);
    EXPECT_EQ(va.Type, vb.Type);
    EXPECT_EQ(va.nVertex, vb.nVertex);
    ASSERT_EQ(va.VertexBufferSize, vb.VertexBufferSize);
    EXPECT_EQ(0, std::memcmp(va.pVertexBuffer, vb.pVertexBuffer, size_t(va.VertexBufferSize)));
    for (int i = 0; i < va.nArray; ++i) {
        EXPECT_EQ(va.pArray[i].Type, vb.pArray[i].Type);
        EXPECT_EQ(va.pArray[i].Stride, vb.pArray[i].Stride);
        // the array points at the same place within its block
        EXPECT_EQ(static_cast<Uint8*>(va.pArray[i].Pointer) - static_cast<Uint8*>(va.pVertexBuffer),
                  static_cast<Uint8*>(vb.pArray[i].Pointer) - static_cast<Uint8*>(vb.pVertexBuffer));
    }
    EXPECT_TRUE(Same(va.pMatrixIndices, vb.pMatrixIndices, size_t(va.nMatrix)));
    const auto& ca = *static_cast<QNS_VTXLIST_COMMON_DESC*>(a.pVtxListPtrList[1].pVtxList);
    const auto& cb = *static_cast<QNS_VTXLIST_COMMON_DESC*>(b.pVtxListPtrList[1].pVtxList);
    EXPECT_EQ(ca.List0.Number, cb.List0.Number);
    // Size is the length of one entry in bytes, so 32 * 3 = 96 bytes are compared.
    EXPECT_EQ(0, std::memcmp(ca.List0.pList, cb.List0.pList, ca.List0.Size * size_t(ca.List0.Number)));
    EXPECT_EQ(cb.List1.pList, nullptr);
    // primitive lists
    const auto& pa = *static_cast<QNS_PRIMLIST_GL_DESC*>(a.pPrimListPtrList[0].pPrimList);
    const auto& pb = *static_cast<QNS_PRIMLIST_GL_DESC*>(b.pPrimListPtrList[0].pPrimList);
    ASSERT_EQ(pa.nPrim, pb.nPrim);
    EXPECT_TRUE(Same(pa.pCounts, pb.pCounts, size_t(pa.nPrim)));
    // Each primitive is compared through its own start pointer, which also proves that the
    // pointers into the shared index block were rebuilt. The factor 2 is the size of a 16-bit
    // index.
    for (int i = 0; i < pa.nPrim; ++i)
        EXPECT_EQ(0, std::memcmp(pa.pIndices[i], pb.pIndices[i], size_t(pa.pCounts[i]) * 2));
    const auto& sta = *static_cast<QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R*>(a.pPrimListPtrList[1].pPrimList);
    const auto& stb = *static_cast<QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R*>(b.pPrimListPtrList[1].pPrimList);
    EXPECT_EQ(sta.nIndexSetSize, stb.nIndexSetSize);
    EXPECT_TRUE(Same(sta.pStripList, stb.pStripList, 8));
    // subobjects
    ASSERT_EQ(a.nSubobj, b.nSubobj);
    EXPECT_EQ(a.pSubobjList[0].fType, b.pSubobjList[0].fType);
    EXPECT_TRUE(Same(a.pSubobjList[0].pMeshsetList, b.pSubobjList[0].pMeshsetList, 2));
    EXPECT_TRUE(Same(a.pSubobjList[0].pTexNumList, b.pSubobjList[0].pTexNumList, 2));
}

// Loads the object at off: size query, then lay-out into a block of that size.
struct Loaded {
    std::unique_ptr<Uint64[]> block;
    QNS_OBJECT* obj = nullptr;
    Uint32 size = 0;
};

Loaded LoadObject(std::vector<Uint32>& image, Uint32 bytes, Uint32 off)
{
    Loaded l;
    l.size = qnLoadObjectImage(nullptr, 0, image.data(), bytes, off, nullptr);
    // Size 0 means the image was refused; obj then stays null, which the caller has to check.
    if (l.size == 0) return l;
    // Allocated as 64-bit words for alignment and rounded up: 13 bytes would take (13 + 7) / 8 = 2
    // words.
    l.block.reset(new Uint64[(l.size + 7) / 8]);
    // The second call gets the exact size from the query and must report the same number, so both
    // passes have to measure the records in the same way.
    const Uint32 again = qnLoadObjectImage(l.block.get(), l.size, image.data(), bytes, off, &l.obj);
    EXPECT_EQ(again, l.size);
    return l;
}

}  // namespace

TEST(qnObjectFile, ObjectRoundTrip)
{
    FullModel fm;
    ASSERT_TRUE(qnCheckObject(&fm.m.obj));
    qnImageWriter w;
    const Uint32 off = w.WriteObject(fm.m.obj);
    // The copy is held in 32-bit words for alignment, so its length may not equal the number of
    // bytes written. The byte count is therefore taken from the writer.
    auto image = w.AlignedCopy();
    Loaded l = LoadObject(image, Uint32(w.Bytes().size()), off);
    ASSERT_NE(l.obj, nullptr);
    ExpectSameObject(fm.m.obj, *l.obj);
    EXPECT_TRUE(qnCheckObject(l.obj));
    // the loaded model poses like the one built in code
    QNS_MATRIX a[3], b[3];
    TestStack stk;
    ASSERT_TRUE(qnCalcMatrixPalette(a, nullptr, &fm.m.obj, nullptr, stk.Get(), 0));
    ASSERT_TRUE(qnCalcMatrixPalette(b, nullptr, l.obj, nullptr, stk.Get(), 0));
    EXPECT_EQ(0, std::memcmp(a, b, sizeof(a)));
    // loading twice from the same image is harmless and gives the same records
    Loaded again = LoadObject(image, Uint32(w.Bytes().size()), off);
    ASSERT_NE(again.obj, nullptr);
    ExpectSameObject(*l.obj, *again.obj);
    // a block one byte short is refused
    PxCaptureOutput out;
    // The memory itself is large enough; only the stated size is one byte short. The refusal must
    // come from comparing sizes, and the object pointer must stay unset.
    std::unique_ptr<Uint64[]> small(new Uint64[l.size / 8 + 1]);
    QNS_OBJECT* none = nullptr;
    EXPECT_EQ(qnLoadObjectImage(small.get(), l.size - 1, image.data(), Uint32(w.Bytes().size()), off, &none), 0u);
    EXPECT_EQ(none, nullptr);
}

TEST(qnObjectFile, MotionNamesAndTextureFilesRoundTrip)
{
    TestMotion tm;
    // Two channels with very different key layouts: float Bezier keys with handles on node 0, and
    // 16-bit angle triples on node 2. Node 1 has no channel.
    tm.Add<QNS_MOTION_KEY_FLOAT_BEZIER>(0, QNF_SUBMOTION_TRANSLATION_X, QNF_SMOTIPTYPE_BEZIER,
                                        {{0, 1, {{0, 0}, {1, 1}}}, {10, 2, {{-1, 0}, {0, 0}}}});
    tm.Add<QNS_MOTION_KEY_ROTATION_XYZ_A16>(2, QNF_SUBMOTION_ROTATION_XYZ | QNF_SUBMOTION_ANGLE16,
                                            QNF_SMOTIPTYPE_SQUAD, {{0, {1, 2, 3}}, {5, {4, 5, 6}}, {9, {7, 8, 9}}});
    QNS_MOTION* mot = tm.Motion(QNF_MOTIONTYPE_LOOP, 0, 10);
    QNS_NODENAME names[] = {{0, "hips"}, {2, "spine"}};
    QNS_NODENAMELIST nl = {QNE_NODENAME_SORTTYPE_INDEX, 2, names};
    char file0[] = "body.dds";
    // The second entry has no file name and must come back as null, not as an empty string.
    QNS_TEXFILE files[] = {{0x400, file0, 5, 1, 12, 0}, {0x100, nullptr, 0, 0, 3, 4}};
    QNS_TEXFILELIST tl = {2, files};

    qnImageWriter w;
    // Three unrelated records share one image, each found by its own offset, so none of them can
    // count on starting at byte 0.
    const Uint32 mo = w.WriteMotion(*mot), no = w.WriteNodeNameList(nl), to = w.WriteTexFileList(tl);
    auto image = w.AlignedCopy();
    const Uint32 bytes = Uint32(w.Bytes().size());

    std::vector<Uint64> block(64);
    QNS_MOTION* m2 = nullptr;
    const Uint32 need = qnLoadMotionImage(nullptr, 0, image.data(), bytes, mo, nullptr);
    ASSERT_GT(need, 0u);
    // The size passed is the queried one, not the larger block, so the lay-out has to manage with
    // exactly what the query promised.
    ASSERT_EQ(qnLoadMotionImage(block.data(), need, image.data(), bytes, mo, &m2), need);
    ASSERT_EQ(m2->nSubmotion, 2);
    EXPECT_EQ(m2->fType, mot->fType);
    for (int i = 0; i < 2; ++i) {
        const QNS_SUBMOTION &a = mot->pSubmotion[i], &b = m2->pSubmotion[i];
        EXPECT_EQ(a.fType, b.fType);
        EXPECT_EQ(a.fIPType, b.fIPType);
        EXPECT_EQ(a.Id, b.Id);
        EXPECT_EQ(a.nKeyFrame, b.nKeyFrame);
        // Keys are compared as raw bytes over count times key size, which covers every layout
        // without knowing its type.
        EXPECT_EQ(0, std::memcmp(a.pKeyList, b.pKeyList, size_t(a.nKeyFrame * a.KeySize)));
    }
    // and evaluates the same
    TestModel model;
    // A chain of three nodes, because the second channel addresses node 2. Frame 6.5 falls between
    // keys in both channels, so both really interpolate.
    model.Add(-1, {0, 0, 0});
    model.Add(0, {0, 0, 0});
    model.Add(1, {0, 0, 0});
    QNS_MATRIX la[3], lb[3];
    ASSERT_TRUE(qnCalcMatrixListMotion(la, model.Object(), mot, 6.5f, nullptr));
    ASSERT_TRUE(qnCalcMatrixListMotion(lb, &model.obj, m2, 6.5f, nullptr));
    EXPECT_EQ(0, std::memcmp(la, lb, sizeof(la)));

    std::vector<Uint64> nblock(16);
    QNS_NODENAMELIST* n2 = nullptr;
    // The name and texture lists are loaded without a size query, into 16 words, the 128 bytes
    // stated in the call.
    ASSERT_GT(qnLoadNodeNameListImage(nblock.data(), 128, image.data(), bytes, no, &n2), 0u);
    // The result is the node index stored with the name, 2, not the entry's position in the list,
    // which is 1.
    EXPECT_EQ(qnGetNodeIndex(n2, "spine"), 2);
    EXPECT_STREQ(qnGetNodeName(n2, 0), "hips");

    std::vector<Uint64> tblock(16);
    QNS_TEXFILELIST* t2 = nullptr;
    ASSERT_GT(qnLoadTexFileListImage(tblock.data(), 128, image.data(), bytes, to, &t2), 0u);
    ASSERT_EQ(t2->nTex, 2);
    EXPECT_STREQ(t2->pTexFileList[0].Filename, "body.dds");
    EXPECT_EQ(t2->pTexFileList[1].Filename, nullptr);
    EXPECT_EQ(t2->pTexFileList[1].Bank, 4u);
}

namespace {

// Offsets of the written records, for spoiling an image in place.
struct Written {
    std::vector<Uint32> image;
    Uint32 bytes, obj;
    QNS_OBJECT_FILE* Obj() { return reinterpret_cast<QNS_OBJECT_FILE*>(Byte(obj)); }
    Uint8* Byte(Uint32 off) { return reinterpret_cast<Uint8*>(image.data()) + off; }
    template <class T> T* At(Uint32 off) { return reinterpret_cast<T*>(Byte(off)); }
};

Written Write(FullModel& fm)
{
    qnImageWriter w;
    Written r;
    r.obj = w.WriteObject(fm.m.obj);
    r.image = w.AlignedCopy();
    r.bytes = Uint32(w.Bytes().size());
    return r;
}

// A written motion and its first channel's record, for spoiling in place.
struct WrittenMotion {
    std::vector<Uint32> image;
    Uint32 bytes, mo;
    QNS_MOTION_FILE* mf;
    QNS_SUBMOTION_FILE* sf;
    Uint32 Load() { return qnLoadMotionImage(nullptr, 0, image.data(), bytes, mo, nullptr); }
};

WrittenMotion Write(TestMotion& tm)
{
    qnImageWriter w;
    WrittenMotion r;
    r.mo = w.WriteMotion(*tm.Motion());
    r.image = w.AlignedCopy();
    r.bytes = Uint32(w.Bytes().size());
    r.mf = reinterpret_cast<QNS_MOTION_FILE*>(reinterpret_cast<Uint8*>(r.image.data()) + r.mo);
    // The channel offset is read from the motion record, so mf has to be set first. It counts from
    // the start of the image, not from the motion record.
    r.sf = reinterpret_cast<QNS_SUBMOTION_FILE*>(reinterpret_cast<Uint8*>(r.image.data()) + r.mf->pSubmotion);
    return r;
}

}  // namespace

TEST(qnObjectFile, BadImagesAreRefused)
{
    // Each case changes one detail of an otherwise good image, so the name tells which rule the
    // loader must enforce. The functions capture nothing and reach the image only through their
    // argument.
    struct Case {
        const char* name;
        void (*spoil)(Written&);
    } cases[] = {
        {"truncated", [](Written& w) { w.bytes = w.obj + 40; }},
        {"object past the end", [](Written& w) { w.obj = w.bytes - 4; }},
        {"misaligned object", [](Written& w) { w.obj += 2; }},
        {"node list past the end", [](Written& w) { w.Obj()->pNodeList = w.bytes - 100; }},
        {"negative node count", [](Written& w) { w.Obj()->nNode = -1; }},
        {"huge material count", [](Written& w) { w.Obj()->nMaterial = 0x7FFFFFFF; }},
        {"node links that loop", [](Written& w) { w.At<QNS_NODE>(w.Obj()->pNodeList)[2].iSibling = 1; }},
        {"node palette slot past the table", [](Written& w) { w.Obj()->nMtxPal = 2; }},
        {"palette larger than slots can address", [](Written& w) { w.Obj()->nMtxPal = 0x8001; }},
        {"meshset material out of range",
         [](Written& w) {
             auto* s = w.At<QNS_SUBOBJ_FILE>(w.Obj()->pSubobjList);
             // The model has two materials, so 1 is the last valid index and 2 is the first one
             // outside.
             w.At<QNS_MESHSET>(s->pMeshsetList)[1].iMaterial = 2;
         }},
        {"meshset primitive list out of range",
         [](Written& w) {
             auto* s = w.At<QNS_SUBOBJ_FILE>(w.Obj()->pSubobjList);
             w.At<QNS_MESHSET>(s->pMeshsetList)[0].iPrimList = -1;
         }},
        {"unknown material type", [](Written& w) { w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pMatPtrList)[0].fType = 0x8; }},
        {"vertex array outside its block",
         [](Written& w) {
             auto* vp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pVtxListPtrList);
             auto* vl = w.At<QNS_VTXLIST_GL_DESC_FILE>(vp[0].pRecord);
             // Moved by 4 bytes, the last element would end at 16 + 3 * 20 + 8 = 84, past the
             // block of 80, although the first three vertices still fit.
             w.At<QNS_VTXARRAY_GL_FILE>(vl->pArray)[1].Pointer += 4;
         }},
        {"position of two floats",
         [](Written& w) {
             auto* vp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pVtxListPtrList);
             auto* vl = w.At<QNS_VTXLIST_GL_DESC_FILE>(vp[0].pRecord);
             w.At<QNS_VTXARRAY_GL_FILE>(vl->pArray)[0].Size = 2;
         }},
        {"position of three shorts",
         [](Written& w) {
             auto* vp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pVtxListPtrList);
             auto* vl = w.At<QNS_VTXLIST_GL_DESC_FILE>(vp[0].pRecord);
             w.At<QNS_VTXARRAY_GL_FILE>(vl->pArray)[0].DataType = 0x1402;
         }},
        {"normal of two floats",
         [](Written& w) {
             auto* vp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pVtxListPtrList);
             auto* vl = w.At<QNS_VTXLIST_GL_DESC_FILE>(vp[0].pRecord);
             // This turns the texture coordinate array, which has two components, into a normal
             // array, which needs three.
             w.At<QNS_VTXARRAY_GL_FILE>(vl->pArray)[1].Type = 0x8;
         }},
        {"elements longer than their stride",
         [](Written& w) {
             auto* vp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pVtxListPtrList);
             auto* vl = w.At<QNS_VTXLIST_GL_DESC_FILE>(vp[0].pRecord);
             // Two floats take 8 bytes but the stride is only 4. With that stride the array ends
             // at 12 + 3 * 4 + 8 = 32, well inside the block, so a range check alone would not
             // catch it.
             w.At<QNS_VTXARRAY_GL_FILE>(vl->pArray)[1].Stride = 4;
         }},
        {"vertex-list matrix index past the palette",
         [](Written& w) {
             auto* vp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pVtxListPtrList);
             auto* vl = w.At<QNS_VTXLIST_GL_DESC_FILE>(vp[0].pRecord);
             // The palette has three slots, 0 to 2, so 3 is the first index outside.
             w.At<Uint16>(vl->pMatrixIndices)[0] = 3;
         }},
        {"primitive outside its index block",
         [](Written& w) {
             auto* pp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pPrimListPtrList);
             auto* pl = w.At<QNS_PRIMLIST_GL_DESC_FILE>(pp[0].pRecord);
             // The second primitive starts at entry 3; with four indices it would need 7 entries
             // of a block that holds 6.
             w.At<Sint32>(pl->pCounts)[1] = 4;
         }},
        {"vertex index past the vertex list",
         [](Written& w) {
             auto* pp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pPrimListPtrList);
             auto* pl = w.At<QNS_PRIMLIST_GL_DESC_FILE>(pp[0].pRecord);
             // Only the last index is changed, and only to one past the four vertices, so all
             // indices have to be looked at and compared with the vertex count.
             w.At<Uint16>(pl->pIndexBuffer)[5] = 4;
         }},
        {"index type that is no index type",
         [](Written& w) {
             auto* pp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pPrimListPtrList);
             // The value is the one the vertex arrays use for their float components; it is valid
             // there but not for indices.
             w.At<QNS_PRIMLIST_GL_DESC_FILE>(pp[0].pRecord)->DataType = 0x1406;
         }},
        {"strip data past the end",
         [](Written& w) {
             auto* pp = w.At<QNS_TYPEDPTR_FILE>(w.Obj()->pPrimListPtrList);
             auto* sl = w.At<QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R_FILE>(pp[1].pRecord);
             // 60000 sets of two 16-bit numbers would take 240000 bytes, far more than the image
             // holds.
             w.At<Uint16>(sl->pLengthList)[0] = 60000;
         }},
    };
    PxCaptureOutput out;
    for (const auto& c : cases) {
        // The model and image are built anew for each case, so one case's damage cannot cause the
        // refusal of the next.
        FullModel fm;
        Written w = Write(fm);
        c.spoil(w);
        EXPECT_EQ(qnLoadObjectImage(nullptr, 0, w.image.data(), w.bytes, w.obj, nullptr), 0u) << c.name;
        // a block big enough for the good image does not change the answer
        std::vector<Uint64> block(4096);
        QNS_OBJECT* obj = nullptr;
        // The checks must also run in the lay-out pass: a caller may skip the size query, and a
        // roomy block must not let a bad image through or set the object pointer.
        EXPECT_EQ(qnLoadObjectImage(block.data(), 4096 * 8, w.image.data(), w.bytes, w.obj, &obj), 0u) << c.name;
        EXPECT_EQ(obj, nullptr) << c.name;
    }
#if PX_DEBUG
    EXPECT_NE(out.Text().find("qn: bad model image: "), std::string::npos);
#endif
}

TEST(qnObjectFile, BadMotionsAreRefused)
{
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_QUATERNION>(0, QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_SLERP, {{0, {0, 0, 0, 1}}});
    WrittenMotion m = Write(tm);
    PxCaptureOutput out;
    // Each value is put back before the next is changed where the following check needs an image
    // that loads.
    m.sf->nKeyFrame = 1000;  // keys the image does not hold
    EXPECT_EQ(m.Load(), 0u);
    m.sf->nKeyFrame = 1;
    m.sf->KeySize = 8;  // too small for a quaternion key: the layout's own size is checked
    EXPECT_GT(m.Load(), 0u);
    // Only 8 bytes are left at the end, which would satisfy the stated key size of 8, but a
    // quaternion key takes 20.
    m.sf->pKeyList = m.bytes - 8;
    EXPECT_EQ(m.Load(), 0u);
    m.mf->nSubmotion = 1000;
    EXPECT_EQ(m.Load(), 0u);
}

// Camera, light, morph and material motions read their channels in layouts
// of their own: keys stated smaller than the layout read are checked at the
// layout's size, so the evaluation never reads past the image.
TEST(qnObjectFile, EveryMotionKindsKeysNeedTheLayoutItsEvaluationReads)
{
    // The last member is the number of bytes that one key really takes for this motion kind,
    // channel and interpolation, and the expected answers are worked out from it.
    struct Case {
        const char* what;
        Uint32 motionType, fType, ipType, need;
    } cases[] = {
        {"camera translation, Bezier", QNF_MOTIONTYPE_CAMERA, QNF_SUBMOTION_TRANSLATION_X, QNF_SMOTIPTYPE_BEZIER, 24},
        {"camera field of view, Bezier", QNF_MOTIONTYPE_CAMERA, QNF_SUBMOTION_CAMERA_FOVY | QNF_SUBMOTION_ANGLE32,
         QNF_SMOTIPTYPE_BEZIER, 24},
        {"camera target, three floats", QNF_MOTIONTYPE_CAMERA, QNF_SUBMOTION_CAMERA_TARGET_XYZ, QNF_SMOTIPTYPE_LINEAR,
         16},
        // The camera's angle channels take the 32-bit layout from bit 0x8,
        // else the 16-bit one from bit 0x10, whatever else the key kind holds.
        {"camera field of view, both key-kind bits, Bezier", QNF_MOTIONTYPE_CAMERA,
         QNF_SUBMOTION_CAMERA_FOVY | QNF_SUBMOTION_ANGLE32 | QNF_SUBMOTION_ANGLE16, QNF_SMOTIPTYPE_BEZIER, 24},
        {"camera roll, 16-bit with key-kind bit 0x4, SI spline", QNF_MOTIONTYPE_CAMERA,
         QNF_SUBMOTION_CAMERA_ROLL | QNF_SUBMOTION_ANGLE16 | 0x4, QNF_SMOTIPTYPE_SISPLINE, 12},
        {"light intensity, SI spline", QNF_MOTIONTYPE_LIGHT, 0x2000000, QNF_SMOTIPTYPE_SISPLINE, 16},
        {"light colour, three floats", QNF_MOTIONTYPE_LIGHT, 0xE00000, QNF_SMOTIPTYPE_LINEAR, 16},
        {"morph weight, Bezier", QNF_MOTIONTYPE_MORPH, QNF_SUBMOTION_MORPH_WEIGHT, QNF_SMOTIPTYPE_BEZIER, 24},
        {"material colour, three floats", QNF_MOTIONTYPE_MATERIAL, QNF_MATMOT_DIFFUSE_RGB, QNF_SMOTIPTYPE_LINEAR, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keys are plain zero bytes, since only their extent is checked. At 24 bytes they are as
        // large as the largest layout in the table, so the four written keys leave room to move
        // the key list back without leaving the image.
        struct Key24 {
            Uint8 bytes[24];
        };
        TestMotion tm;
        tm.Add(0, c.fType, c.ipType, std::vector<Key24>(4, Key24{}));
        WrittenMotion m = Write(tm);
        // The motion kind is patched in after writing; the same channel bits can call for another
        // layout in another kind of motion.
        m.mf->fType = c.motionType;
        m.sf->KeySize = 8;   // stated smaller than the layout
        PxCaptureOutput out;
        // The first pair has exactly the room that two keys of the stated 8 bytes need; every
        // layout in the table is larger, so all of them must be refused. The second pair fits the
        // real layout to the byte and must load.
        for (const auto& [room, n] : {std::pair<Uint32, Sint32>{16, 2}, {2 * c.need, 2}}) {
            // The key list is placed so that it ends exactly where the image ends, so a key one
            // byte too long would already reach past it.
            m.sf->pKeyList = m.bytes - room;
            m.sf->nKeyFrame = n;
            EXPECT_EQ(m.Load() > 0, Uint32(n) * c.need <= room) << n << " keys in " << room;
        }
    }
}

// A channel may name several groups, each evaluated from the same keys by its
// own layout: a 16-bit X rotation (4-byte keys) that also hides its node
// (8-byte keys) needs room for the larger layout.
TEST(qnObjectFile, AChannelOfSeveralGroupsNeedsItsLargestKeyLayout)
{
    struct Case {
        // The flags name one group or several at once; the need is the largest among them, not
        // their sum. A 16-bit rotation with a three-float translation takes 16 bytes, not 4 + 16.
        Uint32 fType;
        Uint32 need;  // bytes a key of the channel takes
    } cases[] = {
        {QNF_SUBMOTION_ROTATION_X | QNF_SUBMOTION_ANGLE16, 4},
        {QNF_SUBMOTION_ROTATION_X | QNF_SUBMOTION_ANGLE16 | QNF_SUBMOTION_NODEHIDE, 8},
        {QNF_SUBMOTION_ROTATION_X | QNF_SUBMOTION_ANGLE16 | QNF_SUBMOTION_TRANSLATION_XYZ, 16},
        {QNF_SUBMOTION_NODEHIDE | QNF_SUBMOTION_SCALING_XYZ, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fType);
        // As large as the largest layout in the table, so the written keys cover all the room used
        // below.
        struct Key16 {
            Uint8 bytes[16];
        };
        TestMotion tm;
        tm.Add(0, c.fType, QNF_SMOTIPTYPE_CONSTANT, std::vector<Key16>(4, Key16{}));
        WrittenMotion m = Write(tm);
        // With the smallest size stated, a check that trusted this field would accept four keys in
        // 16 bytes for all the channels.
        m.sf->KeySize = 4;  // the stated size: the smallest layout
        PxCaptureOutput out;
        // The four keys laid at the image's end, then with room for two of the larger layout.
        for (const auto& [room, n] : {std::pair<Uint32, Sint32>{16, 4}, {2 * c.need, 2}}) {
            m.sf->pKeyList = m.bytes - room;
            m.sf->nKeyFrame = n;
            // Four keys in 16 bytes fit only the plain rotation, 4 * 4 = 16; with the hide switch
            // they need 4 * 8 = 32 and must be refused. The second pair always fits exactly, which
            // shows that the check does not ask for more than the largest layout.
            const bool fits = Uint32(n) * c.need <= room;
            EXPECT_EQ(m.Load() > 0, fits) << n << " keys in " << room;
        }
    }
}
