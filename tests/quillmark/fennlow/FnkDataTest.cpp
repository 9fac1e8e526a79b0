// Effect data and resource packs: solving, whole-image checks of hostile
// images, the data instance's cursors and its resource table.
#include "FnkTestSupport.h"

#include <functional>

#include <sys/mman.h>
#include <unistd.h>

using namespace fnktest;

namespace {

// One trunk, branch and leaf, so index 0 is the only valid target for chain, coordbranch and
// attach, and 1 is the first bad one. The module lists have ids 9 and 3 in that order, which
// separates lookup by id from lookup by position. Module 900 has three parameter words, the last a
// nested set.
constexpr const char* kTree = R"(
trunk id=7 param=0x55 end=50
notice time=1 p0=3 p1=4
branch id=2 flags=1 nodename=Head coord=2 coordbranch=0
chain flags=1 index=0
leaf id=4 restype=0 attach=0 flags=0x200
res list=DMD index=1
res list=DTX index=0
momlist id=9
mom id=900 params=1,2.5,[3,4]
momlist id=3
mom id=901 params=7
mom id=902
)";

class FnkDataTest : public Engine {};

// Bytes that end at an unreadable page: a read past them faults.
class GuardedBytes {
public:
    // Maps two pages, closes the second and places the block at the end of the first. With
    // 4096-byte pages and 16 bytes, Data() is at offset 4080 and reading byte 16 faults. The size
    // must not exceed one page, and a multiple of four keeps the block aligned to words.
    explicit GuardedBytes(size_t bytes)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        m_size = 2 * page;
        void* map = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            // ASSERT cannot be used in a constructor, so the failure is recorded and the
            // constructor returns. Data() is then null and the destructor has nothing to unmap.
            ADD_FAILURE() << "no pages";
            return;
        }
        m_map = static_cast<uint8_t*>(map);
        if (mprotect(m_map + page, page, PROT_NONE) != 0) ADD_FAILURE() << "no guard page";
        m_data = m_map + page - bytes;
    }
    ~GuardedBytes()
    {
        if (m_map) munmap(m_map, m_size);
    }
    // A copy would unmap the same pages a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    uint8_t* Data() const { return m_data; }

private:
    uint8_t* m_map = nullptr;
    uint8_t* m_data = nullptr;
    size_t   m_size = 0;
};

}  // namespace

TEST_F(FnkDataTest, SolvingTwiceRelocatesOnceAndLeavesOnlyTheRelocatedFlag)
{
    QmChunk* c = Effect(kTree);
    // Sets other flag bits beforehand, to show that solving clears them and leaves just 0x100.
    c->SetSystemFlag(0x0003);
    _fndHeader* h = FnkSolveChunkFBDA(c, ImageSize());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(c->GetSystemFlag(), 0x100);
    // A copy of the solved bytes: a second relocation would change them, and the comparison below
    // would catch it.
    const auto once = image.store;
    EXPECT_EQ(FnkSolveChunkFBDA(c, ImageSize()), h);
    EXPECT_EQ(image.store, once);
    EXPECT_EQ(FnkGetTrunkNum(h), 1u);
    EXPECT_EQ(FnkGetTrunkParam(h, 0), 0x55u);
    // An index past the last trunk gives 0 for the parameter and null for the data, with no error
    // to check.
    EXPECT_EQ(FnkGetTrunkParam(h, 1), 0u);
    ASSERT_NE(FnkGetTrunkData(h, 0), nullptr);
    EXPECT_EQ(FnkGetTrunkData(h, 0)->TrunkCtrl.Id, 7);
    EXPECT_EQ(FnkGetTrunkData(h, 1), nullptr);
}

