/*
 * Drives the data-bank manager from a queued request to the finished objects and back to an empty
 * bank. Each bank is written as an archive file in a temporary directory, requested through the
 * job queue and advanced by job steps, with the file and ADX servers run in between where a test
 * steps by hand. Fake makers and hooks log what they create and destroy in globals, and the tests
 * compare order, grouping and counts. Since managers, handler tables and hooks are process-wide,
 * the fixture sets them up and takes them down around each test.
 */
#include "ChunkFileWriter.h"
#include "DataContainer.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DvSystemRunning.h"
#include "JobMgr.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using chunkfile::Bytes;

constexpr PxSint32 kBank = 19;   // "object_SovietSoldier01", load type 1

// The bytes count up from the seed and wrap at 256, so the first byte is the seed and identifies
// the chunk: Data(8, 0x10) runs from 0x10 to 0x17.
Bytes Data(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i);
    return b;
}
chunkfile::Slot C(const char* tag, size_t n = 8, uint8_t seed = 1) { return chunkfile::Chunk(tag, Data(n, seed)); }

// What the test handlers and hooks saw, in order.
struct Made {
    std::string tag;
    PxSint32 dataNo;
    uint8_t first;   // first data byte: tells chunks apart
};
// Remembers what it was made from, so a test can check the pairing. It travels as a DvObject3D
// pointer and must be cast back before it is read.
struct FakeObject3D {
    void* model;
    void* texture;
};
// Keeps the full texture that was handed to the build, which shows whether an index texture used
// the one of its own list.
struct FakeIndexTexture {
    uint8_t first;
    void* block;
};

std::vector<Made> g_made;
std::vector<std::string> g_destroyed;
// Points at the fixture's clock, so TearDown has to null it before the fixture goes.
PxFakeClock* g_clock = nullptr;
PxUint64 g_createMicro = 0;   // clock advance per created object
bool g_textureBusy = false;

// Logs the chunk and returns a heap copy of the log entry, which DestroyMade deletes. Being a
// copy, it stays valid when g_made grows or is cleared.
void* CreateMade(PxChunk* chunk, const DataKindCreateInfo* info)
{
    const auto* data = static_cast<const uint8_t*>(chunk->GetData());
    char tag[5] = {};
    const PxUint32 t = chunk->GetTag();
    // The first letter sits in the top byte, hence shifts of 24, 16, 8 and 0; the fifth element
    // stays 0 and ends the string.
    for (int i = 0; i < 4; ++i) tag[i] = char(t >> (24 - 8 * i));
    // A chunk without data logs 0, because there is no first byte to read.
    g_made.push_back({tag, info->DataNo, chunk->GetSize() ? data[0] : uint8_t(0)});
    // Passes off the advance as the time the object took to make, which is what the manager's time
    // limit per step sees.
    if (g_clock) g_clock->Advance(g_createMicro);
    return new Made(g_made.back());
}
void DestroyMade(void* o)
{
    // The tag is read from the object, so it has to be logged before the delete.
    g_destroyed.push_back(static_cast<Made*>(o)->tag);
    delete static_cast<Made*>(o);
}
// The third entry, left null here, is the error test; a later test supplies one to make a bank
// fail.
const DataKindHandler kMadeHandler = {&CreateMade, &DestroyMade, nullptr};

// Index textures are made by this hook and not by a handler's Create, since they also need the
// full texture they pick from. A first byte of 0xEE is the tests' own sign for a result of null.
void* BuildIndex(PxChunk* chunk, void* block, void* const*, PxSint32)
{
    const auto* data = static_cast<const uint8_t*>(chunk->GetData());
    if (data[0] == 0xEE) return nullptr;   // selects no surface
    return new FakeIndexTexture{data[0], block};
}
void DestroyIndex(void* o)
{
    g_destroyed.push_back("DTTB");
    delete static_cast<FakeIndexTexture*>(o);
}
// Create is null because BuildIndex does the making; the handler is needed for the destruction.
const DataKindHandler kIndexHandler = {nullptr, &DestroyIndex, nullptr};
DvObject3D* CreateObj(void* model, void* texture) { return reinterpret_cast<DvObject3D*>(new FakeObject3D{model, texture}); }
void DestroyObj(DvObject3D* o)
{
    g_destroyed.push_back("OBJ");
    delete reinterpret_cast<FakeObject3D*>(o);
}
PxBool TextureBusy() { return g_textureBusy; }

