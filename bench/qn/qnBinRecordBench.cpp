// Answering a kept record of a chunk image (the image's bytes fingerprinted
// on every request, so that other bytes at the same address are never
// answered from the old translation) against a plain reference: one pass
// summing the same image's 64-bit words. Bytes per second of image.
#include "Node/qnBinChunk.h"
#include "Node/qnMotion.h"
#include "qnBinFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A morph-motion file of one submotion whose keys make it about `bytes`
// long: few chunks, most of the image in one record's data.
struct Image {
    explicit Image(size_t bytes)
    {
        keys.assign(bytes / 4, 0);
        for (size_t i = 0; i < keys.size(); i += 4) keys[i] = Uint32(i / 4);  // key times, ascending
        QNS_SUBMOTION sub{};
        sub.fType = 1;
        sub.EndFrame = sub.EndKeyFrame = 10.0f;
        sub.nKeyFrame = Sint32(keys.size() / 4);
        sub.KeySize = 16;
        sub.pKeyList = keys.data();
        QNS_MOTION mot{};
        mot.fType = QNF_MOTIONTYPE_MORPH;
        mot.EndFrame = 10.0f;
        mot.nSubmotion = 1;
        mot.pSubmotion = &sub;
        const std::vector<Uint8> b = qnMakeMotionBinFile(mot, "QHMM");
        words.resize((b.size() + 7) / 8);
        std::memcpy(words.data(), b.data(), b.size());
        size = Uint32(b.size());
        qnBinReadChunks(words.data(), size, &first, 1, nullptr);
    }
    ~Image() { qnBinReleaseImage(words.data()); }
    std::vector<Uint32> keys;
    std::vector<Uint64> words;
    Uint32 size = 0;
    QNS_BINCNK_ENTRY first{};
};

void BM_KeptRecord(benchmark::State& state)
{
    Image im(size_t(state.range(0)));
    if (!qnBinGetRecord(im.words.data(), im.size, im.first.Id, im.first.OfsMainData)) {
        state.SkipWithError("no record");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(qnBinGetRecord(im.words.data(), im.size, im.first.Id, im.first.OfsMainData));
    state.SetBytesProcessed(int64_t(state.iterations()) * im.size);
}

void BM_ReferenceSum(benchmark::State& state)
{
    Image im(size_t(state.range(0)));
    for (auto _ : state) {
        Uint64 sum = 0;
        for (Uint64 w : im.words) sum += w;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * im.size);
}

}  // namespace

BENCHMARK(BM_KeptRecord)->Arg(16 << 10)->Arg(256 << 10);
BENCHMARK(BM_ReferenceSum)->Arg(16 << 10)->Arg(256 << 10);
BENCHMARK_MAIN();
