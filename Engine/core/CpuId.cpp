/*
 * Gathers one snapshot per processor in the process's affinity mask by running a pinned thread on
 * each in turn. Each thread reads the CPUID leaves, checks whether the time-stamp counter may be
 * read, tests whether an SSE divide by zero traps and measures clock speed. The getters only
 * decode the stored snapshots. Slot yields null for an index past them or a processor whose
 * gathering was discarded, and each getter then returns false. GetProcessorInfo builds a fresh set
 * and summarises processor 0. Off x86, ReadProcessor returns a default snapshot.
 */
#include "Engine/core/CpuId.h"

#include "platform/core/Clock.h"
#include "platform/core/Threads.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#include <sys/prctl.h>
#define MVL_X86 1
#endif

namespace {

// Only the low 32 bits of the affinity mask are used.
constexpr uint32_t kMaxProcessors = 32;
constexpr uint32_t kExtendedBase = 0x80000000u;
// Far above any real processor; a hypervisor reporting more must not make us read billions of leaves.
constexpr uint32_t kMaxLeaves = 256;

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

#if MVL_X86

CZPH_CpuId::Leaf ReadLeaf(uint32_t leaf) {
    uint32_t a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    return {a, b, d, c};
}

bool SameRegisters(const CZPH_CpuId::Leaf& x, const CZPH_CpuId::Leaf& y) {
    return x.eax == y.eax && x.ebx == y.ebx && x.ecx == y.ecx && x.edx == y.edx;
}

// Processors without extended leaves either echo their highest standard leaf or report no leaf above the base.
uint32_t GetMaxExtendedLeaf(const CZPH_CpuId::Leaf& highestStandard) {
    const CZPH_CpuId::Leaf base = ReadLeaf(kExtendedBase);
    if (SameRegisters(base, highestStandard) || base.eax < kExtendedBase) return 0;
    return base.eax;
}

void ReadCpuidLeaves(CZPH_CpuId::Processor& p) {
    // Leaf 0's eax is the highest standard leaf. A value of 0x16 stores leaves 0 to 22, and
    // anything above 255 is held to 255.
    const uint32_t n = std::min(ReadLeaf(0).eax, kMaxLeaves - 1);
    for (uint32_t i = 0; i <= n; ++i) p.standard.push_back(ReadLeaf(i));
    // The highest standard leaf stored is compared against to detect an echo.
    const uint32_t m = GetMaxExtendedLeaf(p.standard.back());
    if (m == 0) return;
    // Extended leaves are capped the same way, at 0x80000000 through 0x800000FF.
    const uint32_t last = std::min(m, kExtendedBase + kMaxLeaves - 1);
    for (uint32_t i = kExtendedBase; i <= last; ++i) p.extended.push_back(ReadLeaf(i));
}

// Per thread, so each gathering thread's handler jumps to its own buffer.
thread_local sigjmp_buf* t_divideTrap = nullptr;

void OnDivideTrap(int) { siglongjmp(*t_divideTrap, 1); }

// A packed divide of 1.0 by zero with the divide-by-zero exception unmasked: 1 when it completes without
// trapping. The trap handler is ours only for the few instructions of the test, and the control register
// and the previous handler are restored on both paths.
bool TestSSEException() {
    struct sigaction trap {}, previous {};
    trap.sa_handler = OnDivideTrap;
    sigemptyset(&trap.sa_mask);
    // If the handler cannot be installed, the test reports a trap.
    if (sigaction(SIGFPE, &trap, &previous) != 0) return false;
    const unsigned int control = _mm_getcsr();
    sigjmp_buf jump;
    t_divideTrap = &jump;
    volatile bool completed = false;
    // The nonzero second argument saves the signal mask, so the jump out of the handler unblocks
    // SIGFPE again. completed is volatile so its value is defined after the jump.
    if (sigsetjmp(jump, 1) == 0) {
        volatile float one = 1.0f;
        volatile float zero = 0.0f;
        _mm_setcsr((control & ~0x200u) & ~0x3Fu);           // unmask divide by zero, clear the flags
        // Volatile operands and result keep the divide from being folded at compile time or
        // dropped.
        volatile __m128 quotient = _mm_div_ps(_mm_set1_ps(one), _mm_set1_ps(zero));
        (void)quotient;
        completed = true;
    }
    // Reached on both the completed and the trapped path, before the handler is removed.
    _mm_setcsr(control);
    t_divideTrap = nullptr;
    sigaction(SIGFPE, &previous, nullptr);
    return completed;
}

bool TimeStampCounterReadable() {
    int state = 0;
    // If the query fails, the counter is taken as readable. Otherwise it must be in the enabled
    // state.
    return prctl(PR_GET_TSC, &state) != 0 || state == PR_TSC_ENABLE;
}

#endif

// One reading: the time-stamp counter's advance over 1000 counts of the performance counter, in MHz.
#if MVL_X86
uint32_t ReadClockOnce(int64_t frequency) {
    plat::LARGE_INTEGER first, now;
    plat::QueryPerformanceCounter(&first);
    do plat::QueryPerformanceCounter(&now);
    while (now.QuadPart - first.QuadPart < 50);
    // The timed span starts at the counter value read just before this sample.
    const uint64_t t0 = __rdtsc();
    const int64_t start = now.QuadPart;
    do plat::QueryPerformanceCounter(&now);
    while (now.QuadPart - start < 1000);
    const uint64_t t1 = __rdtsc();
    // Converts counts to microseconds as counts × 10^6 / frequency. With a 10 MHz counter, 1000
    // counts are 100 µs, and 300,060 cycles give 3000 remainder 60, which rounds up to 3001 since
    // 120 > 100. MeasureSpeed checks frequency ≥ 10, so the divisor is never zero.
    const uint64_t elapsedUs = static_cast<uint64_t>(now.QuadPart - start) * 100000u / static_cast<uint64_t>(frequency / 10);
    // A counter of about 10^9 per second or faster makes the span round to 0, and the reading is
    // 0.
    if (elapsedUs == 0) return 0;
    const uint64_t cycles = t1 - t0;
    uint64_t reading = cycles / elapsedUs;
    if (2 * (cycles % elapsedUs) > elapsedUs) ++reading;           // exactly half rounds down
    return static_cast<uint32_t>(reading);
}
#endif

// The job lives on the creator's stack. The creator waits for the thread to end before the job
// leaves scope.
struct GatherJob {
    std::optional<CZPH_CpuId::Processor>* slot = nullptr;
    bool pinned = false;             // false: the thread could not be pinned and ends at once
};

plat::DWORD GatherThread(void* parameter) {
    auto* job = static_cast<GatherJob*>(parameter);
    // An exit code of 0 makes the constructor discard the slot.
    if (!job->pinned) return 0;
    *job->slot = CZPH_CpuId::ReadProcessor();
    return 1;
}

const char* CodeName(int32_t code) {
    switch (code) {
    case 5: return "Generic family 5 (Pentium class) processor";
    case 6: return "Generic family 6 (PentiumPro class) processor";
    case 102: return "Intel 486 SL";
    case 103: return "Intel Writeback Enhanced 486 DX2";
    case 104: return "Intel 486 DX4";
    case 105: return "Intel Pentium";
    case 106: return "Intel Pentium with MMX";
    case 107: return "Intel Pentium Pro";
    case 108: return "Intel Pentium II";
    case 109: return "Intel Pentium II Xeon";
    case 110: return "Intel Pentium III";
    case 111: return "Intel Pentium III Xeon";
    case 112: return "Intel Pentium II Celeron";
    case 113: return "Intel Pentium II Celeron A";
    case 114: return "Intel Mobile Pentium II";
    case 115: return "Intel Mobile Pentium";
    case 199: return "Unknown Intel Processor";
    case 200: return "AMD Am486";
    case 201: return "AMD K5";
    case 202: return "AMD K6";
    case 203: return "AMD K62 with 3D Now!";
    case 204: return "AMD K63 with 3D Now!";
    case 205: return "AMD K7";
    case 299: return "Unknown AMD processor";
    case 300: return "Cyrix MediaGX";
    case 301: return "Cyrix GXm";
    case 302: return "Cyrix 686";
    case 303: return "Cyrix 686MX";
    case 304: return "Cyrix 586";
    case 399: return "Unknown Cyrix Processor";
    case 400: return "IDT WinChip";
    case 401: return "IDT WinChip2";
    case 499: return "Unknown IDT processor";
    default: return nullptr;
    }
}

// Derived from how many leaves were stored. Either count is 0 when none exist.
uint32_t MaxStandard(const CZPH_CpuId::Processor& p) { return p.standard.empty() ? 0 : static_cast<uint32_t>(p.standard.size() - 1); }
uint32_t MaxExtended(const CZPH_CpuId::Processor& p) {
    return p.extended.empty() ? 0 : kExtendedBase + static_cast<uint32_t>(p.extended.size() - 1);
}
CZPH_CpuId::Leaf StandardLeaf(const CZPH_CpuId::Processor& p, uint32_t leaf) {
    // A leaf past those stored reads as zeros, so its feature bits count as absent. For extended
    // lookups, a number below 0x80000000 wraps to a huge index and also gives zeros.
    return leaf < p.standard.size() ? p.standard[leaf] : CZPH_CpuId::Leaf{};
}
CZPH_CpuId::Leaf ExtendedLeaf(const CZPH_CpuId::Processor& p, uint32_t leaf) {
    const uint32_t i = leaf - kExtendedBase;
    return i < p.extended.size() ? p.extended[i] : CZPH_CpuId::Leaf{};
}

// The second-level cache size of a leaf-2 descriptor 0x40 (none) to 0x45; 0 for any other descriptor.
uint32_t L2FromDescriptor(uint8_t descriptor) {
    static const uint32_t sizes[] = {0, 128, 256, 512, 1024, 2048};
    // Indexed by descriptor - 0x40, so 0x43 gives 512.
    return descriptor >= 0x40 && descriptor <= 0x45 ? sizes[descriptor - 0x40] : 0;
}

} // namespace

