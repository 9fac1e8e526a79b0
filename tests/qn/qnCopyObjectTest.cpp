// Object copies: records that materials share stay shared in the copy, the
// material kinds' types and the user-profile word, and every pointer of the
// copy inside the copy.
#include "Draw/qnCopyObject.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

namespace {

bool Inside(const void* p, const std::vector<Uint64>& block)
{
    const auto* b = reinterpret_cast<const Uint8*>(block.data());
    return p >= b && p < b + block.size() * 8;
}

}  // namespace

TEST(qnCopyObject, SharedRecordsStaySharedAndTypesAreExact)
{
    auto cube = qnMakeSampleCube();
    QNS_MATERIAL_COLOR colour = cube->colour, back = cube->colour;
    QNS_MATERIAL_LOGIC logic{};
    QNS_MATERIAL_STDSHADER_COLOR scolour{};
    // Fixed-function 0 and 1 share colour and logic; 1 has its own back
    // colour, which standard-shader material 2 uses as its colour; 3 adds the
    // user-profile word.
    QNS_MATERIAL_DESC fixed0{}, fixed1{};
    fixed0.pColor = &colour, fixed0.pLogic = &logic;
    fixed1.fFlag = 0x10, fixed1.pColor = &colour, fixed1.pBackColor = &back, fixed1.pLogic = &logic;
    QNS_MATERIAL_STDSHADER_DESC std2{}, std3{};
    std2.pColor = reinterpret_cast<QNS_MATERIAL_STDSHADER_COLOR*>(&back);
    std3.pColor = &scolour;
    std3.pLogic = &logic;
    std3.UserProfile = 37;
    QNS_MATERIALPTR mats[4] = {{QNF_MATTYPE_MATERIAL | 0x100, &fixed0},
                               {QNF_MATTYPE_MATERIAL, &fixed1},
                               {QNF_MATTYPE_STDSHADER | QNF_MATTYPE_MATERIAL, &std2},
                               {QNF_MATTYPE_STDSHADER | QNF_MATTYPE_USER_PROFILE, &std3}};
    cube->obj.nMaterial = 4;
    cube->obj.pMatPtrList = mats;

    const Uint32 size = qnCalcObjectSize(&cube->obj);
    std::vector<Uint64> block(size / 8 + 1);
    auto* copy = reinterpret_cast<QNS_OBJECT*>(block.data());
    ASSERT_EQ(qnCopyObject(copy, &cube->obj, 0), size);
    const QNS_MATERIALPTR* m = copy->pMatPtrList;
    EXPECT_EQ(m[0].fType, QNF_MATTYPE_MATERIAL);
    EXPECT_EQ(m[1].fType, QNF_MATTYPE_MATERIAL);
    EXPECT_EQ(m[2].fType, QNF_MATTYPE_STDSHADER);   // type 0x3 is a standard-shader material
    EXPECT_EQ(m[3].fType, QNF_MATTYPE_STDSHADER | QNF_MATTYPE_USER_PROFILE);
    const auto* c0 = static_cast<const QNS_MATERIAL_DESC*>(m[0].pMaterial);
    const auto* c1 = static_cast<const QNS_MATERIAL_DESC*>(m[1].pMaterial);
    const auto* c2 = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(m[2].pMaterial);
    const auto* c3 = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(m[3].pMaterial);
    for (const void* p : {static_cast<const void*>(c0), static_cast<const void*>(c1), static_cast<const void*>(c2),
                          static_cast<const void*>(c3), static_cast<const void*>(c0->pColor),
                          static_cast<const void*>(c1->pBackColor), static_cast<const void*>(c0->pLogic),
                          static_cast<const void*>(c3->pColor)})
        EXPECT_TRUE(Inside(p, block));
    EXPECT_EQ(c0->pColor, c1->pColor);
    EXPECT_EQ(c0->pLogic, c1->pLogic);
    EXPECT_EQ(c0->pLogic, c3->pLogic);
    EXPECT_NE(c1->pBackColor, c1->pColor);
    EXPECT_EQ(static_cast<const void*>(c2->pColor), static_cast<const void*>(c1->pBackColor));
    EXPECT_EQ(c3->UserProfile, 37u);
    EXPECT_EQ(c0->pColor->Diffuse.r, colour.Diffuse.r);

    // One colour copy for the two materials that share it: two shared
    // records fewer than copying every reference would take.
    QNS_MATERIAL_COLOR colourB = colour, backB = back;
    QNS_MATERIAL_LOGIC logicB{};
    fixed1.pColor = &colourB, fixed1.pLogic = &logicB;
    std2.pColor = reinterpret_cast<QNS_MATERIAL_STDSHADER_COLOR*>(&backB);
    EXPECT_EQ(qnCalcObjectSize(&cube->obj), size + 2 * sizeof(QNS_MATERIAL_COLOR) + sizeof(QNS_MATERIAL_LOGIC));
}
