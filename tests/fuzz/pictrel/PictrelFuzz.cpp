// Fuzz entry for the sprite block readers: the input is a scene block
// followed by a crop-table block (the scene header's size says where the
// first ends). Whatever loads, even in part, is then played: every bank for a
// few steps, with and without economy mode and "calculate all", at odd frames.
#include "ptl_player.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace Pictrel;

namespace {

size_t SceneBytes(const uint8_t* data, size_t size)
{
    if (size < sizeof(PtDiskBlockHeader)) return size;
    PtDiskBlockHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.size < 0 || size_t(h.size) > size - sizeof h) return size;
    return sizeof h + size_t(h.size);
}

void Check(const CSpritePlayer& p)
{
    if (CSpritePlayer::GetMatrixStack().GetDepth() != 0) __builtin_trap();   // every push popped
    for (PtInt i = 0; i < p.GetQueueCount(); ++i) {
        const TDRAWQUEUE* q = p.GetDrawQueue(i);
        if (q->visible && !q->valid) __builtin_trap();
    }
}

void Play(CScene& scene, CTexCrops& crops)
{
    CSpritePlayer p;
    p.SetTexCrops(&crops);
    p.SetScene(&scene);
    p.CalcScene(false);   // before InitializeScene: no face positions yet
    p.InitializeScene();
    const PtInt banks = scene.GetAnimBankCount() < 3 ? scene.GetAnimBankCount() : 3;
    for (PtInt bank = 0; bank < banks; ++bank) {
        p.SetAnimBankNo(bank);
        p.SetFrame(0);
        p.SetLoopCount(bank == 1 ? 2 : -1);
        for (int step = 0; step < 6; ++step) {
            p.SetEconomyMode(step != 3);
            p.NextFrame(step == 4 ? -37.25f : 13.5f);
            p.CalcScene(step % 2 == 0);
            Check(p);
        }
    }
    const float odd[] = {-1e30f, 1e30f, std::numeric_limits<float>::infinity(), std::nanf(""), -0.5f};
    for (float f : odd) {
        p.SetFrame(f);
        p.CalcScene(true);
        Check(p);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t sceneBytes = SceneBytes(data, size);
    CScene scene;
    scene.LoadFromPointer(data, sceneBytes);
    CTexCrops crops;
    crops.LoadFromPointer(data + sceneBytes, size - sceneBytes);
    Play(scene, crops);
    return 0;
}