void CZPH_SpeedReadings::Add(uint32_t mhz) {
    // Slides a window of the last three readings, with the newest in m_last[2].
    m_last[0] = m_last[1];
    m_last[1] = m_last[2];
    m_last[2] = mhz;
    ++m_count;
}

bool CZPH_SpeedReadings::Done() const {
    // Stops after 20 readings, or once each of the last three is within 1 of their mean (3r - sum
    // within ±3). Readings 3000, 3001, 3002 give offsets -3, 0, 3 and finish. Readings 3000, 3000,
    // 3002 give -2, -2, 4 and continue.
    if (m_count >= 20) return true;
    if (m_count < 3) return false;
    const int64_t sum = int64_t{m_last[0]} + m_last[1] + m_last[2];
    for (uint32_t r : m_last) {
        const int64_t off = 3 * int64_t{r} - sum;
        if (off > 3 || off < -3) return false;
    }
    return true;
}

float CZPH_SpeedReadings::Speed() const {
    // Averages the last three and rounds a remainder of 2 up: 9002 becomes 9003, about 3001.0,
    // while 9001 stays about 3000.33.
    uint32_t sum = m_last[0] + m_last[1] + m_last[2];
    if (sum % 3 == 2) ++sum;
    return static_cast<float>(sum) * 0.33333334f;
}

