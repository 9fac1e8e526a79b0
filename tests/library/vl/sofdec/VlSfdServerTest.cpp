/*
 * Checks how the movie server keeps its instances: slots and ids, steps, delayed deletion, errors
 * and shutdown. A Probe registers itself on construction and counts the calls it gets, and each
 * Frame() gives the server one turn. Destroy() only marks an instance; a later turn deletes it and
 * frees its slot, so the tests run a Frame() before they look. Tests that finish the system set it
 * up again before they end, as TearDown() finishes it once more.
 */
#include "VlSfdFixture.h"

#include "KitMovie.h"

#include <memory>

namespace {

// A registered instance that counts its steps.
class Probe : public VlSfdBase {
public:
    explicit Probe(int* deleted = nullptr) : deleted_(deleted) {}
    ~Probe() override
    {
        if (deleted_) ++*deleted_;
    }
    void DestroyTexture() override { ++textures; }
    void Main() override { ++steps; }
    void PlayStop() override { ++stops; }
    int steps = 0, stops = 0, textures = 0;

private:
    // Counter owned by the test, since the probe's own members cannot be read after its deletion;
    // null when nobody counts.
    int* deleted_;
};

using VlSfdServerTest = VlSfdFixture;

TEST_F(VlSfdServerTest, TheBaseDumpIsAnEmptyLineAHeadingAndItsFieldsWithoutGaps)
{
    Probe* probe = new Probe();
    out_.Clear();
    probe->ShowBaseInfo();
    // Id and time to live are taken from the probe, so only the layout is fixed here.
    EXPECT_EQ(out_.Text(), "\n[vlsfd]-- base.\n\tID  ... " + std::to_string(probe->GetId()) + "\n\tTTL ... " +
                               std::to_string(probe->GetTTL()) + "\n--\n");
    probe->Destroy();
    Frame();
}

TEST_F(VlSfdServerTest, SixteenSlotsTheSeventeenthIsRefused)
{
    std::vector<Probe*> live;
    for (int i = 0; i < 16; ++i) {
        live.push_back(new Probe());
        EXPECT_FALSE(live.back()->CheckError());
        EXPECT_EQ(live.back()->GetId(), PxUint32(i));
    }
    out_.Clear();
    Probe* extra = new Probe();
    EXPECT_TRUE(extra->CheckError());
    EXPECT_EQ(extra->GetId(), 0xFFFFFFFFu);
    EXPECT_EQ(out_.Text(), "00000000/[vlsfd]err: cannot registe.\n");
    // Freed slot: the next registration takes it with the next id.
    live[3]->Destroy();
    Frame();
    EXPECT_FALSE(VlSfdIsExistInstance(3));
    Probe* next = new Probe();
    EXPECT_FALSE(next->CheckError());
    // The slot is used again but the id is not: ids count on from 15 to 16, so the old id 3 cannot
    // find the new instance.
    EXPECT_EQ(next->GetId(), 16u);
    EXPECT_TRUE(VlSfdIsExistInstance(16));
    EXPECT_TRUE(VlSfdIsExistInstance());
    // The refused one is never stepped nor deleted; its owner still destroys it.
    Frame();
    EXPECT_EQ(extra->steps, 0);
    extra->Destroy();
    for (Probe* p : live) {
        // The fourth probe was deleted by the server above, so its pointer must not be used again.
        if (p != live[3]) p->Destroy();
    }
    next->Destroy();
    Frame();
    EXPECT_FALSE(VlSfdIsExistInstance());
    // Deleting an instance whose time to live is still 0 draws a warning, so it is put below 0
    // first.
    extra->SetTTL(-1);
    delete extra;   // never registered: its owner keeps it
}

// A second registration of the same instance only warns: its id and its one
// slot stay, and the next instance gets the next id.
TEST_F(VlSfdServerTest, RegisteringAnInstanceTwiceWarnsAndChangesNothing)
{
    Probe* p = new Probe();
    const PxUint32 id = p->GetId();
    out_.Clear();
    // The repeated call still reports success; only the null pointer below is answered with
    // PX_FALSE.
    EXPECT_EQ(VlSfdSystemAddInstance(p), PX_TRUE);
    EXPECT_EQ(out_.Text(), "00000000/[vlsfd]war: registered twice.\n");
    EXPECT_EQ(p->GetId(), id);
    EXPECT_EQ(VlSfdSystemAddInstance(nullptr), PX_FALSE);
    Probe* q = new Probe();
    EXPECT_EQ(q->GetId(), id + 1);
    p->Destroy();
    Frame();
    EXPECT_FALSE(VlSfdIsExistInstance(id));
    EXPECT_TRUE(VlSfdIsExistInstance(id + 1));
    q->Destroy();
    Frame();
    EXPECT_FALSE(VlSfdIsExistInstance()) << "no slot left holding the deleted instance";
}

TEST_F(VlSfdServerTest, TimeToLiveDelaysTheDelete)
{
    int deleted = 0;
    Probe* now = new Probe(&deleted);
    Frame();
    EXPECT_EQ(now->steps, 1);
    now->Destroy();
    // Destroy() stops the play and drops the textures straight away; only the delete waits for the
    // server.
    EXPECT_EQ(now->stops, 1);
    EXPECT_EQ(now->textures, 1);
    EXPECT_TRUE(now->CheckUserStatus(VLSFD_STATUS_DESTROYED));
    Frame();   // deleted without a step in this turn
    EXPECT_EQ(deleted, 1);

    Probe* later = new Probe(&deleted);
    // A time to live of n gives n more turns with a step: 3, 2 and 1 are used up in turns one to
    // three, and the fourth turn finds 0 and deletes.
    later->SetTTL(3);
    later->Destroy();
    for (int turn = 1; turn <= 3; ++turn) {
        Frame();
        ASSERT_EQ(deleted, 1) << turn;
        EXPECT_EQ(later->steps, turn);
    }
    Frame();   // the fourth turn
    EXPECT_EQ(deleted, 2);

    // A time to live already below 0, the lowest one too, is due at once.
    Probe* lowest = new Probe(&deleted);
    // Counting down from the lowest value would overflow, so it has to be recognised as run out
    // before it is lowered.
    lowest->SetTTL(INT32_MIN);
    lowest->Destroy();
    Frame();
    EXPECT_EQ(deleted, 3);
}

TEST_F(VlSfdServerTest, InstancesInErrorAreSkipped)
{
    int deleted = 0;
    Probe* p = new Probe(&deleted);
    const PxUint32 id = p->GetId();
    p->SetError();

    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(p->steps, 0);
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(VlSfdIsExistInstance(id));
    out_.Clear();
    // The shutdown cannot drain an instance that its turns skip, so it reports it and leaves it
    // alive. The test still owns it and deletes it below.
    VlSfdSystemFinish();
    EXPECT_NE(out_.Text().find("00000000/[vlsfd]err: VlSfdBase has not been deleted.\n"), std::string::npos);
    EXPECT_EQ(deleted, 0);
    EXPECT_FALSE(VlSfdIsExistInstance(id));   // no server
    p->SetTTL(-1);
    delete p;
    ASSERT_EQ(VlSfdSystemSetup(60.0f, 1), PX_TRUE);
}

TEST_F(VlSfdServerTest, ShutdownDrainsEveryInstanceAndReportsTheUndestroyed)
{
    int deleted = 0;
    Probe* marked = new Probe(&deleted);
    marked->SetTTL(5);
    marked->Destroy();
    Probe* forgotten = new Probe(&deleted);   // its owner never let go
    out_.Clear();
    VlSfdSystemFinish();
    // No Frame() ran: the shutdown itself takes the marked one through its 5 turns and deletes the
    // forgotten one too.
    EXPECT_EQ(deleted, 2);
    EXPECT_NE(out_.Text().find("[vlsfd]war: VlSfdBase has not been destroyed.<id=1>"), std::string::npos);
    EXPECT_EQ(out_.Text().find("has not been deleted"), std::string::npos);
    EXPECT_FALSE(KitMovieGetSystem().initialized);
    (void)forgotten;
    ASSERT_EQ(VlSfdSystemSetup(60.0f, 1), PX_TRUE);
}

TEST_F(VlSfdServerTest, SetupOnceAndDirectDeleteWarns)
{
    const int inits = KitMovieGetSystem().initCount;
    // SetUp() has already set the system up, so this call is refused and must not initialise the
    // middleware again.
    EXPECT_EQ(VlSfdSystemSetup(60.0f, 1), PX_FALSE);
    EXPECT_EQ(KitMovieGetSystem().initCount, inits);
    const KitMovieSystem s = KitMovieGetSystem();
    EXPECT_EQ(s.prm.vhz, 60.0f);
    EXPECT_EQ(s.prm.disp_cycle, 1);
    EXPECT_EQ(s.prm.disp_latency, 2);
    EXPECT_EQ(s.prm.dec_svr, MWSFD_DEC_SVR_IDLE);
    EXPECT_EQ(mwPlyGetTimerCh(), 1);

    Probe* p = new Probe();
    const PxUint32 id = p->GetId();
    out_.Clear();
    // The destructor warns with the time to live left, here 0, and takes the instance out of its
    // slot, so the server keeps no pointer to it.
    delete p;   // before its time to live ran out
    EXPECT_EQ(out_.Text(), "00000000/[vlsfd]war: TTL doesn't pass.<0>\n");
    EXPECT_FALSE(VlSfdIsExistInstance(id));

    VlSfdSystemFinish();
    EXPECT_FALSE(VlSfdIsExistInstance());
    // Being refused, it is in no slot of the server set up below, which matters for an object on
    // the stack that goes at the end of the test.
    Probe orphan;   // no server: refused
    EXPECT_TRUE(orphan.CheckError());
    orphan.SetTTL(-1);
    out_.Clear();
    EXPECT_EQ(VlSfdSystemSetup(30.0f, 2), PX_TRUE);
    EXPECT_NE(out_.Text().find("\tV-Sync Hz       ... 30.000\n"), std::string::npos);
    EXPECT_NE(out_.Text().find("\ttimer channel   ... 1\n"), std::string::npos);
}

}  // namespace
