#pragma once
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Processor identification for the renderer's log: vendor, name, signature, feature word and clock speed
// of the first processor the process may run on.

// The description GetProcessorInfo fills.
struct CZPH_CpuInfo {
    char vendor[64];                 // "Intel", "AMD", "Cyrix", "IDT" or "Unknown"
    char name[68];
    uint32_t family;
    uint32_t model;
    uint32_t type;
    uint32_t stepping;
    uint32_t features;               // the feature word of CZPH_CpuId::GetFeatures
    float speed;                     // MHz
};

// S_OK, or E_FAIL when any part of the description is missing. The record is zeroed first.
plat::HRESULT GetProcessorInfo(CZPH_CpuInfo* out);

// Three or more clock readings in MHz, one every measurement, until the last three agree.
class CZPH_SpeedReadings {
public:
    void Add(uint32_t mhz);
    // At least 3 readings of which the last three lie within 1 of their mean, or 20 readings.
    bool Done() const;
    // The mean of the last three: their sum, raised by 1 when it leaves 2 over a multiple of 3, times 1/3.
    float Speed() const;

private:
    uint32_t m_last[3] = {};
    uint32_t m_count = 0;
};

// The identification data of every processor of the process, each read by a short thread pinned to it.
class CZPH_CpuId {
public:
    // One CPUID leaf as the processor returns it, stored in the order EAX, EBX, EDX, ECX so that the
    // twelve vendor characters of leaf 0 follow each other.
    struct Leaf {
        uint32_t eax = 0, ebx = 0, edx = 0, ecx = 0;
    };
    // What the gathering thread learns about its processor.
    struct Processor {
        bool cpuidPresent = false;
        uint32_t familyWithoutCpuid = 0;      // 3 or 4
        int32_t vendorWithoutCpuid = -1;
        float speed = 100.0f;                 // MHz; 100 until measured
        std::vector<Leaf> standard;           // leaves 0 to the highest standard leaf
        std::vector<Leaf> extended;           // leaves 0x80000000 to the highest extended leaf, or none
        bool rdtscWorks = false;              // the time-stamp counter can be read here
        bool fpuTestPassed = false;           // without CPUID: FNINIT left the x87 unit in its documented state
        bool sseDivideCompletes = false;      // a divide by zero with that exception unmasked did not trap
    };
    struct CacheInfo {
        uint32_t l2Kb = 0;                    // 0: no second-level cache
    };

    // Gathers every processor in the process's affinity mask (up to 32), one thread at a time.
    CZPH_CpuId();
    // Takes processors described elsewhere; an empty slot stands for a processor whose thread failed.
    explicit CZPH_CpuId(std::vector<std::optional<Processor>> processors);

    // Vendor index: 0 "GenuineIntel", 1 "AuthenticAMD", 2 "CyrixInstead", 3 "CentaurHauls", -1 any other.
    bool GetVendor(uint32_t index, int32_t* vendor) const;
    bool GetSignature(uint32_t index, uint32_t* family, uint32_t* model, uint32_t* stepping, uint32_t* type) const;
    bool GetFeatures(uint32_t index, uint32_t* features) const;
    bool GetSpeed(uint32_t index, float* mhz) const;
    bool GetName(uint32_t index, std::string* name) const;
    bool GetNameCode(uint32_t index, int32_t* code) const;
    bool GetCacheInfo(uint32_t index, CacheInfo* cache) const;

    // The gathering of the calling thread's processor.
    static Processor ReadProcessor();

private:
    const Processor* Slot(uint32_t index) const;
    static float MeasureSpeed();

    bool m_initialised = false;
    std::vector<std::optional<Processor>> m_slots;   // one per processor in the mask, in processor order
};
