#pragma once
// The library and its plain SQLite reference measured in one run, turn about, so that both
// see the same machine at the same moment; each reported as the median of its runs, and the
// ratio of the two as the counter `ratio` (project/raw). Wall time by default; on a busy
// machine the process's CPU time tells the two sides' own work apart from the waits others cause.
// MV_BENCH_CLOCK=wall measures wall time whatever a benchmark chose: a file whose every write is
// synced waits for the disk, which the processor's time does not see.
#include <QByteArray>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

class SideBySide {
public:
    enum class Measure { Wall, ProcessCpu };
    SideBySide() = default;
    explicit SideBySide(Measure measure) : m_measure(qgetenv("MV_BENCH_CLOCK") == "wall" ? Measure::Wall : measure) { }

    template <class F> void project(F&& work) { m_project.push_back(timed(work)); }
    template <class F> void raw(F&& work) { m_raw.push_back(timed(work)); }

    static double median(std::vector<double> samples)
    {
        if (samples.empty()) return 0;
        std::sort(samples.begin(), samples.end());
        const size_t mid = samples.size() / 2;
        return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
    }
    // project_ms, raw_ms and ratio.
    void report(benchmark::State& state) const
    {
        const double p = median(m_project), r = median(m_raw);
        state.counters["project_ms"] = p;
        state.counters["raw_ms"] = r;
        if (r > 0) state.counters["ratio"] = p / r;
    }
    double projectMedian() const { return median(m_project); }
    // Every run's milliseconds, in the order they ran.
    const std::vector<double>& projectSamples() const { return m_project; }
    const std::vector<double>& rawSamples() const { return m_raw; }
    double lastProject() const { return m_project.empty() ? 0 : m_project.back(); }

private:
    double now() const
    {
        if (m_measure == Measure::ProcessCpu) {
            timespec t {};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    template <class F> double timed(F& work)
    {
        const double start = now();
        work();
        return now() - start;
    }
    Measure m_measure = Measure::Wall;
    std::vector<double> m_project, m_raw;
};
