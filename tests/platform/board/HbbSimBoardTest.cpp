// The simulated board on its own: state directory and SRAM file, window
// allocator, system information image and the JVS bus's addressing.
#include "HbbSimHost.h"
#include "JxBoardFixture.h"
#include "bcCmd.h"

#include <filesystem>
#include <fstream>

namespace {

// The sum starts at index 1, so the leading 0xE0 is left out, and only its low byte is appended.
// For {0xE0, 0x01, 0x02, 0x11} that is 0x01 + 0x02 + 0x11 = 0x14.
std::vector<PxUint8> Frame(std::vector<PxUint8> body)
{
    PxUint32 sum = 0;
    for (size_t i = 1; i < body.size(); ++i) sum += body[i];
    body.push_back(PxUint8(sum));
    return body;
}

}  // namespace

TEST(HbbSimBoard, SramFileIsCreatedZeroFilledAndKept)
{
    const std::string dir = JxMakeTempDir();
    HbbSimConfig config;
    config.stateDir = dir + "/state";
    {
        // The inner block ends this board's life before the second one opens the same directory,
        // so the bytes read back later have to come from the file.
        HbbSimBoard board(config);
        ASSERT_TRUE(board.Ok());
        EXPECT_EQ(std::filesystem::file_size(config.stateDir + "/sram.bin"), 0x40000u);
        EXPECT_EQ(board.SramBytes(0x3FFF0, 16), std::vector<PxUint8>(16, 0));
        PxUint32 position = 0;
        alignas(4) const PxUint8 data[4] = {1, 2, 3, 4};
        BC_SRAM_WRITE w{0x3FFFC, 4, data};
        EXPECT_EQ(board.Ioctl(position, BC_IOCTL_SRAM_WRITE, uintptr_t(&w)), 0);
        // The write above ends exactly at 0x40000, the size of the SRAM. This one would end at
        // 0x40004 and must be refused whole: the bytes checked after the restart are still those
        // of the first write.
        BC_SRAM_WRITE over{0x3FFFC, 8, data};
        EXPECT_EQ(board.Ioctl(position, BC_IOCTL_SRAM_WRITE, uintptr_t(&over)), -1);
    }
    HbbSimBoard again(config);
    EXPECT_EQ(again.SramBytes(0x3FFFC, 4), (std::vector<PxUint8>{1, 2, 3, 4}));
    std::filesystem::remove_all(dir);
}