// SetUp builds from the clock and file servers up to the managers, and TearDown undoes it with the
// banks first, since releasing them still needs the handlers, hooks and render system.
class DataMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/databankXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The fake clock goes in before the timer is initialised, so time in a test moves only
        // when the clock is advanced. The old source is kept for TearDown.
        previousClock_ = PxClockSetSource(&clock_);
        g_clock = &clock_;
        PxTimerInitialize(nullptr);
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        // Bank files are read through this device name, so it has to point at the directory
        // WriteBank writes to.
        ASSERT_TRUE(PxFileServerAssign("data+", PXFS_DEVICE_HOST, dir_.c_str(), PXFS_TYPE_ADX));
        PxAdxInitParameter param{};
        param.maxOpenFile = 19;
        ASSERT_EQ(PxAdxSystemInit(&param, PX_TRUE), PX_TRUE);
        g_made.clear();
        g_destroyed.clear();
        g_createMicro = 0;
        g_textureBusy = false;
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
        JobMgr_Init();
        DataMgr_Init();
        // Drops the start-up output, so that text searches see what the test itself caused.
        out_.Clear();
    }
    void TearDown() override
    {
        // Banks are freed while their Destroy functions are still registered. The check covers a
        // SetUp that stopped before the job manager existed.
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        // Starts at 1 because kind 0 takes no handler.
        for (PxUint32 k = 1; k < DATA_KIND_NUM; ++k) DataMgr_RegistKindHandler(k, nullptr);
        DataMgr_SetEngineHooks(nullptr);
        DataMgr_SetLockStep(PX_FALSE);
        // The render system goes after the managers have let go of their containers.
        render_.reset();
        PxAdxSystemFinish();
        PxFileServerFinish();
        g_clock = nullptr;
        // Must happen before the fixture's clock is destroyed, or the global source would point at
        // a dead object.
        PxClockSetSource(previousClock_);
        std::filesystem::remove_all(dir_);
    }
    void WriteBank(PxSint32 bank, const Bytes& bytes)
    {
        // The name comes from the bank table, so kBank becomes object_SovietSoldier01.bnk. The
        // stream is a temporary and closes at the end of the statement, which completes the file
        // before a load can open it.
        std::ofstream(dir_ / (std::string(DataBankTypeTable[bank].string) + ".bnk"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteBank(PxSint32 bank, const std::vector<chunkfile::List>& lists) { WriteBank(bank, chunkfile::Pxca(lists)); }
    // Entry of the bank and steps until the job is done; the number of steps.
    int Load(PxSint32 bank, PxSint32 bind = 0)
    {
        JobMgr_ReqEntryDataBank(bank, 0, bind);
        int steps = 0;
        // The job step and the servers take turns because a read makes progress in the servers.
        // The cap of 1000 turns a load that does not finish into a failed expectation instead of a
        // hang.
        while (JobMgr_DoAJob() != JOB_STATUS_NOWORK && steps < 1000) {
            ++steps;
            UserServerExecuteForTest();
        }
        return steps;
    }
    static void UserServerExecuteForTest()
    {
        PxFileServerExecute();
        PxAdxSystemExecute();
    }
    // Gives models, textures and index textures fake makers. Other kinds, such as DCCL, keep no
    // handler and become plain data containers, so they do not show up in g_made.
    void InstallEngine()
    {
        DataMgr_RegistKindHandler(DATA_KIND_DMDL, &kMadeHandler);
        DataMgr_RegistKindHandler(DATA_KIND_VMDL, &kMadeHandler);
        DataMgr_RegistKindHandler(DATA_KIND_DTEX, &kMadeHandler);
        DataMgr_RegistKindHandler(DATA_KIND_DTTB, &kIndexHandler);
        DataMgrEngineHooks hooks{};
        hooks.BuildIndexTexture = &BuildIndex;
        hooks.CreateObject3D = &CreateObj;
        hooks.DestroyObject3D = &DestroyObj;
        hooks.TextureServerBusy = &TextureBusy;
        DataMgr_SetEngineHooks(&hooks);
        DataMgr_Init();   // picks up the hooks
    }

    std::filesystem::path dir_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    std::unique_ptr<DvSystemRunning> render_;   // the object manager holds the containers
    PxCaptureOutput out_;
};

TEST_F(DataMgrTest, DataNumbersRunOnAcrossListsAndContainersKeepTheirChunks)
{
    // Two lists of two and three chunks, numbered 0, 1 and then 2, 3, 4: the count does not
    // restart with the second list.
    WriteBank(kBank, {{C("DNFN", 12, 10), C("DCCL", 20, 20)}, {C("SWOB", 4, 30), C("CCDB", 8, 40), C("MCDB", 16, 50)}});
    Load(kBank);
    ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 1);
    ASSERT_EQ(DataMgr_GetDataNum(kBank), 5u);
    const PxUint32 kinds[] = {DATA_KIND_DNFN, DATA_KIND_DCCL, DATA_KIND_SWOB, DATA_KIND_CCDB, DATA_KIND_MCDB};
    const size_t sizes[] = {12, 20, 4, 8, 16};
    for (PxSint32 i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DataMgr_GetKind(kBank, i), kinds[i]);
        // The packed form of bank and number must give the same answers as the two separate
        // arguments.
        EXPECT_EQ(DataMgr_GetKind(DbNo32Make(kBank, i)), kinds[i]);
        auto* c = static_cast<CDataContainer*>(DataMgr_GetData(kBank, i));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(DataMgr_GetData(DbNo32Make(kBank, i)), c);
        EXPECT_EQ(c->GetTag(), DATA_CONTAINER_TAG);
        EXPECT_EQ(c->GetContainerType(), DV_CONTAINER_TYPE_USER);
        ASSERT_EQ(c->GetDataSize(), sizes[i]);
        // The seeds were written as 10, 20, 30 and so on, so element 2 must start with 30.
        EXPECT_EQ(0, memcmp(c->GetData(), Data(sizes[i], uint8_t(10 * (i + 1))).data(), sizes[i]));
    }
    // Five elements make 4 the last valid number; 5 and -1 lie just outside and answer null.
    EXPECT_EQ(DataMgr_GetData(kBank, 5), nullptr);
    EXPECT_EQ(DataMgr_GetData(kBank, -1), nullptr);
    EXPECT_EQ(DataMgr_GetObject3DNum(kBank), 0);
    EXPECT_NE(out_.Text().find("entry : object_SovietSoldier01\n"), std::string::npos);
    EXPECT_EQ(out_.Text().find("entry : object_SovietSoldier01\n\n"), std::string::npos);   // one line

    // A free request is merely queued, and Flush carries it out. With one reference an unforced
    // free is enough to empty the bank.
    JobMgr_ReqFreeDataBank(kBank, 0);
    JobMgr_Flush();
    EXPECT_FALSE(DataMgr_IsLoadDataBank(kBank));
    EXPECT_EQ(DataMgr_GetDataNum(kBank), 0u);
    EXPECT_EQ(DataMgr_GetData(kBank, 0), nullptr);
    // The whole flag word is compared, so no status or reference bits may stay behind.
    EXPECT_EQ(DataBankEntryInfo[kBank].Flag, 0u);
    EXPECT_NE(out_.Text().find("free : object_SovietSoldier01\n"), std::string::npos);
    EXPECT_EQ(out_.Text().find("free : object_SovietSoldier01\n\n"), std::string::npos);
}

