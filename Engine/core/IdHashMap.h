#pragma once
#include <cstdint>
#include <new>

// Chained hash map from a 32-bit id to a value stored in its node; the bucket of an id is id modulo the
// bucket count. Nodes come from blocks of 500 kept until Destroy (or the destructor). Ids are not kept
// unique: Insert adds a node even when the id is present, and Find and Remove take the newest such node,
// so callers look before they insert.
//
// Iteration: First, then Next until it returns null. Removing the node that Next would return next is safe.
template <class V>
class CIdHashMap {
public:
    static constexpr int32_t kNodesPerBlock = 500;
    static constexpr uint32_t kDefaultBuckets = 1024;

    CIdHashMap() = default;
    ~CIdHashMap() { Destroy(); }
    CIdHashMap(const CIdHashMap&) = delete;
    CIdHashMap& operator=(const CIdHashMap&) = delete;

    // Makes the bucket array once; does nothing when it exists. A count of 0 or a failed allocation leaves
    // the map without buckets (and Insert would make the default ones).
    void Init(uint32_t buckets) {
        if (m_buckets || buckets == 0) return;
        m_buckets = new (std::nothrow) Node*[buckets]();
        if (m_buckets) m_bucketCount = buckets;
    }

    // A new node for the id at the head of its bucket; returns its value (zeroed when its block was
    // allocated, else as the last user left it), or null when memory ran out.
    V* Insert(uint32_t id) {
        Init(kDefaultBuckets);
        if (!m_buckets) return nullptr;
        if (!m_free && !Grow()) return nullptr;
        Node* node = m_free;
        m_free = node->next;
        node->id = id;
        Node*& head = m_buckets[id % m_bucketCount];
        node->next = head;
        head = node;
        ++m_count;
        return &node->value;
    }

    V* Find(uint32_t id) const {
        if (!m_buckets) return nullptr;
        for (Node* node = m_buckets[id % m_bucketCount]; node; node = node->next)
            if (node->id == id) return &node->value;
        return nullptr;
    }

    void Remove(uint32_t id) {
        if (!m_buckets) return;
        for (Node** link = &m_buckets[id % m_bucketCount]; *link; link = &(*link)->next) {
            Node* node = *link;
            if (node->id != id) continue;
            if (node == m_iterNode) Next(nullptr);
            *link = node->next;
            node->next = m_free;
            m_free = node;
            --m_count;
            return;
        }
    }

    void First() {
        m_iterBucket = 0;
        m_iterNode = nullptr;
        if (!m_buckets) return;
        SeekBucketFrom(0);
    }

    // The value of the iteration's node (its id in outId when given), then steps on. Null at the end, with
    // 0 in outId.
    V* Next(uint32_t* outId) {
        if (!m_buckets) return nullptr;
        Node* node = m_iterNode;
        if (!node) {
            if (outId) *outId = 0;
            return nullptr;
        }
        if (outId) *outId = node->id;
        if (node->next) m_iterNode = node->next;
        else SeekBucketFrom(m_iterBucket + 1);
        return &node->value;
    }

    int32_t Count() const { return m_count; }

    // Every node goes back to the free list; blocks and buckets are kept.
    void Clear() {
        if (!m_buckets) return;
        for (uint32_t b = 0; b < m_bucketCount; ++b) {
            while (Node* node = m_buckets[b]) {
                m_buckets[b] = node->next;
                node->next = m_free;
                m_free = node;
            }
        }
        m_count = 0;
        m_iterBucket = 0;
        m_iterNode = nullptr;
    }

    void Destroy() {
        Clear();
        while (m_blocks) {
            Block* next = m_blocks->next;
            delete m_blocks;
            m_blocks = next;
        }
        m_free = nullptr;
        delete[] m_buckets;
        m_buckets = nullptr;
        m_bucketCount = 0;
    }

private:
    struct Node {
        uint32_t id;
        V value;
        Node* next;
    };
    struct Block {
        Node nodes[kNodesPerBlock];
        Block* next;
    };

    bool Grow() {
        Block* block = new (std::nothrow) Block();
        if (!block) return false;
        for (int32_t i = 0; i + 1 < kNodesPerBlock; ++i) block->nodes[i].next = &block->nodes[i + 1];
        block->next = m_blocks;
        m_blocks = block;
        m_free = &block->nodes[0];
        return true;
    }

    // The iteration moves to the head of the first non-empty bucket from b on, or ends.
    void SeekBucketFrom(uint32_t b) {
        for (; b < m_bucketCount; ++b) {
            if (m_buckets[b]) {
                m_iterBucket = b;
                m_iterNode = m_buckets[b];
                return;
            }
        }
        m_iterBucket = m_bucketCount;
        m_iterNode = nullptr;
    }

    Block* m_blocks = nullptr;
    Node* m_free = nullptr;
    Node** m_buckets = nullptr;
    int32_t m_count = 0;
    uint32_t m_bucketCount = 0;
    uint32_t m_iterBucket = 0;
    Node* m_iterNode = nullptr;
};
