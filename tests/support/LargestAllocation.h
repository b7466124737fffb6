#pragma once
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define MVL_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MVL_ALLOCATION_HOOKS 1
#endif
#endif
#if defined(MVL_ALLOCATION_HOOKS)
// The sanitizer runtime's hook interface (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

// The largest single allocation (malloc and new alike) made while an instance lives, and the bytes of all
// of them, seen through the address sanitizer's allocation hooks; Available() is false in builds without
// it. One at a time.
class LargestAllocation {
public:
    LargestAllocation() {
#if defined(MVL_ALLOCATION_HOOKS)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        s_available = installed;
#endif
        s_largest = 0;
        s_total = 0;
        s_armed = true;
    }
    ~LargestAllocation() { s_armed = false; }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    static bool Available() { return s_available; }
    size_t Bytes() const { return s_largest; }
    size_t TotalBytes() const { return s_total; }

private:
#if defined(MVL_ALLOCATION_HOOKS)
    static void OnMalloc(const volatile void*, size_t size) {
        if (!s_armed) return;
        s_total += size;
        size_t seen = s_largest.load();
        while (size > seen && !s_largest.compare_exchange_weak(seen, size)) {}
    }
    static void OnFree(const volatile void*) {}
#endif

    static inline std::atomic<bool> s_available{false};
    static inline std::atomic<bool> s_armed{false};
    static inline std::atomic<size_t> s_largest{0};
    static inline std::atomic<size_t> s_total{0};
};
