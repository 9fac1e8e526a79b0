// The input device over the gun and player managers: each gun's held inputs
// as keys, the views of player 0, player 1 and the gun that last pulled the
// trigger, and dead players' views following the other gun.
#include "WnZelFixture.h"

namespace {

// Each gun holds one input of its own, so a view's keys say whose it is.
enum Whose { P0, P1 };
Whose Of(const WnZelInputDevice::state& s)
{
    EXPECT_NE(s.key & (WnZelInputDevice::KEY_RELOAD | WnZelInputDevice::KEY_SIDE), 0) << int(s.key);
    return (s.key & WnZelInputDevice::KEY_RELOAD) ? P0 : P1;
}

}  // namespace

TEST_F(WnZelTest, ViewTwoFollowsTheGunThatLastPulledPlayerZeroWinningATie)
{
    g_gun[0].reload = true;
    g_gun[1].side = true;
    const struct {
        bool shot0, shot1;
        Whose view2;
    } frames[] = {
        {false, false, P0},   // initially player 0's
        {false, true, P1},    // player 1 pulls alone
        {false, false, P1},   // released: it stays
        {true, false, P0},
        {false, true, P1},
        {true, true, P0},     // both: player 0
        {false, true, P1},
    };
    WnZelInputDevice& in = Input();
    int n = 0;
    for (const auto& f : frames) {
        g_gun[0].shot = f.shot0;
        g_gun[1].shot = f.shot1;
        zel::system_Update();
        EXPECT_EQ(Of(in.View(2)), f.view2) << "frame " << n;
        EXPECT_EQ(Of(in.View(0)), P0) << "frame " << n;
        EXPECT_EQ(Of(in.View(1)), P1) << "frame " << n;
        in.SetDeviceActivity(2);
        EXPECT_EQ(in.IsPushKey('1'), f.shot0 || f.shot1) << "frame " << n;
        ++n;
    }
}

TEST_F(WnZelTest, ADeadPlayersViewShowsTheOtherGun)
{
    g_gun[0].reload = true;
    g_gun[1].side = true;
    const struct {
        bool alive0, alive1;
        Whose view0, view1;
    } rows[] = {
        {true, true, P0, P1},
        {false, true, P1, P1},
        {true, false, P0, P0},
        {false, false, P1, P0},   // the attract: swapped
        {true, true, P0, P1},     // views point back every frame
    };
    for (const auto& row : rows) {
        g_alive[0] = row.alive0;
        g_alive[1] = row.alive1;
        Input().UpdateFrame();
        EXPECT_EQ(Of(Input().View(0)), row.view0) << row.alive0 << row.alive1;
        EXPECT_EQ(Of(Input().View(1)), row.view1) << row.alive0 << row.alive1;
    }
    // Without a player manager nobody is alive.
    KalvretSetPlayerMgrFuncs(nullptr);
    Input().UpdateFrame();
    EXPECT_EQ(Of(Input().View(0)), P1);
    EXPECT_EQ(Of(Input().View(1)), P0);
}

TEST_F(WnZelTest, KeysAreHeldInputsOfTheActiveView)
{
    WnZelInputDevice& in = Input();
    in.SetDeviceActivity(1);
    EXPECT_EQ(in.GetDeviceActivity(), 1);
    g_gun[0].shot = true;   // another view's
    in.UpdateFrame();
    EXPECT_FALSE(in.IsPressAnyKey());
    EXPECT_FALSE(in.IsPushKey('1'));

    g_gun[1].start = true;
    for (int frame = 0; frame < 3; ++frame) {   // held, not an edge: every frame
        in.UpdateFrame();
        EXPECT_TRUE(in.IsPushKey('2')) << frame;
        EXPECT_TRUE(in.IsPressAnyKey()) << frame;
    }
    const struct {
        bool shot, reload, side;
        zel::u8 code;
        bool pushed;
    } rows[] = {
        {true, false, false, '1', true}, {false, true, false, '3', true}, {false, false, true, '4', true},
        {true, true, true, '5', false},  {true, true, true, '0', false},  {true, true, true, 1, false},
        {false, false, false, '1', false},
    };
    for (const auto& row : rows) {
        g_gun[1].shot = row.shot;
        g_gun[1].reload = row.reload;
        g_gun[1].side = row.side;
        in.UpdateFrame();
        EXPECT_EQ(in.IsPushKey(row.code), row.pushed) << row.code;
    }
    EXPECT_EQ(in.GetPointingEvent(zel::RECT16{0, 0, 100, 100}), 0);
}

#if PX_DEBUG
TEST_F(WnZelTest, AViewOutsideTheThreeStopsTheDebugBuild)
{
    EXPECT_DEATH(Input().SetDeviceActivity(3), "PxErrorTrap: Stop @ src/zel/WnZelDevice.cpp:[0-9]+");
}
#else
TEST_F(WnZelTest, AViewOutsideTheThreeIsRefused)
{
    Input().SetDeviceActivity(2);
    Input().SetDeviceActivity(3);
    Input().SetDeviceActivity(-1);
    EXPECT_EQ(Input().GetDeviceActivity(), 2);
}
#endif