TEST_F(FnkDataTest, AWrongVersionLogsBothVersionsAndGivesNoTrunks)
{
    // The version record goes in front of an otherwise good description, so the version alone
    // causes the refusal.
    QmChunk* c = Effect(std::string("version value=0x77831B47\n") + kTree);
    const auto before = image.store;
    // Capture starts before the construction because the constructor itself solves the image and
    // logs.
    QmkStderr err;
    FnkDataInst inst(c, ImageSize(), 0, 0);
    const std::string text = err.Text();
    EXPECT_NE(text.find("[Fnk][Err]FBDA(Fennlow Native Data) Version is incorrect.\n"), std::string::npos);
    EXPECT_NE(text.find("[Fnk][Err] -> Quenlor : Ver20050809 R2.\n"), std::string::npos);
    EXPECT_NE(text.find("[Fnk][Err] -> FBDA    : Ver20050809 R3.\n"), std::string::npos);
    EXPECT_EQ(inst.GetTrunkDataNum(), 0u);
    EXPECT_EQ(inst.GetTrunkControl(), nullptr);
    // The version is judged before anything is relocated, so the refused image keeps its bytes.
    EXPECT_EQ(image.store, before);
}

TEST_F(FnkDataTest, NullAndWrongTagsAreRefusedWithTheirMessages)
{
    struct Case {
        std::function<_fndHeader*()> fbda;
        const char* message;
    };
    QmChunk* c = Effect(kTree);
    // Damages only the four tag bytes. The result is neither FBDA nor FBRS, so one chunk serves
    // both solvers.
    std::memcpy(c, "FBDX", 4);
    {
        QmkStderr err;
        EXPECT_EQ(FnkSolveChunkFBDA(nullptr, 100), nullptr);
        EXPECT_EQ(FnkSolveChunkFBDA(c, ImageSize()), nullptr);
        EXPECT_EQ(FnkSolveChunkFBRS(nullptr, 100), nullptr);
        EXPECT_EQ(FnkSolveChunkFBRS(c, ImageSize()), nullptr);
        // The full text is compared: one line for each refused call, in call order, and nothing
        // else.
        EXPECT_EQ(err.Text(), "[Fnk][Err]FBDA chunk is NULL.\n[Fnk][Err]FBDA is wrong.\n"
                              "[Fnk][Err]FBRS chunk is NULL.\n[Fnk][Err]FBRS is wrong.\n");
    }
    // The counts accept a null header, so the result of a failed solve can be passed straight on.
    EXPECT_EQ(FnkGetTrunkNum(nullptr), 0u);
    EXPECT_EQ(FnkGetResourceNum(nullptr), 0u);
}

TEST_F(FnkDataTest, CursorsClearWhatLiesBelowAndListIdMinusOneIsTheFirstList)
{
    QmChunk* c = Effect(kTree);
    FnkDataInst inst(c, ImageSize(), 1, 2);
    ASSERT_EQ(inst.GetTrunkDataNum(), 1u);
    EXPECT_TRUE(inst.CheckExistTrunkData(0));
    EXPECT_FALSE(inst.SetCurrentTrunkData(1));
    ASSERT_TRUE(inst.SetCurrentTrunkData(0));
    // Choosing a trunk does not choose its first branch; each level stays null until it is
    // selected.
    EXPECT_EQ(inst.GetBranchControl(), nullptr);
    EXPECT_FALSE(inst.SetCurrentLeafData(0));  // no branch yet
    ASSERT_TRUE(inst.SetCurrentBranchData(0));
    EXPECT_FALSE(inst.SetCurrentBranchData(1));
    EXPECT_STREQ(inst.GetBranchControl()->CoordNodeName.Get(), "Head");
    ASSERT_TRUE(inst.SetCurrentLeafData(0));
    EXPECT_EQ(inst.GetMomlistNum(), 2u);
    ASSERT_NE(inst.GetMomlist(-1), nullptr);
    // Id 9 shows that -1 takes the first list in described order, not the one with the lowest id.
    EXPECT_EQ(inst.GetMomlist(-1)->MomListCtrl.Id, 9);
    EXPECT_EQ(inst.GetMomNum(3), 2u);
    EXPECT_EQ(inst.GetMomlist(4), nullptr);
    // List 3 holds modules 901 and 902, so index 2 is one past the end.
    EXPECT_FALSE(inst.SetCurrentMomData(3, 2));
    ASSERT_TRUE(inst.SetCurrentMomData(-1, 0));
    EXPECT_EQ(inst.GetMomControl()->MomId, 900);
    // The nested set [3,4] takes a single word, so 1,2.5,[3,4] counts as 3 parameters.
    ASSERT_EQ(inst.GetMomParamNum(), 3u);
    _fndMomParam* p = inst.GetMomParamPtr();
    EXPECT_EQ(p[0].fnd_u32, 1u);
    EXPECT_FLOAT_EQ(p[1].fnd_f32, 2.5f);
    // The third word leads to the set and is not a value itself; GetParamSet turns it into a
    // pointer with its own count.
    _fndMomParamSet* set = inst.GetParamSet(&p[2]);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->ParamNum, 2u);
    EXPECT_EQ(set->pParam.Get()[1].fnd_s32, 4);
    EXPECT_EQ(inst.GetParamSet(&p[1]), nullptr);  // read as an offset, 2.5f lands far outside the image
    // Selecting the leaf that is already current still drops the module below it; the branch
    // selection after it does the same to the leaf.
    ASSERT_TRUE(inst.SetCurrentLeafData(0));
    EXPECT_EQ(inst.GetMomControl(), nullptr);
    ASSERT_TRUE(inst.SetCurrentBranchData(0));
    EXPECT_EQ(inst.GetLeafControl(), nullptr);
}

