#pragma once
#include <cstdint>
#include <cstdlib>

// The scenes' per-frame lists (visible tiles, objects, ray hits, shadow casters): an array of pointers that
// reaches its working size once and is then cleared and refilled every frame without allocating. The list
// owns only its slot array, never what the pointers point to.
template <class T>
class CZPH_PtrList {
public:
    CZPH_PtrList() = default;
    CZPH_PtrList(const CZPH_PtrList&) = delete;
    CZPH_PtrList& operator=(const CZPH_PtrList&) = delete;
    ~CZPH_PtrList() { Free(); }

    // Drops the contents and makes room for n slots: the budget a caller expects to need.
    void Reserve(uint32_t n) {
        std::free(m_items);
        m_items = nullptr;
        m_count = 0;
        m_capacity = 0;
        if (n == 0)
            return;
        m_items = static_cast<T**>(std::malloc(sizeof(T*) * n));
        if (!m_items)
            OutOfMemory();
        m_capacity = n;
    }

    // Always stores p. Returns 1 when it fitted, 0 when the list had to grow by 10 slots: the signal that
    // the reserved budget was exceeded.
    int32_t Push(T* p) {
        if (m_count < m_capacity) {
            m_items[m_count++] = p;
            return 1;
        }
        const uint32_t capacity = m_capacity + kGrowStep;
        T** grown = static_cast<T**>(std::realloc(m_items, sizeof(T*) * capacity));
        if (!grown)
            OutOfMemory();
        m_items = grown;
        m_capacity = capacity;
        m_items[m_count++] = p;
        return 0;
    }

    void Clear() { m_count = 0; }
    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    // No bounds check: callers keep i below Count().
    T** SlotAt(uint32_t i) { return m_items + i; }
    T* const* SlotAt(uint32_t i) const { return m_items + i; }

    void Free() {
        std::free(m_items);
        m_items = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

private:
    static constexpr uint32_t kGrowStep = 10;

    // Like every allocation of the program, running out of memory ends it through the crash handler.
    [[noreturn]] static void OutOfMemory() { std::abort(); }

    T** m_items = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
