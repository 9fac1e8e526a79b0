// Mesh manager without a display: the growable list, the mesh list's rules
// (order, duplicates, purges deleting what they take out) and the frame's
// draw settings recorded through a fake lighting facade.
#include "MeshMgr.h"
#include "Mesh.h"
#include "MeshBank.h"

#include "DvObjectManager.h"
#include "PxHeap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace meshtest;

namespace {

// ---- array list ------------------------------------------------------------------

TEST(MeshArrayList, GrowsToSixteenThenDoublesKeepingTheEntries)
{
    CMeshArrayList list(AL_VALUE, sizeof(PxUint32));
    EXPECT_EQ(list.Capacity(), 0u);
    // The capacity changes only when an entry no longer fits: the 17th takes it from 16 to 32, the
    // 33rd to 64 and the 65th to 128. Adding goes on from row to row, so the entries live through
    // three regrowths.
    const struct { PxUint32 count, capacity; } steps[] = {{1, 16}, {16, 16}, {17, 32}, {33, 64}, {65, 128}};
    PxUint32 added = 0;
    for (const auto& s : steps) {
        while (added < s.count) {
            PxUint32 v = added * 7;
            ASSERT_EQ(list.Add(&v), 1);
            ++added;
        }
        EXPECT_EQ(list.Count(), s.count);
        EXPECT_EQ(list.Capacity(), s.capacity) << s.count;
    }
    for (PxUint32 i = 0; i < added; ++i) EXPECT_EQ(*static_cast<PxUint32*>(list.GetPtr(i)), i * 7);
}

TEST(MeshArrayList, RemoveMovesLaterEntriesDownAndNeverShrinks)
{
    int a = 1, b = 2, c = 3, d = 4;
    CMeshArrayList list(AL_REFERENCE, 4);   // a reference list holds whole pointers
    for (int* p : {&a, &b, &c, &d}) ASSERT_EQ(list.Add(p), 1);
    list.Remove(1);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.GetPtr(0), &a);
    EXPECT_EQ(list.GetPtr(1), &c);
    EXPECT_EQ(list.GetPtr(2), &d);
    // Indices refer to the list as it now stands, {a, c, d}: index 2 drops d, then index 0 drops
    // a, which leaves c.
    list.Remove(2);
    list.Remove(0);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.GetPtr(0), &c);
    EXPECT_EQ(list.Capacity(), 16u);
}

TEST(MeshArrayList, ContainsComparesPointersOrBytes)
{
    int a = 5, same = 5, other = 6;
    // A reference list ignores the entry size, so 0 works here, while a value list of size 0
    // refuses to add.
    CMeshArrayList refs(AL_REFERENCE, 0);
    ASSERT_EQ(refs.Add(&a), 1);
    EXPECT_EQ(refs.Contains(&a), 1);
    EXPECT_EQ(refs.Contains(&same), 0);

    CMeshArrayList values(AL_VALUE, sizeof(int));
    ASSERT_EQ(values.Add(&a), 1);
    a = 9;   // the list holds a copy
    EXPECT_EQ(values.Contains(&same), 1);
    EXPECT_EQ(values.Contains(&other), 0);
    EXPECT_EQ(*static_cast<int*>(values.GetPtr(0)), 5);
}

TEST(MeshArrayList, AValueListOfEmptyEntriesRefusesToAdd)
{
    int a = 0;
    CMeshArrayList list(AL_VALUE, 0);
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Count(), 0u);
}

// ---- mesh list ---------------------------------------------------------------------

PxHeapStatus GlobalStatus()
{
    PxHeapStatus s{};
    PxHeapGetStatus(&s);
    return s;
}

class MeshManagerList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bank_.Ok()); }
    // The caller owns the mesh until a manager has accepted it.
    CMesh* Make(int category)
    {
        auto* mesh = new CMesh(kBank, kModelObject, -1, 0);
        mesh->SetCategory(category);
        return mesh;
    }
    std::vector<CMesh*> Listed(CMeshManager& man)
    {
        std::vector<CMesh*> out;
        for (PxUint32 i = 0; i < man.Count(); ++i) out.push_back(man.Get(i));
        return out;
    }

    MeshBankRunning bank_;
};

TEST_F(MeshManagerList, AFreshManagerHasNoListAndTheDefaults)
{
    CMeshManager man;
    EXPECT_EQ(man.Count(), 0u);
    EXPECT_EQ(man.Get(0), nullptr);
    // The cast picks the overload: a plain 0 would fit both the index and the mesh pointer and be
    // ambiguous.
    EXPECT_EQ(man.Remove(PxUint32(0)), nullptr);
    man.Remove(static_cast<CMesh*>(nullptr));   // no list: nothing
    EXPECT_EQ(man.GetLodDistance(), -100.0f);
    EXPECT_EQ(man.GetScattering(0), 0);
    EXPECT_EQ(man.GetScattering(1), 0);
    EXPECT_EQ(man.GetMultiDraw(), 0);
    for (int c = 0; c < MESHMAN_CATEGORY_NUM; ++c) EXPECT_EQ(man.GetDrawCategory(c), 1) << c;
    EXPECT_EQ(man.Create(), 1);
    EXPECT_EQ(man.Count(), 0u);
}