// ---- hostile images ---------------------------------------------------------------
// Each case damages one field of a good image, found through a solved copy;
// the damaged image is refused whole and left as it was.

namespace {

// The field function returns an address inside the solved copy; the test turns it into an offset
// and writes value at that place in an unsolved copy.
struct Damage {
    const char* name;
    std::function<void*(FnkDataInst&)> field;  // on the solved copy
    QmUint32 value;
};

}  // namespace

TEST_F(FnkDataTest, HostileImagesAreRefusedWholeAndLeftAsTheyWere)
{
    Image good;
    // Kept unsolved: each case takes fresh copies from it, one to solve and one to damage.
    good.Keep(fbda::Write(*fbda::Parse(kTree, nullptr)));
    // Each helper runs the one above it first, because a level can be selected only when its
    // parent is current.
    auto trunk = [](FnkDataInst& d) { d.SetCurrentTrunkData(0); return d.GetCurrentTrunk(); };
    auto branch = [&](FnkDataInst& d) { trunk(d); d.SetCurrentBranchData(0); return d.GetCurrentBranch(); };
    auto leaf = [&](FnkDataInst& d) { branch(d); d.SetCurrentLeafData(0); return d.GetCurrentLeaf(); };
    auto mom = [&](FnkDataInst& d) { leaf(d); d.SetCurrentMomData(-1, 0); return d.GetCurrentMom(); };
    // Some values are just out of reach, such as index 1 where only 0 exists. Others aim at 32-bit
    // sums: 0xFFFFFFF0 wraps to 0 when 16 is added, and 0x3FFFFFFF parameters of four bytes take
    // 0xFFFFFFFC bytes, so adding a start offset of 4 wraps too. A bounds check must hold without
    // trusting such sums.
    const Damage cases[] = {
        {"trunk count", [](FnkDataInst& d) -> void* { return &d.GetHeader()->TrunkNum; }, 0x10000000},
        {"POF0 offset", [](FnkDataInst& d) -> void* { return &d.GetHeader()->POF0Offset; }, 0xFFFFFFF0},
        {"notice count", [&](FnkDataInst& d) -> void* { return &trunk(d)->TrunkCtrl.SimpleNoticeNum; }, 1000},
        {"branch count", [&](FnkDataInst& d) -> void* { return &trunk(d)->BranchNum; }, 0x40000000},
        {"chain count", [&](FnkDataInst& d) -> void* { return &branch(d)->BranchCtrl.ChainNum; }, 77},
        {"chain target", [&](FnkDataInst& d) -> void* { return &branch(d)->BranchCtrl.ppChain.Get()[0].Get()->Index; }, 1},
        {"coordinate branch", [&](FnkDataInst& d) -> void* { return &branch(d)->BranchCtrl.CoordBranchNo; }, 1},
        {"leaf count", [&](FnkDataInst& d) -> void* { return &branch(d)->LeafNum; }, 5000},
        {"attach level", [&](FnkDataInst& d) -> void* { return &leaf(d)->LeafCtrl.ModelAttachIndex; }, 1},
        {"model list count", [&](FnkDataInst& d) -> void* { return &leaf(d)->LeafCtrl.Resource.ResArrayModel.DMD.Num; }, 99},
        {"module list count", [&](FnkDataInst& d) -> void* { return &leaf(d)->MomListNum; }, 0xFFFFFFFF},
        {"module count", [&](FnkDataInst& d) -> void* { leaf(d); return &d.GetMomlist(-1)->MomNum; }, 3},
        {"parameter count", [&](FnkDataInst& d) -> void* { return &mom(d)->ParamNum; }, 0x3FFFFFFF},
    };
    for (const Damage& dmg : cases) {
        SCOPED_TRACE(dmg.name);
        Image solved = good;
        FnkDataInst probe(solved.Chunk(), solved.size, 0, 0);
        // Proves that the undamaged image solves, so the refusal below comes from the damage.
        ASSERT_EQ(probe.GetTrunkDataNum(), 1u);
        // Solving works in place, so a field has the same offset in the solved and the unsolved
        // copy.
        const size_t at = static_cast<uint8_t*>(dmg.field(probe)) - solved.Bytes();
        Image bad = good;
        // Four bytes are written whatever the field's type, so a new case must name a field of
        // that width.
        std::memcpy(bad.Bytes() + at, &dmg.value, 4);
        const auto before = bad.store;
        QmkStderr err;
        EXPECT_EQ(FnkSolveChunkFBDA(bad.Chunk(), bad.size), nullptr);
        EXPECT_NE(err.Text().find("[Fnk][Err]"), std::string::npos);
        // Equal bytes mean that the refusal came before any relocation; a half-relocated image
        // could not be solved again.
        EXPECT_EQ(bad.store, before);
    }
}