TEST_F(DataMgrTest, TheExecutingEntryCountsAsQueuedWhileItWorks)
{
    WriteBank(kBank, {{C("DCCL")}});
    JobMgr_ReqEntryDataBank(kBank, 0, 0);
    // The first step moves the entry from the queue to the executing slot. The queue is then
    // empty, yet the job still counts, so the number of queued jobs stays 1.
    EXPECT_EQ(JobMgr_DoAJob(), JOB_STATUS_WORKING);
    EXPECT_EQ(g_pJobMgr->GetFirst(), nullptr);
    EXPECT_NE(g_pJobMgr->GetExec(), nullptr);
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 1);
    EXPECT_EQ(DataBankEntryInfo[kBank].EntryStatus(), DATABANK_ENTRY_LOADING);
    EXPECT_FALSE(DataMgr_IsLoadDataBank(kBank));
    JobMgr_Flush();
    EXPECT_TRUE(DataMgr_IsLoadDataBank(kBank));
}

// The counts are those of a loaded bank: a bank half through its chunks has none.
TEST_F(DataMgrTest, ABankStillLoadingCountsNoDataAndNoObjects)
{
    InstallEngine();
    WriteBank(kBank, {{C("DMDL"), C("DCCL")}, {C("DCCL")}});
    JobMgr_ReqEntryDataBank(kBank, 0, 0);
    // Steps until status 3, in which the chunks are turned into objects; the guard ends the wait
    // if it is not reached.
    for (int guard = 0; guard < 100 && g_pDataMgr->GetStatus() != 3; ++guard) {
        JobMgr_DoAJob();
        UserServerExecuteForTest();
    }
    ASSERT_EQ(g_pDataMgr->GetStatus(), 3);
    // A list ends a step, so this makes the first list and leaves the second. The bank is half
    // done and the status still 3.
    EXPECT_EQ(JobMgr_DoAJob(), JOB_STATUS_WORKING);   // the first list
    ASSERT_EQ(g_pDataMgr->GetStatus(), 3);
    // The entry itself already counts the model; the getters below must hide it until the bank is
    // loaded.
    ASSERT_EQ(DataBankEntryInfo[kBank].Object3DNum, 1u);
    EXPECT_EQ(DataMgr_GetDataNum(kBank), 0u);
    EXPECT_EQ(DataMgr_GetObject3DNum(kBank), 0);
    JobMgr_Flush();
    ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
    EXPECT_EQ(DataMgr_GetDataNum(kBank), 3u);
    EXPECT_EQ(DataMgr_GetObject3DNum(kBank), 1);
}

// Runs the bank's entry and records, per step of the chunk phase, the data
// numbers that were created in it.
std::vector<std::vector<PxSint32>> ChunkSteps(PxSint32 bank)
{
    std::vector<std::vector<PxSint32>> steps;
    JobMgr_ReqEntryDataBank(bank, 0, 0);
    for (int guard = 0; guard < 100; ++guard) {
        // Comparing the log size before and after a step finds what was made in it. Steps that
        // make nothing, such as those waiting for a read, leave no group. Only kinds handled by
        // CreateMade are seen.
        const size_t before = g_made.size();
        const PxSint32 status = JobMgr_DoAJob();
        if (g_made.size() > before) {
            steps.emplace_back();
            for (size_t i = before; i < g_made.size(); ++i) steps.back().push_back(g_made[i].dataNo);
        }
        // Leaves after the recording, so objects made in the final step are not lost.
        if (status == JOB_STATUS_NOWORK) break;
        PxFileServerExecute();
        PxAdxSystemExecute();
    }
    return steps;
}