// Threads run one at a time, each awaited before the next, so no two gathering threads compete
// while measuring speed. The nth set mask bit fills slot n. If the affinity query fails,
// m_initialised stays false and every getter returns false. A slot whose thread cannot be created
// stays empty.
CZPH_CpuId::CZPH_CpuId() {
    plat::SYSTEM_INFO info;
    plat::GetSystemInfo(&info);
    plat::DWORD_PTR processMask = 0, systemMask = 0;
    if (!plat::GetProcessAffinityMask(plat::GetCurrentProcess(), &processMask, &systemMask)) return;
    const uint32_t mask32 = static_cast<uint32_t>(processMask);
    // One slot per set bit. Bits at or above the processor count leave their slots empty.
    m_slots.resize(static_cast<size_t>(std::popcount(mask32)));

    size_t slot = 0;
    for (uint32_t i = 0; i < info.dwNumberOfProcessors && i < kMaxProcessors; ++i) {
        if (!(mask32 & (1u << i))) continue;
        GatherJob job;
        job.slot = &m_slots[slot++];
        // Created suspended so it runs only after pinning. When pinning fails it still resumes,
        // but exits at once with 0.
        plat::HANDLE thread = plat::CreateThread(nullptr, 0, GatherThread, &job, plat::CREATE_SUSPENDED, nullptr);
        if (!thread) continue;
        job.pinned = plat::SetThreadAffinityMask(thread, plat::DWORD_PTR{1} << i) != 0;
        plat::ResumeThread(thread);
        plat::WaitForSingleObject(thread, plat::INFINITE);
        plat::DWORD exitCode = 0;
        // An exit code of 0, or one that cannot be read, discards what the thread stored.
        if (!plat::GetExitCodeThread(thread, &exitCode) || exitCode == 0) job.slot->reset();
        plat::CloseHandle(thread);
    }
    m_initialised = true;
}

