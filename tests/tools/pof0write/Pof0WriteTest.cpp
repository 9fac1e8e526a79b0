// The pof0write command appends a POF0 chunk that the runtime's reader takes,
// and refuses slots it cannot list.
#include "ChunkFileWriter.h"
#include "QmChunk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The process id in the name keeps two test processes running at once from sharing files.
std::string TempPath(const char* name) { return "/tmp/pof0write_" + std::to_string(getpid()) + "_" + name; }

// Goes through the shell, so the arguments split at spaces; the tool's messages are discarded and
// the caller gets its exit code.
int RunTool(const std::string& args)
{
    const std::string cmd = std::string(POF0WRITE_PATH) + " " + args + " >/dev/null 2>&1";
    return WEXITSTATUS(std::system(cmd.c_str()));
}

// A file that cannot be opened reads as empty bytes, so missing output shows up as a size
// mismatch.
Bytes Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Pof0Write, AppendedListRelocatesTheChunk)
{
    Bytes data(48, 0);
    // Offsets count from the start of the chunk, whose header takes 16 bytes: 40 is byte 24 of the
    // data, and the whole chunk is 16 + 48 = 64 bytes.
    const uint32_t target = 40;
    std::memcpy(&data[4], &target, 4);      // slot 20 (data + 4)
    std::memcpy(&data[0x20], &target, 4);   // slot 0x30
    const Bytes chunk = chunkfile::Chunk("DATA", data);
    const std::string in = TempPath("in"), out = TempPath("out");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size()));

    // One slot in hex and one in decimal, given in descending order.
    ASSERT_EQ(RunTool(in + " " + out + " 0x30 20"), 0);
    Bytes image = Read(out);
    ASSERT_EQ(image.size(), chunk.size() + 16 + 8);
    // Compared before the relocation below, which gets the image as writable memory.
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), image.begin()));
    auto* pof0 = reinterpret_cast<QmChunk*>(&image[chunk.size()]);
    EXPECT_EQ(pof0->GetTag(), QMCHUNK_TAG_POF0);
    ASSERT_EQ(QmkPOF0_ManualInitialize(reinterpret_cast<QmChunk*>(image.data()), uint32_t(chunk.size()),
                                       QmkCnkGetData(pof0), pof0->GetSize()),
              1u);
    for (uint32_t slot : {20u, 0x30u}) {
        EXPECT_EQ(reinterpret_cast<QmChunkPtr<uint8_t>*>(&image[slot])->Get(), &image[40]) << slot;
    }

    EXPECT_NE(RunTool(in + " " + out + " 18"), 0);    // not a word slot
    // 64 is a multiple of four, so only the upper bound can refuse it.
    EXPECT_NE(RunTool(in + " " + out + " 64"), 0);    // past the chunk
    EXPECT_NE(RunTool(in + " " + out + " 20 20"), 0); // twice
    EXPECT_NE(RunTool(in + " " + out + " -4"), 0);
    EXPECT_NE(RunTool(TempPath("missing") + " " + out + " 20"), 0);
    std::remove(in.c_str());
    std::remove(out.c_str());
}