TEST_F(MeshManagerList, AddRefusesNullAndDuplicatesAndKeepsRegistrationOrder)
{
    CMeshManager man;
    // Declared after the manager and so destroyed before it. Both meshes must be off the list by
    // the end of the test, or the manager's destructor would delete them a second time.
    std::unique_ptr<CMesh> a(Make(0)), b(Make(1));
    EXPECT_EQ(man.Add(nullptr), 0);
    // Create was not called: the first Add sets up the list by itself.
    EXPECT_EQ(man.Add(a.get()), 1);
    EXPECT_EQ(man.Add(b.get()), 1);
    EXPECT_EQ(man.Add(a.get()), 0);
    EXPECT_EQ(Listed(man), (std::vector<CMesh*>{a.get(), b.get()}));
    man.Remove(a.get());
    man.Remove(a.get());   // no longer listed: nothing
    EXPECT_EQ(Listed(man), (std::vector<CMesh*>{b.get()}));
    EXPECT_EQ(man.Remove(PxUint32(1)), nullptr);   // index == Count()
    // Removing by index hands the mesh back without deleting it.
    EXPECT_EQ(man.Remove(PxUint32(0)), b.get());
    EXPECT_EQ(man.Count(), 0u);
}

TEST_F(MeshManagerList, RemoveCategoryDeletesItsMeshesAndKeepsTheOthersInOrder)
{
    // Lets releases left over from earlier work finish first, so that they do not distort the
    // counts taken next.
    MeshBankRunning::EndFrames(2);
    const PxSint32 containers = DvObjectManagerGetContainerCount();
    const size_t blocks = GlobalStatus().count;
    {
        // The inner block destroys the manager before the counts are compared.
        CMeshManager man;
        man.Create();
        CMesh* e1 = Make(1);
        CMesh* e2 = Make(1);
        for (CMesh* m : {Make(0), e1, Make(0), e2, Make(0)}) ASSERT_EQ(man.Add(m), 1);
        man.RemoveCategory(0);
        EXPECT_EQ(Listed(man), (std::vector<CMesh*>{e1, e2}));
        // Removing by pointer only takes the mesh off the list, so the test has to delete it.
        // RemoveCategory and RemoveAll delete what they take out.
        man.Remove(e1);
        delete e1;
        man.RemoveAll();   // deletes e2
        EXPECT_EQ(man.Count(), 0u);
    }
    // A deleted mesh may hold its resources until later frames end, so some are run before
    // counting. Equal container and heap block counts then show that nothing leaked.
    MeshBankRunning::EndFrames(3);
    EXPECT_EQ(DvObjectManagerGetContainerCount(), containers);
    EXPECT_EQ(GlobalStatus().count, blocks);
}

TEST_F(MeshManagerList, DestroyingTheManagerDeletesWhatIsStillListed)
{
    MeshBankRunning::EndFrames(2);
    const PxSint32 containers = DvObjectManagerGetContainerCount();
    const size_t blocks = GlobalStatus().count;
    {
        CMeshManager man;
        man.Create();
        ASSERT_EQ(man.Add(Make(4)), 1);
        ASSERT_EQ(man.Add(Make(6)), 1);
        // A second Create on a filled list deletes the two meshes listed so far. The one added
        // afterwards is left to the destructor.
        man.Create();   // cleans up first
        EXPECT_EQ(man.Count(), 0u);
        ASSERT_EQ(man.Add(Make(5)), 1);
    }
    MeshBankRunning::EndFrames(3);
    EXPECT_EQ(DvObjectManagerGetContainerCount(), containers);
    EXPECT_EQ(GlobalStatus().count, blocks);
}

TEST_F(MeshManagerList, ShowAllAndTheSettersSetWhatTheyName)
{
    CMeshManager man;
    man.ShowAll(0);
    for (int c = 0; c < MESHMAN_CATEGORY_NUM; ++c) EXPECT_EQ(man.GetDrawCategory(c), 0) << c;
    man.ShowAll(1);
    for (int c = 0; c < MESHMAN_CATEGORY_NUM; ++c) EXPECT_EQ(man.GetDrawCategory(c), 1) << c;
    man.SetScattering(0, 2);
    man.SetScattering(1, 1);
    EXPECT_EQ(man.GetScattering(0), 2);
    EXPECT_EQ(man.GetScattering(1), 1);
    man.SetLodDistance(-250.0f);
    EXPECT_EQ(man.GetLodDistance(), -250.0f);
}

TEST(MeshShadowTables, TypesSelectTheirTablesAndEveryTableEnds)
{
    // Types 1 and 3 share a table. Type 0 and the values outside 1 to 5 give null, which means no
    // shadow.
    const struct { int type; const CIRCLESHADOW_NODE* table; } cases[] = {
        {0, nullptr}, {1, NodeTableHumanEx1}, {2, NodeTableHuman}, {3, NodeTableHumanEx1},
        {4, NodeTableGun}, {5, NodeTableGrenade}, {6, nullptr}, {-1, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(MeshMan_CircleShadowTable(c.type), c.table) << c.type;
    const struct { const CIRCLESHADOW_NODE* table; int entries; } ends[] = {
        {NodeTableHuman, 14}, {NodeTableHumanEx1, 14}, {NodeTableGun, 1}, {NodeTableGrenade, 1},
    };
    // The entry after the last one has Size -1 and Node1 0 and marks the end. Sizes before it must
    // be positive, or a walk that stops at the mark could end early.
    for (const auto& e : ends) {
        EXPECT_EQ(e.table[e.entries].Size, -1.0f);
        EXPECT_EQ(e.table[e.entries].Node1, 0);
        for (int i = 0; i < e.entries; ++i) EXPECT_GT(e.table[i].Size, 0.0f);
    }
    EXPECT_EQ(NodeTableHumanEx1[13].Node2, 64);
    EXPECT_EQ(NodeTableGun[0].Node2, 5);
}

}  // namespace
