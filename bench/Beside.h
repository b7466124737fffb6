#pragma once
// A figure and its baseline timed in turn within every iteration, so both meet the same load on a shared
// machine. Both are timed by the thread's processor time, which leaves out the time the thread waited while
// another process ran (on a busy machine wall time swings twice over from run to run). Reading that clock
// costs about 2 µs here, so each side should run for a hundred microseconds or more per iteration.
//
// The row's time is the figure's (register the row with ->UseManualTime()); beside it "baseline_ns" is the
// baseline's time per iteration and "speed_vs_baseline" the baseline's time over the figure's: 1 is as fast
// as the baseline, 0.25 a quarter as fast, 2 twice as fast. Returns the figure's whole time in seconds, for
// rates (the library's own rates would count the baseline's time too).
#include <benchmark/benchmark.h>

#include <ctime>

template <class Figure, class Baseline>
double TimeBeside(benchmark::State& state, Figure&& figure, Baseline&& baseline) {
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double figureSeconds = 0.0;
    double baselineSeconds = 0.0;
    bool baselineFirst = false;   // alternated, so neither side always finds the caches warmed by the other
    for (auto _ : state) {
        const double t0 = now();
        if (baselineFirst) baseline();
        else figure();
        const double t1 = now();
        if (baselineFirst) figure();
        else baseline();
        const double t2 = now();
        const double first = t1 - t0;
        const double second = t2 - t1;
        const double f = baselineFirst ? second : first;
        figureSeconds += f;
        baselineSeconds += baselineFirst ? first : second;
        state.SetIterationTime(f);
        baselineFirst = !baselineFirst;
    }
    state.counters["baseline_ns"] = benchmark::Counter(baselineSeconds * 1e9, benchmark::Counter::kAvgIterations);
    state.counters["speed_vs_baseline"] = figureSeconds > 0.0 ? baselineSeconds / figureSeconds : 0.0;
    return figureSeconds;
}

// A figure beside two baselines: a lower bound that skips work the figure must do ("baseline_ns",
// "speed_vs_baseline") and a hand-written loop doing the same required work ("same_work_ns",
// "speed_vs_same_work"). The three run in turn within every iteration, their order rotated.
template <class Figure, class Bound, class SameWork>
double TimeBesideBoth(benchmark::State& state, Figure&& figure, Bound&& bound, SameWork&& sameWork) {
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double seconds[3] = {0.0, 0.0, 0.0};
    int first = 0;
    for (auto _ : state) {
        double figureTime = 0.0;
        for (int k = 0; k < 3; ++k) {
            const int side = (first + k) % 3;
            const double t0 = now();
            if (side == 0) figure();
            else if (side == 1) bound();
            else sameWork();
            const double t = now() - t0;
            seconds[side] += t;
            if (side == 0) figureTime = t;
        }
        state.SetIterationTime(figureTime);
        first = (first + 1) % 3;
    }
    state.counters["baseline_ns"] = benchmark::Counter(seconds[1] * 1e9, benchmark::Counter::kAvgIterations);
    state.counters["speed_vs_baseline"] = seconds[0] > 0.0 ? seconds[1] / seconds[0] : 0.0;
    state.counters["same_work_ns"] = benchmark::Counter(seconds[2] * 1e9, benchmark::Counter::kAvgIterations);
    state.counters["speed_vs_same_work"] = seconds[0] > 0.0 ? seconds[2] / seconds[0] : 0.0;
    return seconds[0];
}
