// Sample data banks: every bank that start-up and preloading load by type
// (load types 0, 1 and 2) as a small chunk array of opaque chunks, so that
// the program loads real files. Each is well under a kilobyte.
#include "BankTable.h"
#include "ChunkFileWriter.h"
#include "Mkfs.h"

#include <string>

namespace {

chunkfile::Bytes Text(const std::string& s)
{
    chunkfile::Bytes b(s.begin(), s.end());
    b.push_back(0);
    while (b.size() % 4) b.push_back(0);
    return b;
}

chunkfile::Bytes Pattern(size_t n, uint8_t seed)
{
    chunkfile::Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
    return b;
}

}  // namespace

std::string mkfs::SampleBank(int bank)
{
    const std::string name = DataBankTypeTable[bank].string;
    // A name list, a chunk of opaque data and an object table, all kept as
    // containers by the loader.
    const std::vector<chunkfile::List> lists = {
        {chunkfile::Chunk("DNFN", Text(name)), chunkfile::Chunk("DCCL", Pattern(32, uint8_t(bank)))},
        {chunkfile::Chunk("SWOB", Pattern(48, uint8_t(bank * 3)))},
    };
    const chunkfile::Bytes bytes = chunkfile::Pxca(lists);
    return std::string(bytes.begin(), bytes.end());
}

bool mkfs::WriteBanks(const std::filesystem::path& root)
{
    bool ok = true;
    for (int bank = 0; bank < DATA_BANK_NUM; ++bank) {
        const int type = DataBankTypeTable[bank].bankType;
        if (type != 0 && type != 1 && type != 2) continue;
        ok = WriteFile(root / "bank" / (std::string(DataBankTypeTable[bank].string) + ".bnk"), SampleBank(bank)) && ok;
    }
    return ok;
}
