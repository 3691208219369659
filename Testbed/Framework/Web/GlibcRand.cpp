// rand() and srand() as the native C library (glibc) computes them, in place of the web C
// library's own: the scenes draw their random layouts (the hovercar's ground, the buoyancy
// bodies, bomb spreads) from the never seeded rand(), so with the same sequence every scene
// starts and runs as it does natively. glibc's generator is an additive feedback generator,
// r[i] = r[i-31] + r[i-3], over a table r[0..30] from a Park-Miller generator with
// r[31..33] = r[0..2]; the next 310 values are discarded and each result is r[i] >> 1.

#include <cstdint>

namespace
{
constexpr int k_degree = 31;
constexpr int k_separation = 3;
constexpr int k_discarded = 310;
constexpr std::int64_t k_parkMillerModulus = 2147483647;
constexpr std::int64_t k_parkMillerMultiplier = 16807;

struct AdditiveFeedback
{
    std::uint32_t table[k_degree];
    int next = 0;

    explicit AdditiveFeedback(unsigned seed) { Seed(seed); }

    void Seed(unsigned seed)
    {
        std::int64_t word = seed == 0 ? 1 : seed;
        table[0] = static_cast<std::uint32_t>(word);
        for (int i = 1; i < k_degree; ++i)
        {
            word = (k_parkMillerMultiplier * word) % k_parkMillerModulus;
            if (word < 0)
                word += k_parkMillerModulus;
            table[i] = static_cast<std::uint32_t>(word);
        }
        next = k_separation; // r[31..33] repeat r[0..2]: their table slots stay
        for (int i = 0; i < k_discarded; ++i)
            Advance();
    }

    std::uint32_t Advance()
    {
        std::uint32_t& oldest = table[next];
        oldest += table[(next + k_degree - k_separation) % k_degree];
        next = (next + 1) % k_degree;
        return oldest;
    }
};

AdditiveFeedback g_generator(1);
} // namespace

extern "C" int rand(void)
{
    return static_cast<int>(g_generator.Advance() >> 1);
}

extern "C" void srand(unsigned seed)
{
    g_generator.Seed(seed);
}