// In lock step the steps a bank takes do not hang on the machine's speed:
// however slow its objects are to make, only the byte limit ends a step.
TEST_F(DataMgrTest, AChunkStepStopsAfterTheChunkThatCrossesTheByteOrTimeLimit)
{
    // Without a handler DCCL chunks become plain containers; with this one they are logged and
    // cost clock time.
    DataMgr_RegistKindHandler(DATA_KIND_DCCL, &kMadeHandler);
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
        PxUint64 microPerChunk;
        bool lockStep;
        std::vector<std::vector<PxSint32>> steps;
    };
    // The limits are tested after a chunk is made, so the one that crosses still belongs to its
    // step. 0xFFFFF bytes equal the limit and go on; one more byte ends the step, which gives {0,
    // 1}. In time, 6000 µs goes on and 12000 ends, while 9999 goes on and 19998 ends.
    const Case cases[] = {
        {"small and fast: one step a list", {8, 8, 8, 8}, 0, false, {{0, 1, 2, 3}}},
        // 600 000 + 600 000 crosses 1 048 575; a 2 MB chunk goes alone but whole.
        {"bytes", {600000, 600000, 2000000, 10, 10}, 0, false, {{0, 1}, {2}, {3, 4}}},
        {"exactly the byte limit continues", {0xFFFFF, 1, 1}, 0, false, {{0, 1}, {2}}},
        {"lock step: slow chunks, one step a list", {8, 8, 8, 8, 8}, 6000, true, {{0, 1, 2, 3, 4}}},
        {"lock step: bytes still end a step", {600000, 600000, 10, 10}, 6000, true, {{0, 1}, {2, 3}}},
        // 6 ms a chunk: the second passes 9 999 µs (lock step off again).
        {"time", {8, 8, 8, 8, 8}, 6000, false, {{0, 1}, {2, 3}, {4}}},
        {"9 999 µs continues", {8, 8, 8}, 9999, false, {{0, 1}, {2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chunkfile::List list;
        for (size_t i = 0; i < c.sizes.size(); ++i) list.push_back(C("DCCL", c.sizes[i], uint8_t(i)));
        WriteBank(kBank, {list});
        g_made.clear();
        g_createMicro = c.microPerChunk;
        // Set anew for each case, since the switch is global and the cases alternate.
        DataMgr_SetLockStep(c.lockStep);
        EXPECT_EQ(ChunkSteps(kBank), c.steps);
        EXPECT_TRUE(DataMgr_IsLoadDataBank(kBank));
        // A forced free empties the bank, so the next case reads its new file. Otherwise the entry
        // would just add a reference to the loaded bank.
        JobMgr_ReqFreeDataBank(kBank, 1);
        JobMgr_Flush();
    }
}

TEST_F(DataMgrTest, ListsEndTheChunkStep)
{
    DataMgr_RegistKindHandler(DATA_KIND_DCCL, &kMadeHandler);
    // The chunks are far too small for the byte limit and the clock stands still, so the groups
    // can come only from the list ends.
    WriteBank(kBank, {{C("DCCL"), C("DCCL")}, {C("DCCL")}, {C("DCCL"), C("DCCL")}});
    EXPECT_EQ(ChunkSteps(kBank), (std::vector<std::vector<PxSint32>>{{0, 1}, {2}, {3, 4}}));
}

TEST_F(DataMgrTest, ModelsPairWithTheIndexTexturesInOrderAndIndexTexturesUseTheirListsTexture)
{
    InstallEngine();
    // list 0: texture, model, index, model; list 1: model, index (no full texture).
    Bytes empty = Data(8, 0xEE);
    // Data numbers run 0 DTEX, 1 DMDL, 2 DTTB, 3 DMDL, 4 DMDL, 5 DTTB. The models are thus 1, 3
    // and 4 and the index textures 2 and 5, paired in order across the lists.
    WriteBank(kBank, {{C("DTEX", 8, 0x10), C("DMDL", 8, 0x20), C("DTTB", 8, 0x30), C("DMDL", 8, 0x40)},
                      {C("DMDL", 8, 0x50), chunkfile::Chunk("DTTB", empty)}});
    Load(kBank);
    ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
    ASSERT_EQ(DataMgr_GetObject3DNum(kBank), 3);
    struct Want {
        PxSint32 model, texture;
        bool object;
    };
    // Two index textures serve three models. The last model gets number -1 for its texture but
    // still becomes an object.
    const Want want[] = {{1, 2, true}, {3, 5, true}, {4, -1, true}};
    for (PxSint32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DataMgr_GetObject3DModelID(kBank, i), want[i].model);
        EXPECT_EQ(DataMgr_GetObject3DTextureID(kBank, i), want[i].texture);
        EXPECT_EQ(DataMgr_GetObject3DTextureID(DbNo32Make(kBank, i)), want[i].texture);
        auto* o = reinterpret_cast<FakeObject3D*>(DataMgr_GetObject3D(kBank, i));
        ASSERT_EQ(o != nullptr, want[i].object);
        if (!o) continue;
        EXPECT_EQ(o->model, DataMgr_GetData(kBank, want[i].model));
        // A texture number of -1 must show as a null pointer in the object, not as a lookup of
        // element -1.
        EXPECT_EQ(o->texture, want[i].texture >= 0 ? DataMgr_GetData(kBank, want[i].texture) : nullptr);
    }
    // The first index texture picked from list 0's full texture; the one that
    // selects nothing left an empty element of kind 17.
    auto* index = static_cast<FakeIndexTexture*>(DataMgr_GetData(kBank, 2));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->first, 0x30);
    // The full texture is element 0, from the same list as the index texture.
    EXPECT_EQ(index->block, DataMgr_GetData(kBank, 0));
    EXPECT_EQ(DataMgr_GetData(kBank, 5), nullptr);
    EXPECT_EQ(DataMgr_GetKind(kBank, 5), PxUint32(DATA_KIND_DTTB));
    // Object 1 keeps texture number 5, but that element is empty, so the object itself received
    // null.
    EXPECT_EQ(reinterpret_cast<FakeObject3D*>(DataMgr_GetObject3D(kBank, 1))->texture, nullptr);

    // Drops earlier entries so that the log holds this free alone. Eight are expected: three
    // objects and five elements, as element 5 was not made and has nothing to destroy.
    g_destroyed.clear();
    JobMgr_ReqFreeDataBank(kBank, 0);
    JobMgr_Flush();
    // Objects first, then the elements, each from the last to the first.
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"OBJ", "OBJ", "OBJ", "DMDL", "DMDL", "DTTB", "DMDL", "DTEX"}));
    EXPECT_EQ(DataMgr_GetObject3DNum(kBank), 0);
}

TEST_F(DataMgrTest, TheCommonTextureBanksFullTextureBecomesTheCommonTexture)
{
    InstallEngine();
    WriteBank(0, {{C("DTEX", 8, 0x10), C("DTTB", 8, 0x30)}});
    Load(0);
    ASSERT_TRUE(DataMgr_IsLoadDataBank(0));
    // The table holds the bank's own element, not a copy, so freeing the bank has to clear the
    // slot, as checked below.
    EXPECT_EQ(DataBankCommonTextureTbl[0], DataMgr_GetData(0, 0));
    // In an ordinary bank this index texture would have been given the full texture of its list.
    EXPECT_EQ(static_cast<FakeIndexTexture*>(DataMgr_GetData(0, 1))->block, nullptr);   // no block texture
    EXPECT_NE(out_.Text().find("CommonTexRead[0201] 0 0\n"), std::string::npos);
    JobMgr_ReqFreeDataBank(0, 0);
    JobMgr_Flush();
    EXPECT_EQ(DataBankCommonTextureTbl[0], nullptr);
    EXPECT_NE(out_.Text().find("CommonTexDelete 0 0\n"), std::string::npos);
}

