// What the diagnostics cost the client. A character lookup that hits the one-record cache, timed by the
// performance monitor, beside the same lookup with the monitor off and beside a bare pair of tick-count
// reads (what the monitor should add at most); the monitored run prints both ratios. A mail built with a
// 1 MB log attached (LF lines go base64, CR LF lines 7bit) beside a plain read and copy of the log's bytes;
// the build prints its ratio to the copy.
#include "client/app/MVL_Data.h"
#include "diag/MVL_PerfMonitor.h"
#include "diag/SmtpMessage.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"
#include "platform/core/Clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

double g_tickPairNs = 0;      // per iteration, from the runs below
double g_monitorOffNs = 0;

double NsPerIteration(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0;
}

std::unique_ptr<CMVL_Data> Characters() {
    auto data = std::make_unique<CMVL_Data>();
    for (uint32_t id = 1; id <= 200; ++id) data->CreateCharacter(id);
    return data;
}

void BareTickPair(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::GetTickCount());
        benchmark::DoNotOptimize(plat::GetTickCount());
    }
    g_tickPairNs = NsPerIteration(start, state);
}
BENCHMARK(BareTickPair);

void FindCharacterMonitorOff(benchmark::State& state) {
    auto data = Characters();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(data->FindCharacter(77));
    g_monitorOffNs = NsPerIteration(start, state);
}
BENCHMARK(FindCharacterMonitorOff);

void FindCharacterMonitorOn(benchmark::State& state) {
    auto data = Characters();
    g_PerfMonitor.Start();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(data->FindCharacter(77));
    const double onNs = NsPerIteration(start, state);
    // The report goes to a folder of its own, removed at once.
    char folder[] = "/tmp/mvl-bench-diag-XXXXXX";
    const std::filesystem::path previous = std::filesystem::current_path();
    if (mkdtemp(folder)) {
        std::filesystem::current_path(folder);
        g_PerfMonitor.WriteReport();
        std::filesystem::current_path(previous);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    if (g_tickPairNs > 0) state.counters["added_per_tick_pair"] = (onNs - g_monitorOffNs) / g_tickPairNs;
    if (g_monitorOffNs > 0) state.counters["on_per_off"] = onNs / g_monitorOffNs;
}
BENCHMARK(FindCharacterMonitorOn);

// A log of about 1 MB in a folder of its own that goes at exit: lines of 40 to 100 characters.
struct LogFolder {
    std::filesystem::path folder;
    std::string lfLog;
    std::string crlfLog;
    LogFolder() {
        char name[] = "/tmp/mvl-bench-mail-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        folder = name;
        std::string lf;
        std::string crlf;
        for (uint32_t i = 0; lf.size() < (1u << 20); ++i) {
            const std::string line = "12/14/26 10:00:00 :: entry " + std::to_string(i) + std::string(10 + i % 60, 'x');
            lf += line + "\n";
            crlf += line + "\r\n";
        }
        lfLog = (folder / "lf.txt").string();
        crlfLog = (folder / "crlf.txt").string();
        plat::WriteFileReplacing(lfLog.c_str(), lf.data(), lf.size());
        plat::WriteFileReplacing(crlfLog.c_str(), crlf.data(), crlf.size());
    }
    ~LogFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const LogFolder& Logs() {
    static LogFolder logs;
    return logs;
}

double g_copyNs = 0;

void ReadAndCopyLog(benchmark::State& state) {
    const std::string& path = Logs().lfLog;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        plat::ReadWholeFile(path.c_str(), bytes);
        std::string out;
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
    g_copyNs = NsPerIteration(start, state);
}
BENCHMARK(ReadAndCopyLog)->Unit(benchmark::kMicrosecond);

void BuildWithLog(benchmark::State& state) {
    const std::string& path = state.range(0) ? Logs().crlfLog : Logs().lfLog;
    plat::DebugOutputCapture quiet;
    CSmtpMessage message(0);
    message.m_sender.address = "player@example.org";
    message.m_recipient.address = "bugs@example.org";
    message.m_subject = "Bug Report";
    message.m_textParts.push_back(CSmtpTextPart{});
    message.m_textParts[0].text = "Player-initiated bug report\r\n";
    CSmtpFilePart log;
    log.path = path;
    message.m_fileParts.push_back(log);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string out;
        message.Build(out);
        benchmark::DoNotOptimize(out.data());
    }
    const double ns = NsPerIteration(start, state);
    if (g_copyNs > 0) state.counters["build_per_copy"] = ns / g_copyNs;
}
BENCHMARK(BuildWithLog)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
