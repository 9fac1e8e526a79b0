// The widget manager's hit test, run for every press and for the options
// pop-up's placement: each widget transforms its unit square and counts
// edge crossings. Against a plain reference: the same boxes as integer
// rectangles with the same edge rule.
#include "uiColorSlider.h"
#include "uiMenu.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 10;

// A panel of 40 widgets in ten rows of four; half the points hit nothing.
struct Panel {
    Panel()
    {
        manager = uiCManager::create(nullptr);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < 4; ++c) {
                uiCButton* b = uiCButton::create("b");
                b->setPosition(20 + 150 * c, 20 + 40 * r);
                b->setWidth(120);
                b->setHeight(30);
                manager->addObject(b);
                boxes.push_back({20 + 150 * c, 20 + 40 * r, 120, 30});
            }
        }
    }
    ~Panel() { uiCManager::dispose(&manager); }
    struct Box {
        int x, y, w, h;
    };
    uiCManager*      manager;
    std::vector<Box> boxes;
};

void BM_ManagerHitTest(benchmark::State& state)
{
    Panel panel;
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(panel.manager->collisionObject((n * 37) % 640, (n * 53) % 480));
        ++n;
    }
}
BENCHMARK(BM_ManagerHitTest);

void BM_PlainRectangles(benchmark::State& state)
{
    Panel panel;
    int n = 0;
    for (auto _ : state) {
        const int px = (n * 37) % 640, py = (n * 53) % 480;
        const Panel::Box* hit = nullptr;
        for (const Panel::Box& b : panel.boxes) {
            if (b.x < px && px <= b.x + b.w && b.y < py && py <= b.y + b.h) {
                hit = &b;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
        ++n;
    }
}
BENCHMARK(BM_PlainRectangles);

}  // namespace

BENCHMARK_MAIN();