// Takes ready snapshots and marks them gathered, without running any thread or instruction.
CZPH_CpuId::CZPH_CpuId(std::vector<std::optional<Processor>> processors)
    : m_initialised(true), m_slots(std::move(processors)) {}

CZPH_CpuId::Processor CZPH_CpuId::ReadProcessor() {
    Processor p;
#if MVL_X86
    // Every processor able to run this code has CPUID (and so the EFLAGS bits of the 486 and later): the
    // tests that tell a 386 from a 486 without it are not needed.
    p.familyWithoutCpuid = 4;
    p.cpuidPresent = true;
    ReadCpuidLeaves(p);
    p.rdtscWorks = TimeStampCounterReadable();
    // Leaf 1 edx bit 25 gates the SSE test. Bit 4, with a readable counter, gates the speed
    // measurement; otherwise these fields keep their defaults.
    const bool hasSse = Bit(StandardLeaf(p, 1).edx, 25);
    if (hasSse) p.sseDivideCompletes = TestSSEException();
    if (Bit(StandardLeaf(p, 1).edx, 4) && p.rdtscWorks) p.speed = MeasureSpeed();
#endif
    return p;
}

float CZPH_CpuId::MeasureSpeed() {
#if MVL_X86
    plat::LARGE_INTEGER frequency;
    if (!plat::QueryPerformanceFrequency(&frequency) || frequency.QuadPart < 10) return 0.0f;
    // Measured at the thread's normal priority: real-time priority could freeze the desktop for the
    // length of the measurement, so a reading disturbed by the scheduler is outvoted by the next ones.
    CZPH_SpeedReadings readings;
    do readings.Add(ReadClockOnce(frequency.QuadPart));
    while (!readings.Done());
    return readings.Speed();
#else
    return 0.0f;
#endif
}

const CZPH_CpuId::Processor* CZPH_CpuId::Slot(uint32_t index) const {
    // Null when gathering never ran, the index is past the slots, or that processor's data was
    // discarded.
    if (!m_initialised || index >= m_slots.size() || !m_slots[index]) return nullptr;
    return &*m_slots[index];
}

bool CZPH_CpuId::GetVendor(uint32_t index, int32_t* vendor) const {
    const Processor* p = Slot(index);
    if (!p) return false;
    if (!p->cpuidPresent) {
        *vendor = p->vendorWithoutCpuid;
        return true;
    }
    // The 12 bytes of ebx, edx and ecx in that order are matched whole against the four strings,
    // giving 0 to 3 or -1 for any other text.
    const Leaf leaf0 = StandardLeaf(*p, 0);
    char text[12];
    std::memcpy(text, &leaf0.ebx, 4);
    std::memcpy(text + 4, &leaf0.edx, 4);
    std::memcpy(text + 8, &leaf0.ecx, 4);
    static const char* const vendors[] = {"GenuineIntel", "AuthenticAMD", "CyrixInstead", "CentaurHauls"};
    *vendor = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (std::memcmp(text, vendors[i], 12) == 0) *vendor = i;
    return true;
}