TEST_F(DataMgrTest, TextureChunksWaitWhileTheTextureSystemIsBusy)
{
    InstallEngine();
    WriteBank(kBank, {{C("DCCL"), C("DTEX"), C("DCCL")}});
    g_textureBusy = true;
    JobMgr_ReqEntryDataBank(kBank, 0, 0);
    // Steps by hand because a flush would wait for a bank that cannot finish. Twenty rounds are
    // enough to get past the first chunk, as its kind shows below.
    for (int i = 0; i < 20; ++i) {
        JobMgr_DoAJob();
        PxFileServerExecute();
        PxAdxSystemExecute();
    }
    EXPECT_EQ(DataBankEntryInfo[kBank].EntryStatus(), DATABANK_ENTRY_LOADING);
    // The DCCL chunk has no logging maker here, so an empty log says that the texture has not been
    // made.
    EXPECT_TRUE(g_made.empty());
    EXPECT_EQ(DataMgr_GetKind(kBank, 0), PxUint32(DATA_KIND_DCCL));   // the chunk before it is done
    // Kind 0 marks an element the load has not reached yet.
    EXPECT_EQ(DataMgr_GetKind(kBank, 1), 0u);
    g_textureBusy = false;
    JobMgr_Flush();
    EXPECT_TRUE(DataMgr_IsLoadDataBank(kBank));
    // The one logged object is the texture; both DCCL chunks became containers.
    EXPECT_EQ(g_made.size(), 1u);
}

TEST_F(DataMgrTest, EngineKindsWithoutAMakerAreNotMadeAndAnswerNoIds)
{
    // No handler or hook is installed. The four engine chunks must keep their kind but stay
    // without data, and the bank must still count as loaded.
    WriteBank(kBank, {{C("DMDL", 8, 1), C("DMDL", 8, 2), C("DMOT", 8, 3), C("DTTB", 8, 4), C("DCCL", 8, 5)}});
    Load(kBank);
    ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
    const PxUint32 kinds[] = {DATA_KIND_DMDL, DATA_KIND_DMDL, DATA_KIND_DMOT, DATA_KIND_DTTB};
    for (PxSint32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DataMgr_GetData(kBank, i), nullptr);
        EXPECT_EQ(DataMgr_GetKind(kBank, i), kinds[i]);
    }
    EXPECT_NE(DataMgr_GetData(kBank, 4), nullptr);   // a container kind is always made
    const std::string& t = out_.Text();
    const std::string model = "no object maker for kind 1, its chunks are not made\n";
    ASSERT_NE(t.find(model), std::string::npos);
    // Searches again from just behind the first hit: the bank holds two model chunks, but the
    // message is printed once for the kind.
    EXPECT_EQ(t.find(model, t.find(model) + 1), std::string::npos);
    EXPECT_NE(t.find("no object maker for kind 2,"), std::string::npos);
    EXPECT_NE(t.find("no object maker for kind 17,"), std::string::npos);
    EXPECT_EQ(t.find("no object maker for kind 6,"), std::string::npos);
    // Two model slots, neither with a model or a texture behind it.
    EXPECT_EQ(DataMgr_GetObject3DNum(kBank), 2);
    for (PxSint32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DataMgr_GetObject3DModelID(kBank, i), -1);
        EXPECT_EQ(DataMgr_GetObject3DModelID(DbNo32Make(kBank, i)), -1);
        EXPECT_EQ(DataMgr_GetObject3DTextureID(kBank, i), -1);
        EXPECT_EQ(DataMgr_GetObject3D(kBank, i), nullptr);
    }
}

TEST_F(DataMgrTest, AModelWithAMakerPairsWithNoTextureWhenTheIndexTexturesHaveNone)
{
    DataMgr_RegistKindHandler(DATA_KIND_DMDL, &kMadeHandler);
    DataMgrEngineHooks hooks{};
    // BuildIndexTexture stays null, so the DTTB chunk is not made. That gives texture number -1,
    // unlike an index texture that was built and selected nothing, which keeps its number.
    hooks.CreateObject3D = &CreateObj;
    hooks.DestroyObject3D = &DestroyObj;
    DataMgr_SetEngineHooks(&hooks);
    WriteBank(kBank, {{C("DMDL", 8, 1), C("DTTB", 8, 2)}});
    Load(kBank);
    ASSERT_EQ(DataMgr_GetObject3DNum(kBank), 1);
    EXPECT_EQ(DataMgr_GetObject3DModelID(kBank, 0), 0);
    EXPECT_EQ(DataMgr_GetObject3DTextureID(kBank, 0), -1);
    auto* o = reinterpret_cast<FakeObject3D*>(DataMgr_GetObject3D(kBank, 0));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->model, DataMgr_GetData(kBank, 0));
    EXPECT_EQ(o->texture, nullptr);
}

// Kind 21 asks the VR texture table, which has no rows.
#if PX_DEBUG
TEST_F(DataMgrTest, AVrModelStopsTheDebugConfigurationAtTheTablesAssertion)
{
    InstallEngine();
    WriteBank(kBank, {{C("VMDL", 8, 1)}});
    // The load runs in the child process, so the parent's managers do not see this bank.
    EXPECT_DEATH(
        {
            dup2(2, 1);   // the assertion prints on standard output
            Load(kBank);
        },
        "ASSERT! \"0\" on file sys/vrbanktbl, 61 line\\.");
}
#else
TEST_F(DataMgrTest, AVrModelGetsNoTexture)
{
    InstallEngine();
    // The index texture comes first and could serve a normal model. The VR model at number 1 must
    // pass it by and get -1.
    WriteBank(kBank, {{C("DTTB", 8, 1), C("VMDL", 8, 2)}});
    Load(kBank);
    ASSERT_EQ(DataMgr_GetObject3DNum(kBank), 1);
    EXPECT_EQ(DataMgr_GetObject3DModelID(kBank, 0), 1);
    EXPECT_EQ(DataMgr_GetObject3DTextureID(kBank, 0), -1);
    ASSERT_NE(DataMgr_GetObject3D(kBank, 0), nullptr);
    EXPECT_EQ(reinterpret_cast<FakeObject3D*>(DataMgr_GetObject3D(kBank, 0))->texture, nullptr);
}
#endif