TEST_F(FnkDataTest, ACutImageOrAnUnterminatedNodeNameIsRefused)
{
    Image good;
    good.Keep(fbda::Write(*fbda::Parse(kTree, nullptr)));
    QmkStderr err;
    // Only the size passed in shrinks while the bytes stay in the buffer, so the refusal must come
    // from comparing against that size. The cuts run from nothing at all to just the last word
    // missing.
    for (QmUint32 cut : {0u, 16u, 31u, 40u, good.size / 2, good.size - 4}) {
        Image bad = good;
        EXPECT_EQ(FnkSolveChunkFBDA(bad.Chunk(), cut), nullptr) << cut;
    }
    // The node name is the last thing before the POF0 list that ends in a 0;
    // without its terminator the name runs on, but stays in the image, so
    // damage it to run to the image's end instead: cut the image there.
    Image solved = good;
    FnkDataInst probe(solved.Chunk(), solved.size, 0, 0);
    probe.SetCurrentTrunkData(0);
    probe.SetCurrentBranchData(0);
    const char* name = probe.GetBranchControl()->CoordNodeName.Get();
    // Taken from the solved copy, where the name can be reached, and used as an offset into the
    // unsolved one.
    const auto nameAt = QmUint32(reinterpret_cast<const uint8_t*>(name) - solved.Bytes());
    Image bad = good;
    // Head has four letters, so this cut falls right before its terminator.
    EXPECT_EQ(FnkSolveChunkFBDA(bad.Chunk(), nameAt + 4), nullptr);  // the POF0 chunk is gone too
}

// ---- resources ----------------------------------------------------------------------

