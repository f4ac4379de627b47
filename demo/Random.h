// The demo's source of sample-data choices: a small deterministic generator (splitmix64) whose
// every answer depends only on its seed, so the same seed gives the same catalogue on every
// machine and every run. Standard-library distributions are avoided on purpose: their results
// differ between library versions. `stream` derives independent generators from one seed, so
// one show's data does not shift when another show draws more numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace Demo {

class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}

    // A generator for one named part of the data (a show, a voice-over, ...).
    static Random stream(uint64_t seed, uint64_t a, uint64_t b = 0, uint64_t c = 0)
    {
        Random r(seed);
        r.m_state = mix(r.m_state ^ mix(a + 0x51ed270b27a1c3e5ULL) ^ mix(mix(b) + c * 0x9e3779b97f4a7c15ULL));
        return r;
    }

    uint64_t next()
    {
        m_state += 0x9e3779b97f4a7c15ULL;
        return mix(m_state);
    }
    // A value in [0, bound); bound 0 answers 0.
    uint64_t below(uint64_t bound) { return bound ? next() % bound : 0; }
    // A value in [low, high].
    int64_t between(int64_t low, int64_t high) { return low + int64_t(below(uint64_t(high - low) + 1)); }
    // True with the given chance in percent.
    bool percent(unsigned chance) { return below(100) < chance; }

    // FNV-1a of a text, for deriving seeds from names and addresses.
    static uint64_t hash(std::string_view text, uint64_t basis = 0xcbf29ce484222325ULL)
    {
        uint64_t h = basis;
        for (unsigned char c : text) {
            h ^= c;
            h *= 0x100000001b3ULL;
        }
        return h;
    }

private:
    static uint64_t mix(uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    uint64_t m_state;
};

} // namespace Demo