TEST_F(DataMgrTest, EntriesCountReferencesAndOnlyTheLastFreeOrAForcedOneFrees)
{
    WriteBank(kBank, {{C("DCCL")}});
    Load(kBank);
    // Entering a loaded bank again adds a reference instead of a second copy, so an unforced free
    // takes the count from 2 to 1 and the bank stays.
    Load(kBank);
    EXPECT_EQ(DataBankEntryInfo[kBank].RefCount(), 2u);
    JobMgr_ReqFreeDataBank(kBank, 0);
    JobMgr_Flush();
    EXPECT_TRUE(DataMgr_IsLoadDataBank(kBank));
    EXPECT_EQ(DataBankEntryInfo[kBank].RefCount(), 1u);
    // Brings the count to 3 so that the forced free has several references to override.
    Load(kBank);
    Load(kBank);
    JobMgr_ReqFreeDataBank(kBank, 1);   // forced: whatever the count
    JobMgr_Flush();
    EXPECT_FALSE(DataMgr_IsLoadDataBank(kBank));
    EXPECT_EQ(DataBankEntryInfo[kBank].RefCount(), 0u);
}

TEST_F(DataMgrTest, ReferenceCountSaturatesInsteadOfWrapping)
{
    WriteBank(kBank, {{C("DCCL")}});
    // 300 entries go past what eight bits hold; a wrapping count would read 300 - 256 = 44 where
    // 255 is expected.
    for (int i = 0; i < 300; ++i) Load(kBank);
    EXPECT_EQ(DataBankEntryInfo[kBank].RefCount(), 255u);
    JobMgr_ReqFreeDataBank(kBank, 0);
    JobMgr_Flush();
    EXPECT_TRUE(DataMgr_IsLoadDataBank(kBank));   // a wrapped count would have freed it here
}

TEST_F(DataMgrTest, AMissingOrBadBankFailsItsJobAndLeavesNothingLoaded)
{
    DataMgr_RegistKindHandler(DATA_KIND_DCCL, &kMadeHandler);
    const Bytes good = chunkfile::Pxca({{C("DCCL"), C("DCCL")}});
    // Keeps the first half, so the file starts as a proper archive and then breaks off.
    Bytes truncated(good.begin(), good.begin() + PxSint32(good.size() / 2));
    Bytes badOffset = good;
    badOffset[16 + 8 + 8] = 0xF0;   // first slot's chunk offset far outside
    Bytes notPxca = good;
    // Spoils one letter of the archive tag and leaves the rest intact.
    notPxca[0] = 'Q';
    struct Case {
        const char* name;
        // False means that no file is written, which is how the missing bank is made.
        bool write;
        Bytes bytes;
    };
    const Case cases[] = {
        {"missing", false, {}},
        {"empty file", true, {}},
        {"truncated", true, truncated},
        {"bad offset", true, badOffset},
        {"not an archive", true, notPxca},
        {"no lists", true, chunkfile::Pxca({})},
        {"an empty list", true, chunkfile::Pxca({{C("DCCL")}, {}})},
        {"an empty slot", true, chunkfile::Pxca({{C("DCCL"), std::nullopt}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the file of the case before, so that the missing case finds none. Removing a
        // file that is not there is no error.
        std::filesystem::remove(dir_ / "object_SovietSoldier01.bnk");
        if (c.write) WriteBank(kBank, c.bytes);
        // Cleared for each case, so the message and the counts below belong to this one.
        g_made.clear();
        g_destroyed.clear();
        out_.Clear();
        JobMgr_ReqEntryDataBank(kBank, 0, 0);
        // Queued behind the entry that fails: the flag can be set only if the queue goes on after
        // the failure.
        JobMgr_ReqSetFlag(1, 7, PX_FALSE);
        EXPECT_EQ(JobMgr_Flush(), 0);   // never hangs
        EXPECT_EQ(JobMgr_GetFlag(1), 7);
        EXPECT_FALSE(DataMgr_IsLoadDataBank(kBank));
        EXPECT_EQ(DataBankEntryInfo[kBank].Flag, 0u);
        EXPECT_EQ(DataBankEntryInfo[kBank].pData, nullptr);
        EXPECT_EQ(DataMgr_GetDataNum(kBank), 0u);
        // The -1 stands where a failing object's data number would be; in the next test that
        // number is 1.
        EXPECT_NE(out_.Text().find("couldn't init databank (object_SovietSoldier01,-1)\n"), std::string::npos);
        // Holds whether the load failed before making anything or part way through: what was made
        // must have been destroyed.
        EXPECT_EQ(g_made.size(), g_destroyed.size());
        EXPECT_TRUE(DataMgr_IsFailDataBank(kBank));   // a waiter counts it as done
    }
    // The same bank loads once its file is good; a new request clears the
    // failure as soon as it is queued.
    WriteBank(kBank, good);
    JobMgr_ReqEntryDataBank(kBank, 0, 0);
    // Checked before a job step has run, so it is the request itself that clears the mark.
    EXPECT_FALSE(DataMgr_IsFailDataBank(kBank));
    JobMgr_DoAJob();
    EXPECT_FALSE(DataMgr_IsFailDataBank(kBank));
    JobMgr_Flush();
    EXPECT_TRUE(DataMgr_IsLoadDataBank(kBank));
    EXPECT_FALSE(DataMgr_IsFailDataBank(kBank));
    // Numbers on either side of the table answer not failed rather than being looked up.
    EXPECT_FALSE(DataMgr_IsFailDataBank(-1));
    EXPECT_FALSE(DataMgr_IsFailDataBank(DATA_BANK_NUM));
}

TEST_F(DataMgrTest, AnObjectInErrorFailsTheBankAndItsElementsAreDestroyed)
{
    // Static because the handler table keeps the pointer until TearDown, after this function's
    // locals are gone. The lambda captures nothing and so converts to a plain function pointer.
    static const DataKindHandler failing = {&CreateMade, &DestroyMade,
                                            [](const void* o) -> PxBool { return static_cast<const Made*>(o)->first == 0x99; }};
    DataMgr_RegistKindHandler(DATA_KIND_DCCL, &failing);
    // The second chunk starts with 0x99 and is the one reported as in error, hence the 1 in the
    // message.
    WriteBank(kBank, {{C("DCCL", 8, 1), C("DCCL", 8, 0x99), C("DCCL", 8, 3)}});
    Load(kBank);
    EXPECT_FALSE(DataMgr_IsLoadDataBank(kBank));
    EXPECT_NE(out_.Text().find("couldn't init databank (object_SovietSoldier01,1)\n"), std::string::npos);
    // Includes the object in error and the one after it: failing the bank destroys what was made,
    // not just the bad element.
    EXPECT_EQ(g_destroyed.size(), 3u);
    EXPECT_EQ(DataBankEntryInfo[kBank].Flag, 0u);
    EXPECT_TRUE(DataMgr_IsFailDataBank(kBank));
}

TEST_F(DataMgrTest, TypeRequestsLoadAndFreeEveryBankOfTheType)
{
    for (PxSint32 b : {0, 4}) WriteBank(b, {{C("DCCL")}});   // the two banks of load type 0
    // This bank is of load type 1 and loaded beforehand, to show that requests for type 0 leave it
    // alone.
    WriteBank(kBank, {{C("DCCL")}});
    Load(kBank);
    ReqAllBankType(0);
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 2);
    JobMgr_Flush();
    EXPECT_TRUE(DataMgr_IsLoadDataBank(0));
    EXPECT_TRUE(DataMgr_IsLoadDataBank(4));
    // Banks 0 and 4 from the type request, plus kBank.
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 3);
    // A loaded bank is not queued again, so repeating a type request adds no references.
    ReqAllBankType(0);   // all loaded: nothing to queue
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 0);
    JobMgr_ReqFreeAllDataBank(0);   // queues and flushes
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 1);
    EXPECT_TRUE(DataMgr_IsLoadDataBank(kBank));
    JobMgr_ReqFreeAllDataBank();
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 0);
    EXPECT_FALSE(DataMgr_IsAllFreeNow());
}