TEST_F(FnkDataTest, VirtualEntriesStayEmptyUntilTheCallerOverwritesThem)
{
    QmChunk* c = Effect(kTree);
    FnkDataInst inst(c, ImageSize(), 0, 0);
    Image pack;
    // An entry is a chunk, an id and a virtual flag, with -1 for no id. Entries 3 and 4 share the
    // id 2030000, but only entry 3 is marked virtual, so entry 4 is still created from its chunk.
    pack.Keep(fbda::WritePack({{TestChunk(10), -1, false},
                               {TestChunk(11), -1, false},
                               {TestChunk(12), -1, false},
                               {TestChunk(13), 2030000, true},
                               {TestChunk(14), 2030000, false}}));
    EXPECT_EQ(inst.AttachResource(pack.Chunk(), pack.size), 1u);
    EXPECT_EQ(inst.GetErrorCode(), FNK_ERR_NONE);
    ASSERT_EQ(inst.GetResourceNum(), 5u);
    // Five entries less the virtual one.
    EXPECT_EQ(LiveEssences(), 4);
    EXPECT_EQ(inst.GetResourcePtr(3), nullptr);
    // This is -1 as an unsigned index; it must fail the range check like 5, the first index past
    // the end.
    EXPECT_EQ(inst.GetResourcePtr(0xFFFFFFFF), nullptr);
    EXPECT_EQ(inst.GetResourcePtr(5), nullptr);
    EXPECT_EQ(static_cast<TestEssence*>(inst.GetResourcePtr(2))->value, 12u);
    EXPECT_EQ(inst.GetVirtualResourceId()[3], 2030000);

    // A chunk fills the first slot with the id; a ready essence every slot.
    Image one;
    one.Keep(TestChunk(99));
    EXPECT_TRUE(inst.OverwriteResource(one.Chunk(), 2030000));
    EXPECT_EQ(static_cast<TestEssence*>(inst.GetResourcePtr(3))->value, 99u);
    // Ordinary entries carry -1, so accepting it as an id would overwrite slot 0. A null chunk and
    // an id that the pack lacks are refused as well.
    EXPECT_FALSE(inst.OverwriteResource(one.Chunk(), -1));
    EXPECT_FALSE(inst.OverwriteResource(nullptr, 2030000));
    EXPECT_FALSE(inst.OverwriteResource(one.Chunk(), 5));

    TestEssence outside;
    const int before = LiveEssences();
    // The false leaves ownership with the test, as the essence lives on the stack. Both slots with
    // the id take it, and the essences made from chunks 99 and 14 are destroyed, leaving 10, 11,
    // 12 and the outside one.
    EXPECT_TRUE(inst.OverwriteResourceInstance(&outside, 2030000, false));
    EXPECT_EQ(inst.GetResourcePtr(3), &outside);
    EXPECT_EQ(inst.GetResourcePtr(4), &outside);
    EXPECT_EQ(LiveEssences(), before - 2);  // the two owned ones went
    // Passing 0 empties the slots although the pack was given number 1.
    EXPECT_TRUE(inst.DetachResource(0, true));
    EXPECT_EQ(LiveEssences(), 1);  // only the outside essence is left
    EXPECT_EQ(inst.GetResourcePtr(3), nullptr);
}

TEST_F(FnkDataTest, AnEssenceOverwrittenIntoTheSlotsThatHoldItStaysAlive)
{
    // Resolving the same virtual id again with the essence it already holds:
    // the slots keep it, and the instance destroys it once.
    QmChunk* c = Effect(kTree);
    Image pack;
    pack.Keep(fbda::WritePack({{TestChunk(10), -1, false}, {TestChunk(13), 2030000, true}}));
    const int before = LiveEssences();
    {
        FnkDataInst inst(c, ImageSize(), 0, 0);
        ASSERT_EQ(inst.AttachResource(pack.Chunk(), pack.size), 1u);
        auto* mine = new TestEssence;
        mine->value = 77;
        // The true hands the essence to the instance, which is why the test never deletes it.
        ASSERT_TRUE(inst.OverwriteResourceInstance(mine, 2030000, true));
        // The old and the new essence are the same pointer here. Destroying the old one before
        // storing the new would leave the slot dangling.
        ASSERT_TRUE(inst.OverwriteResourceInstance(mine, 2030000, true));
        ASSERT_EQ(inst.GetResourcePtr(1), mine);
        EXPECT_EQ(static_cast<TestEssence*>(inst.GetResourcePtr(1))->value, 77u);
        EXPECT_EQ(LiveEssences(), before + 2);   // the pack's first entry and the resolved one
    }
    // Back to the starting count: the shared essence was destroyed, and only once.
    EXPECT_EQ(LiveEssences(), before);
}

