// Model cache: a sequence of loads, instances, releases and limit changes read from the bytes, some given spoilt
// data. After every step the cache must agree with a plain count of holders and idle order kept here: the
// same pointer for the same name in any case, the oldest idle model evicted first, nothing kept from a
// failed load. The sanitizer build catches an entry destroyed while still reachable or never destroyed.
#include "AnimFuzzShapes.h"
#include "Engine/model/ModelManager.h"
#include "tools/datagen/ModelWriters.h"
#include "FuzzSeeds.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <string>

using animfuzz::Check;

namespace {

constexpr uint32_t kModelNames = 48;
constexpr uint32_t kSetNames = 4;

const std::vector<uint8_t>& Bytes(int which) {
    static const std::vector<uint8_t> files[3] = {
        datagen::WriteModelFile(datagen::MakeBoxModel({1.0f, 2.0f, 3.0f})),
        datagen::WriteAnimFile(datagen::MakeSkeleton(2, 1, 2)),
        datagen::WritePathFile(100, {{"p", 10, false, {{0, 0, 0}}, {datagen::AboutZ(0)}, {}}}),
    };
    return files[which];
}

// Name n, in upper case when asked: the cache must not care.
std::string Name(const char* prefix, uint32_t n, bool upper) {
    std::string name = prefix + std::to_string(n);
    if (upper) std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

struct Expected {
    std::map<uint32_t, int32_t> holders;           // models in use, by loads and instances
    std::map<uint32_t, int32_t> loads;             // the holds taken by loads, the only ones a release gives back
    std::deque<uint32_t> idle;                     // newest first
    std::map<uint32_t, CZPH_Model*> models;        // in use or idle
    int32_t limit = 37;

    // A load or an instance of model n answered with got (failed when nothing came back).
    void Loaded(uint32_t n, CZPH_Model* got, bool failed, bool spoil) {
        auto known = models.find(n);
        if (known != models.end()) {
            Check(!failed && got == known->second);
            auto at = std::find(idle.begin(), idle.end(), n);
            if (at != idle.end()) idle.erase(at);
            ++holders[n];
        } else if (spoil) {
            Check(failed && got == nullptr);
        } else {
            Check(!failed && got != nullptr);
            models[n] = got;
            holders[n] = 1;
        }
    }

    void Released(uint32_t n) {
        auto held = holders.find(n);
        if (held == holders.end() || --held->second > 0) return;
        holders.erase(held);
        idle.push_front(n);
        Evict(1);
    }

    void Evict(size_t keep) {
        while (static_cast<int32_t>(idle.size()) > limit && idle.size() > keep) {
            models.erase(idle.back());
            idle.pop_back();
        }
    }
};

template <class T>
struct ExpectedSets {
    std::map<uint32_t, std::pair<int32_t, T*>> held;
};

template <class T>
void SetStep(CZPH_ModelManager& manager, ExpectedSets<T>& expected, uint8_t choice, bool spoil, const char* prefix,
             const std::vector<uint8_t>& bytes, T* (CZPH_ModelManager::*load)(const char*, const uint8_t*, size_t),
             void (CZPH_ModelManager::*release)(T*)) {
    const uint32_t n = choice % kSetNames;
    auto it = expected.held.find(n);
    if (choice & 0x40) {
        if (it == expected.held.end()) return;
        (manager.*release)(it->second.second);
        if (--it->second.first == 0) expected.held.erase(it);
        return;
    }
    const std::string name = Name(prefix, n, (choice & 0x80) != 0);
    T* got = (manager.*load)(name.c_str(), bytes.data(), bytes.size() - (spoil ? 1 : 0));
    if (it != expected.held.end()) {
        Check(got == it->second.second);
        ++it->second.first;
    } else if (spoil) {
        Check(got == nullptr);
    } else {
        Check(got != nullptr);
        expected.held[n] = {1, got};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ByteReader in(data, size);
    CZPH_ModelManager manager(nullptr, nullptr);
    Expected expected;
    ExpectedSets<CZPH_AnimSet> animSets;
    ExpectedSets<CZPH_PathSet> pathSets;
    std::vector<std::pair<CZPH_AnimInstance*, uint32_t>> made;   // instances with the model each was made from

    for (int step = 0; step < 200 && in.Remaining() >= 2; ++step) {
        const uint8_t op = in.U8();
        const uint8_t choice = in.U8();
        const bool spoil = (op & 0x80) != 0;
        switch ((op & 0x3f) % 7) {
        case 0: {
            const uint32_t n = choice % kModelNames;
            const std::string name = Name("Model", n, (op & 0x40) != 0);
            const std::vector<uint8_t>& bytes = Bytes(0);
            CZPH_Model* got = manager.LoadModelFromMemory(name.c_str(), bytes.data(), bytes.size() - (spoil ? 1 : 0));
            expected.Loaded(n, got, got == nullptr, spoil);
            if (got) ++expected.loads[n];
            break;
        }
        case 1: {
            // Only a hold this caller took by a load is given back: an instance's hold is the instance's.
            const uint32_t n = choice % kModelNames;
            auto held = expected.loads.find(n);
            if (held == expected.loads.end()) {
                manager.ReleaseModel(nullptr);
                break;
            }
            manager.ReleaseModel(expected.models.at(n));
            if (--held->second == 0) expected.loads.erase(held);
            expected.Released(n);
            break;
        }
        case 5: {
            // An instance holds its model like a load does, and is never shared.
            const uint32_t n = choice % kModelNames;
            const std::string name = Name("Model", n, (op & 0x40) != 0);
            const std::vector<uint8_t>& bytes = Bytes(0);
            CZPH_AnimInstance* got =
                manager.CreateInstanceFromMemory(name.c_str(), bytes.data(), bytes.size() - (spoil ? 1 : 0));
            expected.Loaded(n, manager.FindModel(name.c_str()), got == nullptr, spoil);
            if (got) {
                for (const auto& held : made) Check(held.first != got);
                made.push_back({got, n});
            }
            break;
        }
        case 6: {
            if (made.empty()) {
                manager.ReleaseInstance(nullptr);
                break;
            }
            const size_t i = choice % made.size();
            manager.ReleaseInstance(made[i].first);
            expected.Released(made[i].second);
            made.erase(made.begin() + static_cast<long>(i));
            break;
        }
        case 2: {
            const int32_t limit = static_cast<int32_t>(choice % 48) - 4;
            Check(manager.SetUnusedLimit(limit) == (limit < 0 ? 2 : limit));
            expected.limit = limit < 0 ? 2 : limit;
            expected.Evict(0);
            break;
        }
        case 3:
            SetStep(manager, animSets, choice, spoil, "anim", Bytes(1), &CZPH_ModelManager::LoadAnimSetFromMemory,
                    &CZPH_ModelManager::ReleaseAnimSet);
            break;
        case 4:
            SetStep(manager, pathSets, choice, spoil, "path", Bytes(2), &CZPH_ModelManager::LoadPathSetFromMemory,
                    &CZPH_ModelManager::ReleasePathSet);
            break;
        }

        int32_t inUse = 0, idle = 0, instances = 0, anims = 0, paths = 0;
        manager.GetCounts(inUse, idle, instances, anims, paths);
        Check(inUse == static_cast<int32_t>(expected.holders.size()));
        Check(idle == static_cast<int32_t>(expected.idle.size()));
        Check(instances == static_cast<int32_t>(made.size()));
        Check(anims == static_cast<int32_t>(animSets.held.size()));
        Check(paths == static_cast<int32_t>(pathSets.held.size()));
        for (uint32_t n = 0; n < kModelNames; ++n) {
            auto known = expected.models.find(n);
            Check(manager.FindModel(Name("model", n, false).c_str()) ==
                  (known == expected.models.end() ? nullptr : known->second));
        }
    }
    return 0;
}

// Seeds: 38 models loaded and released one by one (an eviction), a revival from the middle, a lowered
// limit, sets shared and let go, and instances made of a model, one of spoilt data, and released.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<uint8_t> steps;
    for (uint8_t n = 0; n < 38; ++n) steps.insert(steps.end(), {0, n});
    for (uint8_t n = 0; n < 38; ++n) steps.insert(steps.end(), {1, n});
    steps.insert(steps.end(), {0x40, 5, 0x80, 0, 2, 7, 3, 1, 3, 0x81, 3, 0x41, 0x83, 2, 4, 2, 4, 0x82, 4, 0x42, 4, 0x42});
    std::vector<uint8_t> spoilt = {0x80, 1, 0, 1, 0x40, 1, 1, 1, 1, 1, 2, 0xfc, 1, 1};
    std::vector<uint8_t> instances = {5, 3, 0x45, 3, 0, 3, 0x85, 9, 6, 1, 1, 3, 6, 0, 6, 0, 5, 9};
    // The campaign's finding: a model released by id while only an instance held it, revived, then released.
    std::vector<uint8_t> instanceHeld = {
        0x05, 0x03, 0x45, 0x19, 0x01, 0x1a, 0x01, 0x1b, 0x01, 0x1c, 0x01, 0x1d, 0x68, 0x68, 0x00, 0x0e,
        0x02, 0x0f, 0x00, 0x00, 0x10, 0x00, 0x11, 0x00, 0x12, 0x00, 0x80, 0x01, 0x00, 0x01, 0x1b, 0x01,
        0x1c, 0x01, 0x1d, 0x68, 0x68, 0x00, 0x0e, 0x02, 0x0f, 0x00, 0x00, 0x10, 0x00, 0x11, 0x00, 0x12,
        0x00, 0x80, 0x01, 0x00, 0x01, 0x40, 0x01, 0x01, 0x01, 0x01, 0x68, 0x68, 0x68, 0x98, 0x74, 0x74,
        0x72, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b, 0x8b,
        0x8b, 0x8b, 0x8b, 0x8b, 0x18, 0x01, 0x19, 0x0c, 0x0b, 0x01, 0x14, 0x01, 0x15, 0x01, 0x16, 0x01,
        0x17, 0x01, 0x18, 0x01, 0x19, 0x01, 0x1a, 0x01, 0x1b, 0x01, 0x1c, 0x01, 0x1d, 0x68, 0x68, 0x68,
        0x68, 0x68, 0x68, 0x68, 0x68, 0x01, 0x68, 0x1e};
    return {steps, spoilt, instances, instanceHeld};
}