TEST_F(DataMgrTest, GettersAnswerNoneWithoutAManagerOrForAnUnloadedBank)
{
    // With a manager, an unloaded bank counts 0. After DataMgr_Finish below the same getter
    // answers -1, so a caller can tell the two apart.
    EXPECT_EQ(DataMgr_GetObject3DNum(kBank), 0);
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 0);
    // Type and binding come from the bank's table entry and do not need it to be loaded.
    EXPECT_EQ(DataMgr_GetDataBankType(kBank), 1);
    EXPECT_EQ(DataMgr_GetDataBankBind(kBank), 1);
    EXPECT_EQ(DataMgr_EnableFetchShader(0), 0);
    EXPECT_EQ(String_GetDataBank(109), std::string("stage01"));
    const PxUint64 table[1] = {5};
    EXPECT_EQ(DataMgr_SetShaderDrawObjFlagTbl(kBank, table), 1);
    // The same address comes back, so the table is not copied and must outlive its use.
    EXPECT_EQ(DataMgr_GetShaderDrawObjFlagTbl(kBank), table);
    // 148 lies past the last bank and is refused; -1 answers null in the same way.
    EXPECT_EQ(DataMgr_SetShaderDrawObjFlagTbl(148, table), 0);
    EXPECT_EQ(DataMgr_GetShaderDrawObjFlagTbl(-1), nullptr);
    // TearDown calls this again, so finishing twice has to be harmless.
    DataMgr_Finish();
    EXPECT_EQ(DataMgr_GetObject3DNum(kBank), -1);
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), -1);
    EXPECT_EQ(DataMgr_GetDataBankType(kBank), -1);
    EXPECT_EQ(DataMgr_GetDataBankBind(kBank), 0);
    EXPECT_EQ(DataMgr_GetData(kBank, 0), nullptr);
    EXPECT_EQ(DataMgr_GetKind(kBank, 0), 0u);
    EXPECT_EQ(DataMgr_GetObject3DModelID(kBank, 0), -1);
    EXPECT_EQ(DataMgr_GetObject3DTextureID(kBank, 0), -1);
    EXPECT_EQ(DataMgr_DuplicateObject3D(kBank, 0), nullptr);
    EXPECT_EQ(DataMgr_IsLoadDataBank(kBank), PX_FALSE);
    EXPECT_EQ(DataMgr_EnableFetchShader(1), 0);
    EXPECT_EQ(DataMgr_SetShaderDrawObjFlagTbl(kBank, table), 0);
    EXPECT_EQ(DataMgr_GetShaderDrawObjFlagTbl(kBank), nullptr);
    EXPECT_EQ(DataMgr_DoAJob(nullptr), 0);
}