TEST_F(FnkDataTest, ASecondPackFillsOnlyEmptySlotsUpToTheFirstPacksCount)
{
    QmChunk* c = Effect(kTree);
    FnkDataInst inst(c, ImageSize(), 0, 0);
    Image first, second;
    // The middle entry has an id but an empty chunk, so it leaves slot 1 open for the second pack.
    first.Keep(fbda::WritePack({{TestChunk(1), -1, false}, {{}, 7, false}, {TestChunk(3), -1, false}}));
    second.Keep(fbda::WritePack({{TestChunk(21), -1, false}, {TestChunk(22), -1, false}, {TestChunk(23), -1, false},
                                 {TestChunk(24), -1, false}}));
    EXPECT_EQ(inst.AttachResource(first.Chunk(), first.size), 1u);
    EXPECT_EQ(inst.GetResourcePtr(1), nullptr);
    EXPECT_EQ(inst.AttachResource(second.Chunk(), second.size), 2u);
    // The first pack fixes the table at three slots; the second one's four entries do not enlarge
    // it.
    ASSERT_EQ(inst.GetResourceNum(), 3u);
    EXPECT_EQ(static_cast<TestEssence*>(inst.GetResourcePtr(0))->value, 1u);
    // Entries match by index: slot 1 takes 22, the second pack's entry 1, while 21 and 23 find
    // their slots filled.
    EXPECT_EQ(static_cast<TestEssence*>(inst.GetResourcePtr(1))->value, 22u);
    EXPECT_EQ(static_cast<TestEssence*>(inst.GetResourcePtr(2))->value, 3u);
    EXPECT_EQ(LiveEssences(), 3);  // entry 3 of the second pack was not walked
    // Takes the number that AttachResource returned and removes only what that pack supplied, so 1
    // and 3 stay.
    EXPECT_TRUE(inst.DetachResource(2, false));
    EXPECT_EQ(inst.GetResourcePtr(1), nullptr);
    EXPECT_NE(inst.GetResourcePtr(0), nullptr);
    EXPECT_EQ(LiveEssences(), 2);
}

TEST_F(FnkDataTest, PackErrorsAreReportedByCode)
{
    QmChunk* c = Effect(kTree);
    FnkDataInst inst(c, ImageSize(), 0, 0);
    // A null pack is the case that returns 0; the failing packs below still get number 1, so
    // callers must read the error code as well.
    EXPECT_EQ(inst.AttachResource(nullptr, 0), 0u);
    EXPECT_EQ(inst.GetErrorCode(), FNK_ERR_NULL_PACK);
    Image pack;
    // No essence can be made from a NONE chunk. The pack itself is well formed, so the error is
    // about the essence.
    pack.Keep(fbda::WritePack({{fbda::ResourceChunk("NONE", {1, 2, 3, 4}), -1, false}}));
    EXPECT_EQ(inst.AttachResource(pack.Chunk(), pack.size), 1u);
    EXPECT_EQ(inst.GetErrorCode(), FNK_ERR_ESSENCE);
    EXPECT_EQ(inst.GetResourcePtr(0), nullptr);

    // A resource chunk whose size word runs past the pack.
    Image bad;
    bad.Keep(fbda::WritePack({{TestChunk(5), -1, false}}));
    Image solved = bad;
    _fbrHeader* h = FnkSolveChunkFBRS(solved.Chunk(), solved.size);
    ASSERT_NE(h, nullptr);
    // The size word follows the four-byte tag, hence the + 4.
    const size_t at = reinterpret_cast<uint8_t*>(FnkGetResourceData(h, 0)) - solved.Bytes() + 4;
    // 65536 bytes is far more than this one-entry pack holds.
    const QmUint32 huge = 0x10000;
    std::memcpy(bad.Bytes() + at, &huge, 4);
    QmkStderr err;
    EXPECT_EQ(FnkSolveChunkFBRS(bad.Chunk(), bad.size), nullptr);
    // A good tag with bad contents is reported as broken; a bad tag or a short header is reported
    // as wrong.
    EXPECT_EQ(err.Text(), "[Fnk][Err]FBRS is broken.\n");
}

