// KalvretRand: the level's seeded random generator over cbRand. One draw per
// script Rand call, enemy decision, shake and hit reaction, in run order.
#pragma once
#include "PxTypes.h"
#include "cbRand.h"

class KalvretRand {
public:
    constexpr KalvretRand() : Seed_(0), cbRandGen_(0) {}
    void SetSeed(PxUint32 Seed)
    {
        Seed_ = Seed;
        cbRandGen_.set(Seed);
    }
    PxUint32 GetSeed() const { return Seed_; }
    PxUint32 rand() { return cbRandGen_.get(); }

private:
    PxUint32 Seed_;      // the last seed given
    cbRand cbRandGen_;
};