TEST_F(DataMgrTest, HandlersRegisterOnlyForTheDataKindsAndTagsMapToTheirKinds)
{
    // Kinds 1 to 26 take a handler; 0 and 27 are the numbers just outside.
    EXPECT_FALSE(DataMgr_RegistKindHandler(0, &kMadeHandler));
    EXPECT_FALSE(DataMgr_RegistKindHandler(27, &kMadeHandler));
    EXPECT_TRUE(DataMgr_RegistKindHandler(26, &kMadeHandler));
    EXPECT_EQ(DataMgr_GetKindHandler(26), &kMadeHandler);
    EXPECT_EQ(DataMgr_GetKindHandler(1000), nullptr);
    // The archive's own tag maps to kind 0, which is why -1 and not 0 has to mean an unknown tag.
    EXPECT_EQ(DataMgr_KindOfTag(PX_TAG('P', 'X', 'C', 'A')), 0);
    EXPECT_EQ(DataMgr_KindOfTag(PX_TAG('D', 'T', 'T', 'B')), 17);
    EXPECT_EQ(DataMgr_KindOfTag(PX_TAG('S', 'W', 'C', 'L')), 26);
    EXPECT_EQ(DataMgr_KindOfTag(PX_TAG('A', 'T', 'T', 'D')), -1);
}

TEST_F(DataMgrTest, PackedNumbersSplitIntoBankAndNumber)
{
    // The bank fills the upper 16 bits and the number the lower 16: 3 and 7 give 0x00030007.
    EXPECT_EQ(DbNo32Make(3, 7), 0x00030007u);
    EXPECT_EQ(DbNo32Bank(0x00030007u), 3);
    EXPECT_EQ(DbNo32Number(0x00030007u), 7);
    // 32767 is the largest positive 16-bit value, so the number must come back without spilling
    // into the bank.
    EXPECT_EQ(DbNo32Number(DbNo32Make(147, 32767)), 32767);
}

#if PX_DEBUG
TEST_F(DataMgrTest, AnUnknownChunkTagStopsTheDebugConfiguration)
{
    WriteBank(kBank, {{C("DCCL"), C("ZZZZ")}});
    EXPECT_DEATH(
        {
            PxErrorSetOutputMode(PX_ERROR_OUTPUT_STDERR);
            Load(kBank);
        },
        "data type unknown \\(object_SovietSoldier01\\)");
}
#else
TEST_F(DataMgrTest, AnUnknownChunkTagLeavesAnEmptyElement)
{
    // The unknown chunk keeps its number with kind 0 and no data, so the chunk behind it remains
    // number 2.
    WriteBank(kBank, {{C("DCCL"), C("ZZZZ"), C("DCCL")}});
    Load(kBank);
    ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
    EXPECT_EQ(DataMgr_GetKind(kBank, 1), 0u);
    EXPECT_EQ(DataMgr_GetData(kBank, 1), nullptr);
    EXPECT_NE(DataMgr_GetData(kBank, 2), nullptr);
}
#endif

}  // namespace

namespace {

// Each entry holds the object and the last number passed to the hook, which runs from 0 within the
// bank.
std::vector<std::pair<DvObject3D*, PxSint32>> g_fetched;
// Begin and end calls share this count.
int g_fetchBrackets = 0;

TEST_F(DataMgrTest, FetchPreDrawsEachObjectOnceOnlyWhenEnabled)
{
    InstallEngine();
    // Starts from a copy of the installed hooks, so that adding the fetch hooks keeps the makers
    // that InstallEngine set.
    DataMgrEngineHooks hooks = DataMgr_GetEngineHooks();
    hooks.FetchBegin = [] { ++g_fetchBrackets; };
    hooks.FetchObject3D = [](DvObject3D* o, PxSint32, PxSint32 n) { g_fetched.emplace_back(o, n); };
    hooks.FetchEnd = [] { ++g_fetchBrackets; };
    DataMgr_SetEngineHooks(&hooks);
    WriteBank(kBank, {{C("DMDL"), C("DTTB"), C("DMDL")}});
    g_fetched.clear();
    g_fetchBrackets = 0;
    Load(kBank);
    EXPECT_TRUE(g_fetched.empty());   // off by default
    // Forces the bank out so that the second load makes its objects anew, this time with fetching
    // enabled.
    JobMgr_ReqFreeDataBank(kBank, 1);
    JobMgr_Flush();
    EXPECT_EQ(DataMgr_EnableFetchShader(1), 1);
    Load(kBank);
    // Two models give two objects; the index texture between them is not fetched.
    ASSERT_EQ(g_fetched.size(), 2u);
    EXPECT_EQ(g_fetched[0], std::make_pair(DataMgr_GetObject3D(kBank, 0), 0));
    EXPECT_EQ(g_fetched[1], std::make_pair(DataMgr_GetObject3D(kBank, 1), 1));
    // One begin and one end enclose the whole bank; a pair around each object would give 4.
    EXPECT_EQ(g_fetchBrackets, 2);
}

// The sample data tree the program reads: every bank that start-up loads by
// type is there and loads.
TEST_F(DataMgrTest, TheSampleTreeHoldsEveryBankLoadedByType)
{
    // Relative to the working directory, so the test is skipped when it is run from a place
    // without the tree.
    const std::filesystem::path tree = std::filesystem::current_path() / ".." / "fs" / "bank";
    if (!std::filesystem::exists(tree)) GTEST_SKIP() << "no sample tree at " << tree;
    // The name still points at the temporary directory from SetUp and is released before it is
    // assigned to the tree.
    PxFileServerUnassign("data+");
    ASSERT_TRUE(PxFileServerAssign("data+", PXFS_DEVICE_HOST, tree.c_str(), PXFS_TYPE_ADX));
    PxSint32 expected = 0;
    // The comparison adds 1 or 0 per table row, so the expected number follows the table when
    // banks are added or change type.
    for (const DataBankType& t : DataBankTypeTable) expected += t.bankType == 0 || t.bankType == 1 || t.bankType == 2;
    for (PxSint32 type : {0, 2, 1}) ReqAllBankType(type);
    JobMgr_Flush();
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), expected);
    // The count alone would not say which bank went wrong, and a failed entry leaves this text
    // behind.
    EXPECT_EQ(out_.Text().find("couldn't init databank"), std::string::npos);
    EXPECT_GT(DataMgr_GetDataNum(0), 0u);
}

}  // namespace
