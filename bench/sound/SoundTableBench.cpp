// The sound table's name lookup (scripts, effects and the UI play sounds by
// name while the game runs) against the plain reference: strcmp from row 0.
// The names asked for are spread over the table and include a miss.
#include "sound/SoundTable.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

PxSint32 ScanFromRowZero(const char* name)
{
    if (!name) return -1;
    for (PxSint32 i = 0; i < SE_PROPERTY_TBL_NUM; ++i) {
        if (std::strcmp(SE_PROPERTY_TBL[i].name, name) == 0) return i;
    }
    return -1;
}

const std::vector<std::string>& Queries()
{
    static const std::vector<std::string> q = [] {
        std::vector<std::string> v;
        std::mt19937 rng(7);
        std::uniform_int_distribution<PxSint32> row(0, SE_PROPERTY_TBL_NUM - 1);
        for (int i = 0; i < 255; ++i) v.emplace_back(SE_PROPERTY_TBL[row(rng)].name);
        v.emplace_back("SND_NO_SUCH_SOUND");
        return v;
    }();
    return q;
}

template <PxSint32 (*Find)(const char*)>
void BM_Lookup(benchmark::State& state)
{
    const std::vector<std::string>& q = Queries();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Find(q[i].c_str()));
        i = (i + 1) % q.size();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Lookup<SoundTable_FindName>)->Name("SoundTable_FindName");
BENCHMARK(BM_Lookup<ScanFromRowZero>)->Name("ScanFromRowZero");

}  // namespace

BENCHMARK_MAIN();
