// The effect pack writer's text forms: what they refuse, and that a described
// effect comes back through the reader record for record.
#include "FbdaMoms.h"
#include "FbdaSamples.h"
#include "FnkTestSupport.h"

using namespace fnktest;

TEST(FbdaWriterText, BadDescriptionsAreRefusedWithTheirLine)
{
    // A record needs its parent before it, and the lists a leaf takes depend on its restype: DMD
    // is refused under restype 8.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"branch id=0\n", "line 1: branch outside a trunk"},
        {"trunk id=0\nleaf id=0\n", "line 2: leaf outside a branch"},
        {"trunk\nbranch\nleaf restype=8\nres list=DMD index=0\n", "line 4: no list DMD for this resource type"},
        {"trunk\nbranch\nleaf\nmomlist\nmom params=1,[2\n", "line 5: unbalanced [ ]"},
        {"trunk\n\n# note\nwobble id=3\n", "line 4: unknown record wobble"},
        {"trunk id 0\n", "line 1: no key=value: id"},
        {"trunk\nbranch\nleaf\nmomlist\nmom name=TranslateWobble\n", "line 5: unknown module TranslateWobble"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(fbda::Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // The named file is opened during parsing, so a missing path is reported against the line that
    // names it.
    EXPECT_FALSE(fbda::ParsePack("res file=/nonexistent/x.dds\n", &error));
    EXPECT_EQ(error, "line 1: cannot read /nonexistent/x.dds");
}

class FbdaWriterRoundTrip : public Engine {};

TEST_F(FbdaWriterRoundTrip, ADescribedEffectReadsBackRecordForRecord)
{
    // Neighbouring keys carry unlike values, such as life=2 beside lifemax=6, so a value that
    // lands in the wrong field is noticed.
    QmChunk* c = Effect("trunk id=5 flags=0x20 start=1.5 end=9 param=77\n"
                        "branch id=3 flags=0x104 sort=2 loop=-1 msg0=4 msg1=-5 nodename=Arm\n"
                        "leaf id=8 restype=4 life=2 lifemax=6 blend=5 x1=3 y1=4 tex=1\n"
                        "res list=DSP index=6 extra=9\nres list=DTX index=2\n"
                        "momlist id=-1 coordtarget=2 coordnode=5\nmom id=900 switch=4 start=2 end=8 flags=3 params=-1,0.5\n");
    FnkDataInst d(c, ImageSize(), 0, 0);
    ASSERT_EQ(FnkGetTrunkParam(d.GetHeader(), 0), 77u);
    // Selection runs from trunk to branch to leaf to module. ASSERT stops the test before a null
    // control pointer would be dereferenced.
    ASSERT_TRUE(d.SetCurrentTrunkData(0));
    const _fndTrunkControl* t = d.GetTrunkControl();
    EXPECT_EQ(t->Id, 5);
    EXPECT_EQ(t->Flags, 0x20u);
    EXPECT_FLOAT_EQ(t->StartTime, 1.5f);
    EXPECT_FLOAT_EQ(t->EndTime, 9.0f);
    ASSERT_TRUE(d.SetCurrentBranchData(0));
    const _fndBranchControl* b = d.GetBranchControl();
    EXPECT_EQ(b->Flags, 0x104u);
    EXPECT_EQ(b->SortGroup, 2);
    EXPECT_EQ(b->LoopNum, -1);
    EXPECT_EQ(b->MessageParam1, -5);
    EXPECT_STREQ(b->CoordNodeName.Get(), "Arm");
    ASSERT_TRUE(d.SetCurrentLeafData(0));
    const _fndLeafControl* l = d.GetLeafControl();
    EXPECT_EQ(l->ResType, 4);
    EXPECT_FLOAT_EQ(l->LifeTimeMax, 6.0f);
    EXPECT_EQ(l->BlendMode, 5u);
    EXPECT_FLOAT_EQ(l->PrimY1, 4.0f);
    EXPECT_EQ(l->TexNo, 1u);
    ASSERT_NE(l->Resource.ResArrayPictrel.DSP.Get(0), nullptr);
    EXPECT_EQ(l->Resource.ResArrayPictrel.DSP.Get(0)->DefaultAction, 9u);
    EXPECT_EQ(l->Resource.ResArrayPictrel.DTX.Get(0)->Index, 2u);
    // One DTX entry was described, so index 1 is past the end and gives null.
    EXPECT_EQ(l->Resource.ResArrayPictrel.DTX.Get(1), nullptr);
    const _fndMomList* list = d.GetMomlist(-1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->MomListCtrl.CoordTarget, 2u);
    EXPECT_EQ(list->MomListCtrl.CoordNode, 5u);
    ASSERT_TRUE(d.SetCurrentMomData(-1, 0));
    const _fndMomControl* m = d.GetMomControl();
    EXPECT_EQ(m->SwitchId, 4);
    EXPECT_EQ(m->Flags, 3u);
    EXPECT_FLOAT_EQ(m->EndTime, 8.0f);
    // A parameter is one word read through the member that fits it: the text -1 was stored as a
    // signed integer, 0.5 as a float.
    EXPECT_EQ(d.GetMomParamPtr()[0].fnd_s32, -1);
    EXPECT_FLOAT_EQ(d.GetMomParamPtr()[1].fnd_f32, 0.5f);
}

TEST(FbdaWriterText, ModulesAreNamedByTheTableAndCheckedAgainstTheirLayouts)
{
    const auto e = fbda::Parse("trunk\nbranch\nleaf\nmomlist\nmom name=TranslateGoal params=[[1.0]],0\n"
                               "mom name=SendParamSpline params=[[0]],[]\n", nullptr);
    ASSERT_TRUE(e);
    const auto& moms = e->trunks[0].branches[0].leaves[0].momLists[0].moms;
    EXPECT_EQ(moms[0].id, 8);
    EXPECT_EQ(moms[1].id, 710);
    std::string error;
    // Parse accepted the short module; this separate check finds it. Top-level words are counted,
    // so [[0]],[] makes 2 however deep the brackets go. Indices in the message start at 0, so
    // module 1 is the second mom line.
    EXPECT_FALSE(fbda::CheckMomLayouts(*e, &error));
    EXPECT_EQ(error, "trunk 0 branch 0 leaf 0 list 0 module 1: SendParamSpline reads 3 words, given 2");
    for (const fbda::MomLayout* m : {fbda::FindMom(0), fbda::FindMom(810001), fbda::FindMom("TimeRate")}) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(fbda::FindMom(m->name), m);
    }
    // Id 900 has no table entry, yet the round trip above describes a module by it: a numeric id
    // need not be in the table, while an unknown name is refused.
    EXPECT_EQ(fbda::FindMom(900), nullptr);
    // Every sample effect holds to the layouts.
    for (const fbda::SampleEffect& s : fbda::SampleEffects()) {
        const auto sample = fbda::Parse(s.text, &error);
        ASSERT_TRUE(sample) << s.name << ": " << error;
        EXPECT_TRUE(fbda::CheckMomLayouts(*sample, &error)) << s.name << ": " << error;
    }
}
