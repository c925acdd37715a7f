#pragma once
// Speed targets checked once over every repetition of a benchmark, never by erroring one
// repetition: Google Benchmark (1.7) crashes computing the statistics of repetitions of which
// some ended in an error and some did not, and a time near its target falls on either side
// from one repetition to the next. Each repetition records its time; after the run, the
// median of a benchmark's repetitions is compared with its target, the misses are printed and
// the program ends with status 1.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class Targets {
public:
    static Targets& instance()
    {
        static Targets t;
        return t;
    }

    // A run of `name` of `state.max_iterations` iterations took `ms`; the benchmark must stay
    // under `limitMs`. Only the runs reported count: the library first runs a benchmark with
    // fewer iterations to learn how many it needs, then every repetition with that many.
    void record(const std::string& name, const benchmark::State& state, double ms, double limitMs, const char* what)
    {
        Entry& e = m_entries[name];
        const auto iterations = static_cast<long long>(state.max_iterations);
        if (iterations > e.iterations) e.samples.clear();
        if (iterations < e.iterations) return;
        e.iterations = iterations;
        e.samples.push_back(ms);
        e.limit = limitMs;
        e.what = what;
    }

    // Prints every benchmark whose median is at or over its target; the number of them.
    int report(const char* program) const
    {
        int missed = 0;
        for (const auto& [name, e] : m_entries) {
            std::vector<double> s = e.samples;
            std::sort(s.begin(), s.end());
            const size_t mid = s.size() / 2;
            const double median = s.size() % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
            if (median < e.limit) continue;
            ++missed;
            std::fprintf(stderr, "%s: %s: %s %.2f ms (median of %zu repetitions), the target is under %.0f ms\n",
                         program, name.c_str(), e.what.c_str(), median, s.size(), e.limit);
        }
        return missed;
    }

private:
    struct Entry {
        std::vector<double> samples;
        long long iterations = 0;
        double limit = 0;
        std::string what;
    };
    std::map<std::string, Entry> m_entries;
};