bool CZPH_CpuId::GetSignature(uint32_t index, uint32_t* family, uint32_t* model, uint32_t* stepping,
                              uint32_t* type) const {
    const Processor* p = Slot(index);
    if (!p || !p->cpuidPresent) return false;
    // Only the four-bit base fields are read. eax 0x6A1 gives family 6, model 10, stepping 1 and
    // type 0.
    const uint32_t eax = StandardLeaf(*p, 1).eax;
    *family = (eax >> 8) & 0xF;
    *model = (eax >> 4) & 0xF;
    *stepping = eax & 0xF;
    *type = (eax >> 12) & 0x3;
    return true;
}

bool CZPH_CpuId::GetFeatures(uint32_t index, uint32_t* features) const {
    const Processor* p = Slot(index);
    if (!p) return false;
    // Built in order, because later tests read bits set earlier in w.
    uint32_t w = 0;
    const uint32_t edx = p->cpuidPresent ? StandardLeaf(*p, 1).edx : 0;
    if (p->cpuidPresent) {
        w |= 0x1;
        // With CPUID, 0x1 is always set, 0x4 needs leaf 2 or extended leaves beyond 0x80000004,
        // and edx bit 0 sets 0x2 and 0x10000000. Without CPUID those two come from the FPU test,
        // the second only from family 4 onward.
        if (MaxStandard(*p) >= 2 || MaxExtended(*p) > 0x80000004u) w |= 0x4;
        if (Bit(edx, 0)) w |= 0x2;
        if (Bit(edx, 0)) w |= 0x10000000;
    } else if (p->fpuTestPassed) {
        w |= 0x2;
        if (p->familyWithoutCpuid >= 4) w |= 0x10000000;
    }
    struct EdxBit { int bit; uint32_t flag; };
    // Each pair copies one leaf 1 edx bit to one flag, for example bit 23 to 0x8.
    static const EdxBit plain[] = {{1, 0x400},      {2, 0x200},     {3, 0x800},     {5, 0x1000},   {6, 0x2000},
                                   {7, 0x40000},    {8, 0x80},      {9, 0x20},      {12, 0x80000}, {13, 0x8000},
                                   {14, 0x10000},   {15, 0x10},     {16, 0x20000},  {17, 0x1000000},
                                   {18, 0x800000},  {23, 0x8},      {25, 0x100000}};
    for (const auto& b : plain)
        if (Bit(edx, b.bit)) w |= b.flag;
    if (Bit(edx, 4) && p->rdtscWorks) w |= 0x40;
    if (Bit(edx, 11)) {
        int32_t vendor = -1;
        uint32_t family = 0, model = 0, stepping = 0, type = 0;
        GetVendor(index, &vendor);
        GetSignature(index, &family, &model, &stepping, &type);
        // Early Pentium Pro steppings report fast system calls they do not have.
        if (!(vendor == 0 && family == 6 && model < 3 && stepping < 3)) w |= 0x4000;
    }
    // Set only when 0x10000000, 0x10 (edx bit 15) and 0x8 (edx bit 23) are all present.
    if ((w & 0x10000000) && (w & 0x10) && (w & 0x8)) w |= 0x20000000;
    // Extended leaf 0x80000001 is read only when stored. Otherwise its bits count as clear.
    const uint32_t extEdx = MaxExtended(*p) >= 0x80000001u ? ExtendedLeaf(*p, 0x80000001u).edx : 0;
    if (Bit(extEdx, 27)) w |= 0x2000000;
    if (Bit(extEdx, 31) && Bit(extEdx, 23)) w |= 0x40000000;
    // 0x200000 needs 0x100000 and edx bit 24, and 0x400000 needs 0x100000 and a completed SSE
    // divide. 0x80000000 then needs 0x20000000, 0x100000 and 0x200000 together.
    if ((w & 0x100000) && Bit(edx, 24)) w |= 0x200000;
    if ((w & 0x100000) && p->sseDivideCompletes) w |= 0x400000;
    if ((w & 0x20000000) && (w & 0x100000) && (w & 0x200000)) w |= 0x80000000u;
    *features = w;
    return true;
}

