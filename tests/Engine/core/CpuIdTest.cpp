/*
 * Checks processor identification by feeding hand-built CPUID register sets to CZPH_CpuId and
 * reading back its vendor, name, feature word and speed for each processor index. The helpers in
 * the anonymous namespace build those register sets: Make packs the vendor string, signature,
 * leaf-1 EDX and an optional leaf-2 cache descriptor, WithBrand adds the three extended brand
 * leaves, and One wraps a single processor so it answers as index 0. CZPH_SpeedReadings is checked
 * on its own for how it settles on a speed. The last two cases query the real machine, one of them
 * with the process pinned to a single processor.
 */
#include "Engine/core/CpuId.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <sched.h>

namespace {

using Processor = CZPH_CpuId::Processor;
using Leaf = CZPH_CpuId::Leaf;

// Leaf-1 EDX bits, named by bit position, that Make and the feature-word cases combine.
constexpr uint32_t kFpu = 1u << 0, kTsc = 1u << 4, kCx8 = 1u << 8, kSep = 1u << 11, kCmov = 1u << 15,
                   kMmx = 1u << 23, kFxsr = 1u << 24, kSse = 1u << 25;

// A processor as CPUID would describe it: vendor, signature, leaf-1 EDX, highest standard leaf, and the
// leaf-2 descriptor of its second-level cache (0: none given).
Processor Make(const char* vendor, uint32_t family, uint32_t model, uint32_t stepping, uint32_t type = 0,
               uint32_t edx = kFpu, uint32_t maxStandard = 1, uint8_t l2Descriptor = 0) {
    // Fields not set here, such as rdtscWorks and speed, keep the defaults of Processor, and the
    // cases set them afterwards where needed.
    Processor p;
    p.cpuidPresent = true;
    p.familyWithoutCpuid = 4;
    // The leaf table holds leaves 0 to maxStandard, so leaf 2 exists only when maxStandard is at
    // least 2.
    p.standard.resize(maxStandard + 1);
    p.standard[0].eax = maxStandard;
    // The 12-character vendor string is split across EBX, EDX, ECX in that order, so
    // "GenuineIntel" puts "Genu" in EBX, "ineI" in EDX and "ntel" in ECX.
    std::memcpy(&p.standard[0].ebx, vendor, 4);
    std::memcpy(&p.standard[0].edx, vendor + 4, 4);
    std::memcpy(&p.standard[0].ecx, vendor + 8, 4);
    // Stepping takes bits 0-3, model bits 4-7, family bits 8-11 and type from bit 12, so family 6,
    // model 6, stepping 0, type 1 gives 0x1660.
    p.standard[1].eax = stepping | model << 4 | family << 8 | type << 12;
    p.standard[1].edx = edx;
    // The low byte 0x01 is the leaf-2 call count, and the descriptor sits in the next byte, so
    // 0x41 gives an EAX of 0x4101.
    if (maxStandard >= 2) p.standard[2].eax = 0x01u | uint32_t{l2Descriptor} << 8;
    return p;
}

Processor WithBrand(Processor p, const char* brand) {
    // The array is zero-filled first, so a brand shorter than 48 bytes is padded with zeros.
    char text[48] = {};
    std::strncpy(text, brand, sizeof(text));
    // Extended leaf 0 reports 0x80000004 as the highest, and entries 2 to 4 carry the brand. Entry
    // 1 stays all zero.
    p.extended.resize(5);
    p.extended[0].eax = 0x80000004u;
    for (int i = 0; i < 3; ++i) {
        Leaf& leaf = p.extended[2 + i];
        std::memcpy(&leaf.eax, text + 16 * i, 4);
        std::memcpy(&leaf.ebx, text + 16 * i + 4, 4);
        std::memcpy(&leaf.ecx, text + 16 * i + 8, 4);
        std::memcpy(&leaf.edx, text + 16 * i + 12, 4);
    }
    return p;
}

// The list holds one processor, so only index 0 is valid.
CZPH_CpuId One(const Processor& p) { return CZPH_CpuId({p}); }

} // namespace

TEST(CpuId, SpeedIsTheMeanOfThreeAgreeingReadings) {
    // doneAfter is how many readings are taken before Done() holds, and speed is the value
    // expected from Speed() at that point.
    struct Case { const char* what; std::vector<uint32_t> readings; size_t doneAfter; float speed; };
    const Case cases[] = {
        {"centred", {1999, 2000, 2001}, 3, 2000.0f},
        {"sum leaving two is raised", {2000, 2001, 2001}, 3, 2001.0f},
        {"sum leaving one is kept", {2000, 2000, 2001}, 3, 6001 * 0.33333334f},
        {"settles after outliers", {100, 5000, 2000, 2001, 2000}, 5, 6001 * 0.33333334f},
        {"twenty readings at most", {1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000,
                                     1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000, 1000, 3000}, 20,
         7000 * 0.33333334f},
    };
    // The cases show that the speed is the sum of the last three readings times a float third. A
    // sum of 6002 leaves remainder 2 and comes out as 2001, while 6001 gives 6001 * 0.33333334.
    // After 20 readings Done() holds even without agreement, and the last three readings (3000,
    // 1000, 3000) give 7000 * 0.33333334.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_SpeedReadings readings;
        size_t taken = 0;
        while (!readings.Done() && taken < c.readings.size()) readings.Add(c.readings[taken++]);
        EXPECT_TRUE(readings.Done());
        EXPECT_EQ(taken, c.doneAfter);
        EXPECT_FLOAT_EQ(readings.Speed(), c.speed);
    }
}

