// KalvretRand: the level's seeded random generator over cbRand. One draw per
// script Rand call, enemy decision, shake and hit reaction, in run order.
#pragma once
#include "PxTypes.h"
#include "cbRand.h"

#include <optional>

class KalvretRand {
public:
    // Seeded with 0. The generator is made on first use, so the shared
    // instance needs no code before main.
    constexpr KalvretRand() = default;
    void SetSeed(PxUint32 Seed)
    {
        Seed_ = Seed;
        cbRandGen_.emplace(Seed);   // cbRand's construction is set(Seed)
    }
    PxUint32 GetSeed() const { return Seed_; }
    PxUint32 rand()
    {
        if (!cbRandGen_) cbRandGen_.emplace(Seed_);
        return cbRandGen_->get();
    }

private:
    PxUint32 Seed_ = 0;                  // the last seed given
    std::optional<cbRand> cbRandGen_;
};
