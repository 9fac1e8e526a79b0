// Essence and spangle registries, the process defaults and the sort
// manager's registration.
#include "QmkHeap.h"
#include "QmkRuntimeFixture.h"
#include "QmkServer.h"
#include "QmkSortManager.h"
#include "QmkSpangleBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests the two registries that map an id to a maker function, one for spangles and one for
// essences, together with the process-wide default servers and the registered maker of sort
// managers. A registration passes a maker and a function that yields the key, and this template
// supplies such a function for each number. Four of the makers return null because only their
// addresses are compared. The sort manager is really built, and its live count shows when it is
// destroyed.
template <QmUint32 K> QmUint32 Id() { return K; }
QmkSpangleBase* MakeA() { return nullptr; }
QmkSpangleBase* MakeB() { return nullptr; }
QmkEssenceBase* MakeEssence(QmChunk*) { return nullptr; }
QmkEssenceBase* MakeOther(QmChunk*) { return nullptr; }

class CountingSortManager : public QmkSpangleSortManager {
public:
    explicit CountingSortManager(QmSint32 n) : QmkSpangleSortManager(n) { s_live++; }
    ~CountingSortManager() override { s_live--; }
    QmUint32 AttachSpangle(QmkSpangleBase* renderable) override { return renderable ? 1 : 0; }
    static inline int s_live = 0;
};

QmkSpangleSortManager* MakeSortManager(QmSint32 n) { return new CountingSortManager(n); }
QmkSpangleSortManager* OtherMaker(QmSint32) { return nullptr; }

class QmkServerTest : public testing::Test {
protected:
    // The body runs before the runtime member is destroyed, so the process-wide registrations are
    // erased while the runtime is still up, and the next test finds none of them set.
    ~QmkServerTest() override
    {
        QmkEraseSpangleSortManagerMaker();
        QmkEraseDefaultSpangleServer();
        QmkEraseDefaultEssenceServer();
    }
    QmkRuntime runtime;
};

}  // namespace

TEST_F(QmkServerTest, IdsSharingAChainAreToldApartAndDuplicatesRefused)
{
    QmkSpangleServer server(0);
    EXPECT_EQ(server.GetTag(), QMK_TAG('Q', 'S', 'G', 'S'));
    EXPECT_EQ(server.AttachSpangle(MakeA, Id<0>), 1u);
    EXPECT_EQ(server.AttachSpangle(MakeB, Id<5>), 1u);  // chain 0 too
    EXPECT_EQ(server._GetSpangleSetup(0), MakeA);
    EXPECT_EQ(server._GetSpangleSetup(5), MakeB);
    EXPECT_EQ(server.AttachSpangle(MakeA, Id<5>), 0u);
    EXPECT_EQ(server._GetSpangleSetup(5), MakeB);
    // 10 would fall into the same chain as 0 and 5. Sharing a chain is not enough for a match; the
    // full key decides.
    EXPECT_EQ(server._GetSpangleSetup(10), nullptr);
}

TEST_F(QmkServerTest, AChainOfThreeRefusesItsLastKeyAndAcceptsAKeyEqualToItsIndex)
{
    QmkSpangleServer server(0);
    ASSERT_EQ(server.AttachSpangle(MakeA, Id<7>), 1u);
    ASSERT_EQ(server.AttachSpangle(MakeA, Id<12>), 1u);
    ASSERT_EQ(server.AttachSpangle(MakeA, Id<17>), 1u);
    // 7, 12 and 17 all leave 2 when divided by 5. The check for duplicates has to walk to the end
    // of the chain to find 17 there.
    EXPECT_EQ(server.AttachSpangle(MakeB, Id<17>), 0u);
    // Key 2 equals the index of its chain (2 % 5 = 2) but isn't registered yet, so the check must
    // compare stored keys and not the index.
    EXPECT_EQ(server.AttachSpangle(MakeB, Id<2>), 1u);
    EXPECT_EQ(server._GetSpangleSetup(2), MakeB);
    EXPECT_EQ(server.AttachSpangle(nullptr, Id<3>), 0u);
    EXPECT_EQ(server.AttachSpangle(MakeA, nullptr), 0u);
}

