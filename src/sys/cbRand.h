// cbRand: the game's reproducible 32-bit random generator. 128 bits of state:
// a 64-bit congruential value and an accumulator whose 3-bit selector field
// picks one of eight congruential steps for the next number. The constants
// are part of the generator: files keyed with it depend on them.
#pragma once
#include "PxTypes.h"

class cbRand {
public:
    constexpr explicit cbRand(PxUint32 seed = 0) { set(seed); }

    // Restarts the sequence; the first number after the seed is dropped.
    constexpr void set(PxUint32 seed)
    {
        m_x = seed;
        m_s = 0;
        get();
    }

    constexpr PxUint32 get()
    {
        m_s ^= m_x;
        const PxUint32 k = PxUint32(m_s >> kSelectorShift) & 7u;
        m_x = c_randFunc[k](m_x);
        return PxUint32(m_x >> 32);
    }

    // get() / 2^32, in [0, 1).
    double getf() { return double(get()) * (1.0 / 4294967296.0); }

private:
    typedef PxUint64 (*StepFunc)(PxUint64 x);
    static constexpr PxUint32 kSelectorShift = 13;  // field bits 13..15 of m_s

    static constexpr PxUint64 rand_0(PxUint64 x) { return x * 6364136223846793005ull + 1442695040888963407ull; }
    static constexpr PxUint64 rand_1(PxUint64 x) { return x * 2862933555777941757ull + 3037000493ull; }
    static constexpr PxUint64 rand_2(PxUint64 x) { return x * 3935559000370003845ull + 2691343689449507681ull; }
    static constexpr PxUint64 rand_3(PxUint64 x) { return x * 3202034522624059733ull + 4354685564936845319ull; }
    static constexpr PxUint64 rand_4(PxUint64 x) { return x * 2685821657736338717ull + 1181783497276652981ull; }
    static constexpr PxUint64 rand_5(PxUint64 x) { return x * 1181783497276652981ull + 7046029254386353131ull; }
    static constexpr PxUint64 rand_6(PxUint64 x) { return x * 7664345821815920749ull + 1013904223ull; }
    static constexpr PxUint64 rand_7(PxUint64 x) { return x * 0xD1342543DE82EF95ull + 0x9E3779B97F4A7C15ull; }

    static constexpr StepFunc c_randFunc[8] = {rand_0, rand_1, rand_2, rand_3, rand_4, rand_5, rand_6, rand_7};

    PxUint64 m_x = 0;  // the congruential state
    PxUint64 m_s = 0;  // accumulator choosing the next step
};
