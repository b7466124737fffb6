#pragma once
#include "Engine/core/ListNodePool.h"
#include "Engine/core/TextUtils.h"

#include <cstdint>
#include <vector>

// A head-only list of item pointers on the shared list nodes: the bucket of a CZPH_NodeHash. New items go
// in front. A bucket that owns its items deletes an item when its node is removed or the bucket is cleared.
template <class T>
class CZPH_NodeBucket {
public:
    explicit CZPH_NodeBucket(bool ownsItems = true) : m_pool(&ListNodePool::Shared()), m_ownsItems(ownsItems) {}
    ~CZPH_NodeBucket() { Clear(); }
    CZPH_NodeBucket(const CZPH_NodeBucket&) = delete;
    CZPH_NodeBucket& operator=(const CZPH_NodeBucket&) = delete;
    CZPH_NodeBucket(CZPH_NodeBucket&& other) noexcept
        : m_pool(other.m_pool), m_head(other.m_head), m_ownsItems(other.m_ownsItems) {
        other.m_head = nullptr;
    }

    void SetOwnsItems(bool owns) { m_ownsItems = owns; }
    ListNode* Head() const { return m_head; }

    // Null only when no node could be had.
    ListNode* PushFront(T* item) {
        ListNode* node = m_pool->Take();
        if (!node) return nullptr;
        node->item = item;
        node->next = m_head;
        if (m_head) m_head->prev = node;
        m_head = node;
        return node;
    }

    void RemoveNode(ListNode* node) {
        if (!node) return;
        if (node->prev) node->prev->next = node->next;
        else m_head = node->next;
        if (node->next) node->next->prev = node->prev;
        if (m_ownsItems && node->item) delete static_cast<T*>(node->item);
        m_pool->Give(node);
    }

    // Removes the first node from the head holding this very pointer; false when there is none.
    bool RemoveItem(const T* item) {
        for (ListNode* node = m_head; node; node = node->next) {
            if (node->item == item) {
                RemoveNode(node);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        ListNode* node = m_head;
        while (node) {
            ListNode* next = node->next;
            if (m_ownsItems && node->item) delete static_cast<T*>(node->item);
            m_pool->Give(node);
            node = next;
        }
        m_head = nullptr;
    }

private:
    ListNodePool* m_pool;
    ListNode* m_head = nullptr;
    bool m_ownsItems;
};

// Item pointers in buckets chosen by key AND (bucket count - 1). Keys::Key(item) gives an item's key: the
// name hash (HashName) of its name for name-keyed tables, where Keys::Name(item) gives the name, or its id
// for id-keyed tables. The bucket count is a power of two; a table without buckets holds nothing.
template <class T, class Keys>
class CZPH_NodeHash {
public:
    CZPH_NodeHash() = default;
    CZPH_NodeHash(const CZPH_NodeHash&) = delete;
    CZPH_NodeHash& operator=(const CZPH_NodeHash&) = delete;

    // Drops the present buckets (deleting owned items) and makes bucketCount empty ones, owning their items.
    void Init(uint32_t bucketCount) {
        m_buckets.clear();
        m_buckets.reserve(bucketCount);
        for (uint32_t i = 0; i < bucketCount; ++i)
            m_buckets.emplace_back(true);
        m_entryCount = 0;
    }

    void SetOwnsItems(bool owns) {
        for (auto& bucket : m_buckets)
            bucket.SetOwnsItems(owns);
    }

    void Insert(T* item) {
        if (m_buckets.empty()) return;
        if (BucketOf(Keys::Key(*item)).PushFront(item))
            ++m_entryCount;
    }

    // Returns the entry count afterwards; an item that is not in the table changes nothing.
    int32_t Remove(const T* item) {
        if (!m_buckets.empty() && BucketOf(Keys::Key(*item)).RemoveItem(item))
            --m_entryCount;
        return m_entryCount;
    }

    // The first item of the key's bucket with that key and that name, compared without case.
    T* Find(const char* name, uint32_t key) const {
        if (m_buckets.empty()) return nullptr;
        for (ListNode* node = BucketOf(key).Head(); node && node->item; node = node->next) {
            const T* item = static_cast<const T*>(node->item);
            if (Keys::Key(*item) == key && CompareNoCase(Keys::Name(*item), name) == 0)
                return static_cast<T*>(node->item);
        }
        return nullptr;
    }

    // The first item of the id's bucket whose key is the id.
    T* FindById(uint32_t id) const {
        if (m_buckets.empty()) return nullptr;
        for (ListNode* node = BucketOf(id).Head(); node && node->item; node = node->next)
            if (Keys::Key(*static_cast<const T*>(node->item)) == id)
                return static_cast<T*>(node->item);
        return nullptr;
    }

    void ClearAll() {
        for (auto& bucket : m_buckets)
            bucket.Clear();
        m_entryCount = 0;
    }

    int32_t EntryCount() const { return m_entryCount; }
    uint32_t BucketCount() const { return static_cast<uint32_t>(m_buckets.size()); }

private:
    CZPH_NodeBucket<T>& BucketOf(uint32_t key) { return m_buckets[key & (m_buckets.size() - 1)]; }
    const CZPH_NodeBucket<T>& BucketOf(uint32_t key) const { return m_buckets[key & (m_buckets.size() - 1)]; }

    std::vector<CZPH_NodeBucket<T>> m_buckets;
    int32_t m_entryCount = 0;
};