TEST(HbbSimBoard, UnusableStateDirectoryFailsTheInstall)
{
    const std::string dir = JxMakeTempDir();
    std::ofstream(dir + "/file") << "x";
    HbbSimConfig config;
    config.stateDir = dir + "/file";   // a file, not a directory
    // A failed install must leave neither the simulator's host nor the jx host pointer set, so
    // that a later install with a usable directory starts from nothing.
    EXPECT_FALSE(HbbSimInstall(config));
    EXPECT_EQ(HbbSimGetHost(), nullptr);
    EXPECT_EQ(jxHostGet(), nullptr);

    config.stateDir = dir + "/state";
    ASSERT_TRUE(HbbSimInstall(config));
    ASSERT_NE(HbbSimGetHost(), nullptr);
    EXPECT_EQ(jxHostGet(), HbbSimGetHost());
    HbbSimUninstall();
    EXPECT_EQ(jxHostGet(), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(HbbSimBoard, WindowAllocatorReusesFreedSpace)
{
    HbbSimBoard board(HbbSimConfig{});
    PxUint32 position = 0;
    // The ioctl uses one word both ways: the size goes in and the offset comes back in its place.
    // Zero stands for a refusal here, which no granted block can be mistaken for, as the first one
    // starts at 0x1000.
    auto alloc = [&](PxUint32 size) {
        PxUint32 word = size;
        return board.Ioctl(position, BC_IOCTL_SHM_ALLOC, uintptr_t(&word)) == 0 ? word : 0u;
    };
    auto release = [&](PxUint32 offset) {
        PxUint32 word = offset;
        return board.Ioctl(position, BC_IOCTL_SHM_FREE, uintptr_t(&word));
    };
    const PxUint32 a = alloc(256), b = alloc(100), c = alloc(256);
    EXPECT_EQ(a, 0x1000u);
    EXPECT_EQ(b, 0x1100u);
    // Sizes are rounded up to 16 bytes: b asks for 100 (0x64) and takes 0x70, so c starts at
    // 0x1100 + 0x70 = 0x1170. A later request for 96 (0x60) therefore fits the hole b leaves.
    EXPECT_EQ(c, 0x1170u);
    EXPECT_EQ(release(b), 0);
    EXPECT_EQ(release(b), -1);
    EXPECT_EQ(alloc(96), 0x1100u);       // fits the gap
    EXPECT_EQ(alloc(0x7F000), 0u);       // too big for what is left
    EXPECT_EQ(alloc(0), 0u);
    // The three are a, c and the 96-byte block; the second release of b and the two refused
    // requests must not change the count.
    EXPECT_EQ(board.WindowBlocksInUse(), 3u);
}

TEST(HbbSimBoard, SystemInformationImageCarriesSerialAndVersions)
{
    HbbSimBoard board(HbbSimConfig{});
    const auto image = board.SysInfoImage();
    ASSERT_EQ(image.size(), 240u);
    EXPECT_EQ(std::string(image.begin() + 96, image.begin() + 112), "HBBS-01A00000001");
    // The version words are held in the other byte order.
    EXPECT_EQ(image[64 + 3], 0x01);
    // Bytes 67 and 66 hold 0x01 and 0x05, so a little-endian read of the word at 64 has 0x0105 in
    // its upper half.
    EXPECT_EQ(image[64 + 2], 0x05);
    EXPECT_EQ(image[12], 1);
}

TEST(HbbSimBoard, BusAddressesFromTheFarEndAndSenseFollows)
{
    HbbJvsBus bus(3);
    std::vector<PxUint8> reply;
    // Sense reads 3 while a node still lacks an address, 1 once each has one, and 2 on a bus
    // without nodes.
    EXPECT_EQ(bus.Sense(), 3u);
    const auto reset = Frame({0xE0, 0xFF, 0x03, 0xF0, 0xD9});
    // The reset goes to the broadcast address 0xFF and gets no answer, so Transfer returns false
    // although the frame is good.
    EXPECT_FALSE(bus.Transfer(reset.data(), int(reset.size()), reply));
    for (PxUint8 n = 1; n <= 3; ++n) {
        const auto set = Frame({0xE0, 0xFF, 0x03, 0xF1, n});
        ASSERT_TRUE(bus.Transfer(set.data(), int(set.size()), reply));
        EXPECT_EQ(reply, Frame({0xE0, 0x00, 0x03, 0x01, 0x01}));
        // One node takes the address per broadcast, starting with the highest index: address 1
        // goes to Node(2), 2 to Node(1) and 3 to Node(0). Only after the last does the sense value
        // change.
        EXPECT_EQ(bus.Node(3 - n).address, n);
        EXPECT_EQ(bus.Sense(), n == 3 ? 1u : 3u);
    }
    // Once every node is addressed no node takes another address.
    const auto extra = Frame({0xE0, 0xFF, 0x03, 0xF1, 4});
    EXPECT_FALSE(bus.Transfer(extra.data(), int(extra.size()), reply));
    // A second reset takes the addresses away again, which the sense value going from 1 back to 3
    // shows.
    EXPECT_FALSE(bus.Transfer(reset.data(), int(reset.size()), reply));
    EXPECT_EQ(bus.Sense(), 3u);
    EXPECT_EQ(HbbJvsBus(0).Sense(), 2u);
}

TEST(HbbSimBoard, NodesIgnoreDamagedFramesAndRefuseUnknownCommands)
{
    HbbJvsBus bus(1);
    // Setting the address directly skips the reset and addressing exchange, so the frames below
    // can go straight to node 1.
    bus.Node(0).address = 1;
    std::vector<PxUint8> reply;
    auto bad = Frame({0xE0, 0x01, 0x02, 0x11});
    // Flipping the lowest bit spoils only the checksum; the address, length and command stay good.
    bad.back() ^= 1;
    EXPECT_FALSE(bus.Transfer(bad.data(), int(bad.size()), reply));
    // The length says 5 but only the command and the checksum follow. Frame still gives a matching
    // sum, so the length alone is what gets the frame ignored.
    const auto wrongLength = Frame({0xE0, 0x01, 0x05, 0x11});
    EXPECT_FALSE(bus.Transfer(wrongLength.data(), int(wrongLength.size()), reply));
    const auto unknown = Frame({0xE0, 0x01, 0x03, 0x11, 0x99});
    ASSERT_TRUE(bus.Transfer(unknown.data(), int(unknown.size()), reply));
    // An unknown command is answered, not ignored: the reply goes to address 0x00 with status 0x02
    // and no report data.
    EXPECT_EQ(reply, Frame({0xE0, 0x00, 0x02, 0x02}));
    // A command cut short by the frame's end ends the node's reply there.
    const auto cut = Frame({0xE0, 0x01, 0x04, 0x11, 0x20, 0x02});
    ASSERT_TRUE(bus.Transfer(cut.data(), int(cut.size()), reply));
    // 0x11 is answered in full with 0x01 0x13 after the status 0x01, and the unfinished 0x20 adds
    // nothing. The length 4 counts those three bytes and the checksum.
    EXPECT_EQ(reply, Frame({0xE0, 0x00, 0x04, 0x01, 0x01, 0x13}));
}

TEST(HbbSimBoard, PanelClampsCountersAndIgnoresBadIndices)
{
    HbbInputPanel panel;
    panel.InsertCoin(1, 0x3FFF);
    // The counter stops at 0x3FFF instead of wrapping, and taking 0x4000 from it below stops at
    // zero.
    panel.InsertCoin(1, 5);
    EXPECT_EQ(panel.Coins(1), 0x3FFF);
    panel.DecrementCoins(1, 0x4000);
    EXPECT_EQ(panel.Coins(1), 0);
    panel.InsertCoin(3, 1);
    EXPECT_EQ(panel.Coins(3), 0);
    panel.SetSwitches(2, 0, 0xFF);
    EXPECT_EQ(panel.Switches(2, 0), 0);
    panel.SetAnalog(8, 1);
    EXPECT_EQ(panel.Analog(8), 0);
    panel.SetOutputBit(23, true);
    // Output bits run from the high end of each byte: 23 is byte 2, position 7, so the mask is
    // 0x80 >> 7 = 0x01. Bit 24 lies past the three bytes and must not count as a change.
    EXPECT_EQ(panel.Outputs()[2], 0x01);
    panel.SetOutputBit(24, true);
    EXPECT_EQ(panel.OutputChanges(), 1u);
}

TEST(HbbSimBoard, DefaultStateDirectoryLiesBesideTheBinary)
{
    const std::string dir = HbbSimDefaultStateDir();
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(dir, (exe.parent_path() / "state").string());
}