TEST_F(QmkServerTest, EssencesAreKeyedByChunkTag)
{
    QmkEssenceServer server;
    EXPECT_EQ(server.GetTag(), QMK_TAG('Q', 'S', 'E', 'S'));
    constexpr QmUint32 kQhif = QMK_TAG('Q', 'H', 'I', 'F');
    constexpr QmUint32 kDdm = QMK_TAG('D', 'D', 'M', ' ');
    EXPECT_EQ(server.AttachEssence(MakeEssence, Id<kQhif>), 1u);
    EXPECT_EQ(server.AttachEssence(MakeOther, Id<kDdm>), 1u);
    EXPECT_EQ(server.AttachEssence(MakeOther, Id<kQhif>), 0u);
    EXPECT_EQ(server._GetEssenceSetup(kQhif), MakeEssence);
    EXPECT_EQ(server._GetEssenceSetup(kDdm), MakeOther);
    // This tag differs from the registered one in a single character, so all four have to be
    // compared.
    EXPECT_EQ(server._GetEssenceSetup(QMK_TAG('D', 'D', 'S', ' ')), nullptr);
}

TEST_F(QmkServerTest, SortManagerComesFromTheRegisteredMakerAndGoesWithTheServer)
{
    {
        // A server asked for a sort manager while no maker is registered is still built; it just
        // has none.
        QmkSpangleServer none(4096);  // nothing registered yet
        EXPECT_EQ(none.GetSortManager(), nullptr);
    }
    ASSERT_EQ(QmkSetSpangleSortManagerMaker(MakeSortManager), 1u);
    // The first maker stays until it is erased. Another maker and null are both refused without
    // disturbing it.
    EXPECT_EQ(QmkSetSpangleSortManagerMaker(OtherMaker), 0u);
    EXPECT_EQ(QmkSetSpangleSortManagerMaker(nullptr), 0u);
    EXPECT_EQ(_qmkGetSpangleSortManagerMaker(), MakeSortManager);
    {
        // A size of 0 means no sort manager, even with a maker registered.
        QmkSpangleServer zero(0);
        EXPECT_EQ(zero.GetSortManager(), nullptr);
        QmkSpangleServer* server = new QmkSpangleServer(4096);
        ASSERT_NE(server, nullptr);
        ASSERT_NE(server->GetSortManager(), nullptr);
        EXPECT_EQ(server->GetSortManager()->GetMaxNum(), 4096);
        EXPECT_EQ(CountingSortManager::s_live, 1);
        // The server owns its sort manager, so deleting the server must bring the live count from
        // 1 back to 0.
        delete server;
        EXPECT_EQ(CountingSortManager::s_live, 0);
    }
}

TEST_F(QmkServerTest, DefaultsAreSetOnceUntilErased)
{
    QmkEssenceServer e1, e2;
    QmkSpangleServer s1(0), s2(0);
    EXPECT_EQ(QmkSetDefaultEssenceServer(&e1), 1u);
    EXPECT_EQ(QmkSetDefaultEssenceServer(&e2), 0u);
    EXPECT_EQ(_qmkGetDefaultEssenceServer(), &e1);
    EXPECT_EQ(QmkSetDefaultSpangleServer(&s1), 1u);
    EXPECT_EQ(QmkSetDefaultSpangleServer(&s2), 0u);
    EXPECT_EQ(_qmkGetDefaultSpangleServer(), &s1);
    // A default is not replaced by setting another one; it has to be erased first.
    QmkEraseDefaultSpangleServer();
    EXPECT_EQ(QmkSetDefaultSpangleServer(&s2), 1u);
    EXPECT_EQ(_qmkGetDefaultSpangleServer(), &s2);
}

TEST_F(QmkServerTest, RegistrationFailsCleanlyWhenTheHeapIsFull)
{
    QmkSpangleServer server(0);
    // Take every block the runtime heap can give.
    QmkStderr err;
    std::vector<void*> taken;
    while (void* p = QmkHeapAlloc(64)) taken.push_back(p);
    EXPECT_EQ(server.AttachSpangle(MakeA, Id<1>), 0u);
    // The failed registration must not leave a partial entry: the key is not found now, and the
    // same key is accepted once the blocks are given back.
    EXPECT_EQ(server._GetSpangleSetup(1), nullptr);
    // The loop's last allocation fails as well and logs to the same capture, so the test searches
    // for the message and doesn't compare the whole text.
    EXPECT_NE(err.Text().find("heap alloc fail @ 0"), std::string::npos);
    for (void* p : taken) QmkHeapFree(p);
    EXPECT_EQ(server.AttachSpangle(MakeA, Id<1>), 1u);
}
