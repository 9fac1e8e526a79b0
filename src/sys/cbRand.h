// cbRand: a small pseudo-random generator with a 128-bit state and 32-bit
// results, exactly reproducible from its seed. The UI files are scrambled
// with its keystream, so its constants must never change.
#pragma once
#include "PxTypes.h"

class cbRand {
public:
    explicit cbRand(PxUint32 seed = 0) { set(seed); }
    void set(PxUint32 seed);
    PxUint32 get();
    double getf() { return double(get()) / 4294967296.0; }

private:
    PxUint64 m_x;   // the congruential state
    PxUint64 m_s;   // chooses the next step function
};
