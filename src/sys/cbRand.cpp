// cbRand: eight 64-bit linear congruential steps chosen by a 3-bit field of
// an accumulator. Every multiplier is 1 mod 4 and every addend odd, so each
// step alone has the full period 2^64.
#include "cbRand.h"

namespace {

struct Step {
    PxUint64 mul;
    PxUint64 add;
};

constexpr Step c_randFunc[8] = {
    {6364136223846793005ull, 1442695040888963407ull},
    {3935559000370003845ull, 2691343689449507681ull},
    {3202034522624059733ull, 0x9E3779B97F4A7C15ull},
    {2862933555777941757ull, 3037000493ull},
    {1181783497276652981ull, 0xDA942042E4DD58B5ull},
    {2685821657736338717ull, 12345ull},
    {7664345821815920749ull, 0x2545F4914F6CDD1Dull},
    {4292484099903637661ull, 1ull},
};
static_assert(c_randFunc[0].mul % 4 == 1 && c_randFunc[7].add % 2 == 1);

constexpr unsigned kSelectorShift = 29;   // bits 29-31 of the low word

}  // namespace

void cbRand::set(PxUint32 seed)
{
    m_x = seed;
    m_s = 0;
    get();
}

PxUint32 cbRand::get()
{
    m_s ^= m_x;
    const unsigned k = unsigned(m_s >> kSelectorShift) & 7u;
    m_x = m_x * c_randFunc[k].mul + c_randFunc[k].add;
    return PxUint32(m_x >> 32);
}
