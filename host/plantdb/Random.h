#pragma once

#include <QtGlobal>

#include <cmath>

namespace tavro::plantdb {

// xoshiro256** seeded through splitmix64: the same seed gives the same plant
// on every machine, so only integer steps and plain arithmetic are used here
// (no library distributions, whose output differs between implementations).
class Random {
public:
    explicit Random(quint64 seed)
    {
        quint64 x = seed;
        for (quint64& s : m_state) {
            x += 0x9e3779b97f4a7c15ULL;
            quint64 z = x;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            s = z ^ (z >> 31);
        }
    }

    quint64 next()
    {
        const quint64 result = rotl(m_state[1] * 5, 7) * 9;
        const quint64 t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // [0, 1)
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // [0, n)
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    // [low, high]
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(double p) { return uniform() < p; }
    // Roughly bell-shaped around mean, within mean ± 3 × spread.
    double bell(double mean, double spread)
    {
        return mean + spread * (uniform() + uniform() + uniform() - 1.5) * 2.0;
    }
    // x rounded down or up at random so that the average is x.
    int roundRandom(double x)
    {
        const double whole = std::floor(x);
        return int(whole) + (chance(x - whole) ? 1 : 0);
    }

private:
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    quint64 m_state[4];
};

} // namespace tavro::plantdb