TEST_F(FnkDataTest, APackShorterThanItsHeaderIsRefusedBeforeAnyFieldIsRead)
{
    // A chunk header "FBRS" and what follows of the pack header, up to `size`
    // bytes, laid against an unreadable page (the block rounded up to words).
    const QmUint32 sizes[] = {16, 17, 22, 24, 27};
    // 0x100 is the flag that solving leaves behind. A pack that claims to be solved already must
    // still have its size checked before its header is used.
    for (const uint16_t flags : {uint16_t(0), uint16_t(0x100), uint16_t(0x140)}) {
        for (const QmUint32 size : sizes) {
            // A size of 17 rounds up to 20 bytes, so the block ends exactly at the closed page and
            // a read of the next word faults.
            GuardedBytes block((size + 3) & ~3u);
            uint8_t* b = block.Data();
            std::memset(b, 0, (size + 3) & ~3u);
            std::memcpy(b, "FBRS", 4);
            // The size word states the same size that is passed in, so the two agree and only the
            // shortness is left to refuse.
            const QmUint32 head[] = {size, 16};
            std::memcpy(b + 4, head, sizeof head);
            std::memcpy(b + 12, &flags, 2);
            auto* pack = reinterpret_cast<QmChunk*>(b);
            {
                // The scope ends this capture before the second one starts, so each text holds a
                // single message.
                QmkStderr err;
                EXPECT_EQ(FnkSolveChunkFBRS(pack, size), nullptr) << size << " flags " << flags;
                EXPECT_EQ(err.Text(), "[Fnk][Err]FBRS is wrong.\n") << size << " flags " << flags;
            }
            QmChunk* c = Effect(kTree);
            FnkDataInst inst(c, ImageSize(), 0, 0);
            QmkStderr err;
            // The pack gets its number even though it is refused; the table stays empty.
            EXPECT_EQ(inst.AttachResource(pack, size), 1u);
            EXPECT_EQ(inst.GetResourceNum(), 0u);
            EXPECT_EQ(err.Text(), "[Fnk][Err]FBRS is wrong.\n");
            EXPECT_EQ(pack->GetSystemFlag(), flags);  // left untouched
        }
    }
}

TEST_F(FnkDataTest, EssencesMadeBeforeAFailedOneAreStillDestroyedWithTheInstance)
{
    Image pack;
    // The first entry works and the second fails, which leaves one finished essence in an instance
    // that is in error.
    pack.Keep(fbda::WritePack({{TestChunk(1), -1, false}, {fbda::ResourceChunk("NONE", {0, 0, 0, 0}), -1, false}}));
    {
        QmChunk* c = Effect(kTree);
        FnkDataInst inst(c, ImageSize(), 0, 0);
        inst.AttachResource(pack.Chunk(), pack.size);
        EXPECT_EQ(inst.GetErrorCode(), FNK_ERR_ESSENCE);
        EXPECT_EQ(inst.GetResourcePtr(0), nullptr);  // none handed out in error
        // The essence is hidden from callers but still owned, so it has to be released with the
        // instance.
        EXPECT_EQ(LiveEssences(), 1);
    }
    EXPECT_EQ(LiveEssences(), 0);
}

TEST_F(FnkDataTest, NoEssenceServerPutsTheInstanceInError)
{
    // Must come before the construction, since the error is already set once the constructor
    // returns.
    QmkEraseDefaultEssenceServer();
    QmChunk* c = Effect(kTree);
    FnkDataInst inst(c, ImageSize(), 0, 0);
    EXPECT_EQ(inst.GetErrorCode(), FNK_ERR_NO_SERVER);
    EXPECT_TRUE(inst.CheckError());
    // The default server is shared beyond this test, so it is put back. The checks above are
    // EXPECTs, which let the test reach this line even when they fail.
    QmkSetDefaultEssenceServer(essences);
}