bool CZPH_CpuId::GetSpeed(uint32_t index, float* mhz) const {
    const Processor* p = Slot(index);
    if (!p || p->speed == 0.0f) return false;
    *mhz = p->speed;
    return true;
}

// Leaf 2 wins when present, returning true even if no descriptor names a size, with l2Kb left at
// 0. Otherwise the upper 16 bits of extended leaf 0x80000006's ecx give l2Kb, or 0 when only
// 0x80000005 exists. Returns false when neither source is available.
bool CZPH_CpuId::GetCacheInfo(uint32_t index, CacheInfo* cache) const {
    const Processor* p = Slot(index);
    if (!p || !p->cpuidPresent) return false;
    *cache = CacheInfo{};
    if (MaxStandard(*p) >= 2) {
        const Leaf leaf2 = StandardLeaf(*p, 2);
        for (const uint32_t reg : {leaf2.eax, leaf2.ebx, leaf2.ecx, leaf2.edx}) {
            if (Bit(reg, 31)) continue;                       // a register without descriptors
            for (int byte = 0; byte < 4; ++byte) {
                if (reg == leaf2.eax && byte == 0) continue;  // the repeat count, not a descriptor
                const uint32_t kb = L2FromDescriptor(static_cast<uint8_t>(reg >> (8 * byte)));
                // A later matching descriptor overwrites an earlier one.
                if (kb != 0) cache->l2Kb = kb;
            }
        }
        return true;
    }
    if (MaxExtended(*p) > 0x80000004u) {
        cache->l2Kb = MaxExtended(*p) >= 0x80000006u ? ExtendedLeaf(*p, 0x80000006u).ecx >> 16 : 0;
        return true;
    }
    return false;
}

// Without CPUID the code is the stored family, or 399 for vendor 2. Family 6 parts of vendor 0 are
// split by L2 size: model 5 gives 108 under 1024 KB, 109 at 1024 KB or more and 112 at 0 KB, and
// model 6 gives 113 only for 128 KB. Codes 101 and 116 have no CodeName text.
bool CZPH_CpuId::GetNameCode(uint32_t index, int32_t* code) const {
    const Processor* p = Slot(index);
    if (!p) return false;
    int32_t vendor = -1;
    GetVendor(index, &vendor);
    if (!p->cpuidPresent) {
        *code = vendor == 2 ? 399 : static_cast<int32_t>(p->familyWithoutCpuid);
        return true;
    }
    uint32_t family = 0, model = 0, stepping = 0, type = 0;
    GetSignature(index, &family, &model, &stepping, &type);
    CacheInfo cache;
    const bool cacheKnown = GetCacheInfo(index, &cache);
    switch (vendor) {
    case 0:
        if (family == 4) {
            if (stepping < 3) *code = 101;
            else *code = model == 4 ? 102 : model == 7 ? 103 : model == 8 ? 104 : 101;
        } else if (family == 5) {
            *code = model == 4 ? 106 : model == 8 ? 115 : 105;
        } else if (family == 6) {
            if (model == 1) *code = 107;
            else if (model == 3) *code = 108;
            else if (model == 5) *code = !cacheKnown ? 112 : cache.l2Kb == 0 ? 112 : cache.l2Kb < 1024 ? 108 : 109;
            else if (model == 6) *code = !cacheKnown ? 199 : cache.l2Kb == 128 ? 113 : 114;
            else if (model == 7) *code = !cacheKnown ? 110 : cache.l2Kb < 1024 ? 110 : 111;
            else *code = 110;
        } else if (family == 15 && model <= 2) {
            *code = 116;
        } else {
            *code = 199;
        }
        break;
    case 1:
        if (family == 4) *code = 200;
        else if (family == 5) *code = model <= 3 ? 201 : (model == 6 || model == 7) ? 202 : model == 8 ? 203 : model == 9 ? 204 : 299;
        else if (family == 6) *code = 205;
        else *code = 299;
        break;
    case 2:
        if (family == 4 && model == 4) *code = 300;
        else if (family == 5) *code = model == 0 ? 304 : model == 2 ? 302 : model == 4 ? 301 : 399;
        else if (family == 6 && model == 0) *code = 303;
        else *code = 399;
        break;
    case 3:
        *code = family == 5 ? (model == 4 ? 400 : model == 8 ? 401 : 499) : 499;
        break;
    default: *code = -1; break;
    }
    return true;
}