TEST(CpuId, NamesProcessorsWithoutBrandLeavesFromTheirSignature) {
    // vendor is the code GetVendor reports: 0 for Intel, 1 for AMD, 2 for Cyrix, 3 for IDT, -1 for
    // an unknown vendor.
    struct Case { const char* what; Processor processor; int32_t vendor; std::string name; };
    const Case cases[] = {
        {"Celeron A by its 128 KB cache", Make("GenuineIntel", 6, 6, 0, 0, kFpu, 2, 0x41), 0, "Intel Pentium II Celeron A"},
        {"overdrive type", Make("GenuineIntel", 6, 6, 0, 1, kFpu, 2, 0x41), 0, "Intel Pentium II Celeron A Overdrive"},
        {"family 6 model 6, larger cache", Make("GenuineIntel", 6, 6, 0, 0, kFpu, 2, 0x42), 0, "Intel Mobile Pentium II"},
        {"family 6 model 5 without cache data", Make("GenuineIntel", 6, 5, 0), 0, "Intel Pentium II Celeron"},
        {"family 6 model 5 with 1 MB", Make("GenuineIntel", 6, 5, 0, 0, kFpu, 2, 0x44), 0, "Intel Pentium II Xeon"},
        {"486 with a floating-point unit", Make("GenuineIntel", 4, 0, 1), 0, "80486 DX"},
        {"486 without", Make("GenuineIntel", 4, 0, 1, 0, 0), 0, "80486 SX"},
        {"Intel family 5 model 4", Make("GenuineIntel", 5, 4, 3), 0, "Intel Pentium with MMX"},
        {"AMD family 5 model 8", Make("AuthenticAMD", 5, 8, 0), 1, "AMD K62 with 3D Now!"},
        {"Cyrix family 6 model 0", Make("CyrixInstead", 6, 0, 0), 2, "Cyrix 686MX"},
        {"IDT family 5 model 8", Make("CentaurHauls", 5, 8, 0), 3, "IDT WinChip2"},
        {"unknown vendor", Make("SomeOtherCPU", 6, 1, 0), -1, "Unknown processor"},
        {"brand leaves win whatever the vendor", WithBrand(Make("SomeOtherCPU", 6, 1, 0), "Test Processor 9000"), -1,
         "Test Processor 9000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CZPH_CpuId cpu = One(c.processor);
        // Starts at 99 so that a GetVendor that left it untouched could not pass as any expected
        // code.
        int32_t vendor = 99;
        ASSERT_TRUE(cpu.GetVendor(0, &vendor));
        EXPECT_EQ(vendor, c.vendor);
        std::string name;
        ASSERT_TRUE(cpu.GetName(0, &name));
        EXPECT_EQ(name, c.name);
    }
}

TEST(CpuId, FeatureWordFollowsTheFeatureBits) {
    // Both Processor copies below share this EDX and differ only in rdtscWorks, so the difference
    // between their expected words comes from rdtscWorks alone.
    const uint32_t modern = kFpu | kTsc | kCx8 | kCmov | kMmx | kFxsr | kSse;
    Processor full = Make("GenuineIntel", 6, 8, 3, 0, modern, 2);
    full.rdtscWorks = true;
    Processor noTsc = full;
    noTsc.rdtscWorks = false;
    Processor extended = Make("AuthenticAMD", 6, 4, 2, 0, kFpu);
    // Two extended leaves: entry 0 reports 0x80000001 as the highest, and entry 1 holds the EDX
    // bits that add 0x2000000 | 0x40000000 to the word.
    extended.extended.resize(2);
    extended.extended[0].eax = 0x80000001u;
    extended.extended[1].edx = 1u << 27 | 1u << 31 | 1u << 23;
    // Without CPUID the word rests only on familyWithoutCpuid and fpuTestPassed, which here give
    // 0x2 | 0x10000000 and leave out 0x1.
    Processor noCpuid;
    noCpuid.familyWithoutCpuid = 4;
    noCpuid.fpuTestPassed = true;

    struct Case { const char* what; Processor processor; uint32_t word; };
    const Case cases[] = {
        {"SSE-era processor", full,
         0x1 | 0x4 | 0x2 | 0x10000000 | 0x40 | 0x80 | 0x10 | 0x8 | 0x20000000 | 0x100000 | 0x200000 | 0x80000000u},
        {"counter not readable", noTsc,
         0x1 | 0x4 | 0x2 | 0x10000000 | 0x80 | 0x10 | 0x8 | 0x20000000 | 0x100000 | 0x200000 | 0x80000000u},
        {"early Pentium Pro stepping hides fast calls", Make("GenuineIntel", 6, 1, 1, 0, kFpu | kSep), 0x1 | 0x2 | 0x10000000},
        {"later model keeps them", Make("GenuineIntel", 6, 3, 1, 0, kFpu | kSep), 0x1 | 0x2 | 0x10000000 | 0x4000},
        {"extended leaf bits", extended, 0x1 | 0x2 | 0x10000000 | 0x2000000 | 0x40000000},
        {"no CPUID, floating point found by test", noCpuid, 0x2 | 0x10000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t word = 0;
        ASSERT_TRUE(One(c.processor).GetFeatures(0, &word));
        EXPECT_EQ(word, c.word);
    }
}

TEST(CpuId, QueriesFailForMissingData) {
    // Index 0 has no CPUID, index 1 is absent (its thread failed), and index 2 was never timed.
    Processor noCpuid;
    noCpuid.vendorWithoutCpuid = 2;
    Processor unmeasured = Make("GenuineIntel", 6, 8, 3);
    unmeasured.speed = 0.0f;
    const CZPH_CpuId cpu({noCpuid, std::nullopt, unmeasured});
    uint32_t a, b, c, d;
    int32_t code = 0;
    std::string name;
    float mhz = 0;
    EXPECT_TRUE(cpu.GetVendor(0, &code));
    EXPECT_EQ(code, 2);
    // The name code is reported from vendorWithoutCpuid alone, while the signature and name
    // queries need CPUID and fail.
    EXPECT_TRUE(cpu.GetNameCode(0, &code));
    EXPECT_EQ(code, 399);
    EXPECT_FALSE(cpu.GetSignature(0, &a, &b, &c, &d));
    EXPECT_FALSE(cpu.GetName(0, &name));
    EXPECT_TRUE(cpu.GetSpeed(0, &mhz));
    EXPECT_EQ(mhz, 100.0f);                      // never measured without a time-stamp counter
    EXPECT_FALSE(cpu.GetVendor(1, &code));       // a processor whose thread failed
    EXPECT_FALSE(cpu.GetFeatures(1, &a));
    // A speed of 0 counts as missing, so the query fails instead of returning zero.
    EXPECT_FALSE(cpu.GetSpeed(2, &mhz));
    EXPECT_FALSE(cpu.GetVendor(3, &code));       // past the processors of the process
}

TEST(CpuId, DescribesThisMachine) {
    CZPH_CpuInfo info;
    ASSERT_EQ(GetProcessorInfo(&info), plat::S_OK);
    std::printf("Manufacturer = %s\nName = %s\nFamily, Model, Type, Stepping = %u, %u, %u, %u\n"
                "Features = 0x%08X\nSpeed = %f MHz\n",
                info.vendor, info.name, info.family, info.model, info.type, info.stepping, info.features, info.speed);
    const std::string vendor = info.vendor;
    // Any of the five vendor strings is accepted, because the result depends on the machine
    // running the test.
    EXPECT_TRUE(vendor == "Intel" || vendor == "AMD" || vendor == "Cyrix" || vendor == "IDT" || vendor == "Unknown");
    EXPECT_GT(std::strlen(info.name), 0u);
    EXPECT_NE(info.features & 0x1, 0u);
    EXPECT_NE(info.features & 0x100000, 0u);     // every 64-bit processor has SSE
    EXPECT_GT(info.speed, 200.0f);
    EXPECT_LT(info.speed, 10000.0f);
}

TEST(CpuId, OnlyProcessorOfTheProcessIsProcessorZero) {
    // Pins the process to its highest allowed processor among the first 32, builds CZPH_CpuId
    // there, and checks that this one processor is reported as index 0 and nothing else exists.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    int last = -1;
    for (int i = 0; i < 32; ++i)
        if (CPU_ISSET(i, &saved)) last = i;
    // With only processor 0 allowed the pinned processor would already be 0, so the case would
    // prove nothing.
    if (last < 1) GTEST_SKIP() << "needs a processor other than 0";
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(last, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const CZPH_CpuId cpu;
    // The old affinity is restored right after construction so later tests do not run pinned,
    // whatever the expectations below report.
    sched_setaffinity(0, sizeof(saved), &saved);
    int32_t vendor = 0;
    float mhz = 0;
    EXPECT_TRUE(cpu.GetVendor(0, &vendor));
    EXPECT_TRUE(cpu.GetSpeed(0, &mhz));
    EXPECT_FALSE(cpu.GetVendor(1, &vendor));
}
