#pragma once
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// Elements kept either in storage of their own or in a slice of a pool that the owning animation or path
// set holds (borrowed). A borrowed slice is never freed here: the pool goes with its set. Any change of
// size first gives a borrowed slice storage of its own, holding a copy of its elements; a copy of a slice
// always owns its elements.
template <class T>
class PoolSlice {
public:
    PoolSlice() = default;
    PoolSlice(const PoolSlice& other) : m_own(other.begin(), other.end()) { PointAtOwn(); }
    PoolSlice(PoolSlice&& other) noexcept { Take(other); }
    PoolSlice& operator=(const PoolSlice& other) {
        if (&other != this) {
            std::vector<T> copy(other.begin(), other.end());
            m_own = std::move(copy);
            PointAtOwn();
        }
        return *this;
    }
    PoolSlice& operator=(PoolSlice&& other) noexcept {
        if (&other != this)
            Take(other);
        return *this;
    }

    // Points at count elements of a pool; the elements held so far are dropped.
    void Attach(T* items, size_t count) {
        std::vector<T>().swap(m_own);
        m_data = items;
        m_size = count;
        m_borrowed = true;
    }
    bool Borrowed() const { return m_borrowed; }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    void push_back(const T& value) {
        Own();
        m_own.push_back(value);
        PointAtOwn();
    }
    void resize(size_t n) {
        Own();
        m_own.resize(n);
        PointAtOwn();
    }
    void erase(size_t index) {
        Own();
        m_own.erase(m_own.begin() + static_cast<std::ptrdiff_t>(index));
        PointAtOwn();
    }
    void clear() {
        std::vector<T>().swap(m_own);
        m_borrowed = false;
        PointAtOwn();
    }
    template <class It>
    void assign(It first, It last) {
        std::vector<T> copy(first, last);
        m_own = std::move(copy);
        m_borrowed = false;
        PointAtOwn();
    }

    // Gives a borrowed slice storage of its own, holding a copy of its elements.
    void Own() {
        if (!m_borrowed)
            return;
        m_own.assign(m_data, m_data + m_size);
        m_borrowed = false;
        PointAtOwn();
    }

private:
    void PointAtOwn() {
        m_borrowed = false;
        m_data = m_own.data();
        m_size = m_own.size();
    }
    void Take(PoolSlice& other) {
        m_own = std::move(other.m_own);
        m_data = other.m_data;
        m_size = other.m_size;
        m_borrowed = other.m_borrowed;
        other.m_own.clear();
        other.PointAtOwn();
    }

    std::vector<T> m_own;
    T* m_data = nullptr;
    size_t m_size = 0;
    bool m_borrowed = false;
};
