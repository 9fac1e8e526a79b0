// The debug menu's item lookup by path (components find, delete and
// pre-select their items by path; a stage's set-up and clean-up do hundreds)
// against a plain reference: one flat list of full paths compared without
// regard to case. And the replay reader over a long key log against a plain
// copy of the records.
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#include "Replay.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

constexpr int kMenus = 20, kItems = 25;
PxUint32 s_flag;

std::string MenuName(int m) { return "Menu" + std::to_string(m) + "|Sub" + std::to_string(m % 4); }
std::string ItemName(int i) { return "Item " + std::to_string(i); }

struct Tree {
    Tree()
    {
        DebugMenuInit();
        for (int m = 0; m < kMenus; ++m) {
            for (int i = 0; i < kItems; ++i) {
                DebugMenuAddToggle(MenuName(m).c_str(), ItemName(i).c_str(), &s_flag);
                flat.push_back(MenuName(m) + "|" + ItemName(i));
            }
        }
    }
    ~Tree() { DebugMenuDestroy(); }
    std::vector<std::string> flat;
};

void BM_FindMenuItem(benchmark::State& state)
{
    Tree tree;
    int n = 0;
    for (auto _ : state) {
        const int m = n % kMenus, i = (n * 7) % kItems;
        benchmark::DoNotOptimize(FindMenuItem(MenuName(m).c_str(), ItemName(i).c_str()));
        ++n;
    }
}
BENCHMARK(BM_FindMenuItem);

void BM_FlatPathScan(benchmark::State& state)
{
    Tree tree;
    int n = 0;
    for (auto _ : state) {
        const int m = n % kMenus, i = (n * 7) % kItems;
        const std::string path = MenuName(m) + "|" + ItemName(i);
        const std::string* found = nullptr;
        for (const std::string& p : tree.flat) {
            if (strcasecmp(p.c_str(), path.c_str()) == 0) {
                found = &p;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        ++n;
    }
}
BENCHMARK(BM_FlatPathScan);

std::vector<PxUint8> KeyLog(int frames)
{
    std::vector<PxUint8> bytes;
    PxUint8 record[REPLAY_RECORD_SIZE];
    for (int f = 0; f < frames; ++f) {
        for (PxUint8 pid = 0; pid < 2; ++pid) {
            InputData in{};
            in.ShotX = PxUint8(f);
            in.ShotOn = f & 1;
            ReplayEncode(PxUint64(f), pid, in, record);
            bytes.insert(bytes.end(), record, record + sizeof record);
        }
    }
    return bytes;
}

void BM_ReplayParse(benchmark::State& state)
{
    const std::vector<PxUint8> bytes = KeyLog(int(state.range(0)));
    std::vector<ReplayData> lists[PLAYER_MAX];
    for (auto _ : state) benchmark::DoNotOptimize(ReplayParse(bytes.data(), bytes.size(), lists, "bench"));
    state.SetBytesProcessed(PxSint64(state.iterations()) * PxSint64(bytes.size()));
}
BENCHMARK(BM_ReplayParse)->Arg(3600);

// The reference: each record's bytes copied as they lie, no checks.
void BM_ReplayPlainCopy(benchmark::State& state)
{
    const std::vector<PxUint8> bytes = KeyLog(int(state.range(0)));
    std::vector<ReplayData> lists[PLAYER_MAX];
    for (auto _ : state) {
        for (auto& l : lists) l.clear();
        for (size_t off = 0; off + REPLAY_RECORD_SIZE <= bytes.size(); off += REPLAY_RECORD_SIZE) {
            ReplayData r;
            std::memcpy(&r.frameNo_, &bytes[off], 8);
            r.playerId_ = bytes[off + 8];
            std::memcpy(&r.inputData_, &bytes[off + 9], sizeof r.inputData_);
            lists[r.playerId_ & 1].push_back(r);
        }
        benchmark::DoNotOptimize(lists[0].data());
    }
    state.SetBytesProcessed(PxSint64(state.iterations()) * PxSint64(bytes.size()));
}
BENCHMARK(BM_ReplayPlainCopy)->Arg(3600);

}  // namespace

BENCHMARK_MAIN();