bool CZPH_CpuId::GetName(uint32_t index, std::string* name) const {
    const Processor* p = Slot(index);
    if (!p || !p->cpuidPresent) return false;
    // The brand text is 48 bytes from leaves 0x80000002 to 0x80000004, with a terminator that
    // stays zero. The name therefore ends at the first zero byte or after 48 characters.
    if (MaxExtended(*p) > 0x80000003u) {
        char brand[49] = {};
        for (uint32_t i = 0; i < 3; ++i) {
            const Leaf leaf = ExtendedLeaf(*p, 0x80000002u + i);
            std::memcpy(brand + 16 * i, &leaf.eax, 4);
            std::memcpy(brand + 16 * i + 4, &leaf.ebx, 4);
            std::memcpy(brand + 16 * i + 8, &leaf.ecx, 4);
            std::memcpy(brand + 16 * i + 12, &leaf.edx, 4);
        }
        *name = brand;
        return true;
    }
    int32_t code = -1;
    GetNameCode(index, &code);
    uint32_t features = 0;
    GetFeatures(index, &features);
    // Otherwise the name comes from the code: "80486 DX" or "80486 SX" by flag 0x2, "80386", the
    // CodeName text or "Unknown processor". " Overdrive" is added when the type field is 1.
    if (code == 4 || code == 101) *name = std::string("80486 ") + ((features & 0x2) ? "DX" : "SX");
    else if (code == 3 || code == 100) *name = "80386";
    else *name = CodeName(code) ? CodeName(code) : "Unknown processor";
    uint32_t family = 0, model = 0, stepping = 0, type = 0;
    GetSignature(index, &family, &model, &stepping, &type);
    if (type == 1) *name += " Overdrive";
    return true;
}

plat::HRESULT GetProcessorInfo(CZPH_CpuInfo* out) {
    // Each call builds a new CZPH_CpuId, pinning a thread to every processor and measuring speed
    // again.
    const CZPH_CpuId cpu;
    // Zeroed first. A failing getter returns E_FAIL, leaving the fields filled so far.
    std::memset(out, 0, sizeof(*out));
    int32_t vendor = -1;
    if (!cpu.GetVendor(0, &vendor)) return plat::E_FAIL;
    static const char* const names[] = {"Intel", "AMD", "Cyrix", "IDT"};
    // A vendor index outside 0..3 is written as "Unknown".
    std::snprintf(out->vendor, sizeof(out->vendor), "%s", vendor >= 0 && vendor <= 3 ? names[vendor] : "Unknown");
    if (!cpu.GetSignature(0, &out->family, &out->model, &out->stepping, &out->type)) return plat::E_FAIL;
    std::string name;
    // GetSpeed fails when no speed was measured, so a processor without a readable counter gives
    // E_FAIL here.
    if (!cpu.GetName(0, &name) || !cpu.GetSpeed(0, &out->speed) || !cpu.GetFeatures(0, &out->features))
        return plat::E_FAIL;
    std::snprintf(out->name, sizeof(out->name), "%s", name.c_str());
    return plat::S_OK;
}
