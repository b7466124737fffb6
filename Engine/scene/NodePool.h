#pragma once
#include <cstdint>
#include <cstdlib>
#include <new>

// Block allocator of fixed-size nodes: blocks of 5000 nodes, chained, with the free nodes on a list threaded
// through each node's first member (`link`). Nodes are recycled, never returned to the heap one by one;
// Reset makes every node free again without freeing the blocks.
template <class Node>
class CZPH_NodePool {
public:
    static constexpr uint32_t kNodesPerBlock = 5000;

    CZPH_NodePool() = default;
    CZPH_NodePool(const CZPH_NodePool&) = delete;
    CZPH_NodePool& operator=(const CZPH_NodePool&) = delete;
    ~CZPH_NodePool() { FreeAll(); }

    void Grow() {
        Block* block = static_cast<Block*>(std::malloc(sizeof(Block)));
        if (!block)
            std::abort();                                 // out of memory ends the program, as everywhere
        block->next = m_blocks;
        m_blocks = block;
        PushBlock(*block);
        m_total += kNodesPerBlock;
    }

    Node* Alloc() {
        if (!m_free)
            Grow();
        Node* node = m_free;
        m_free = node->link;
        node->link = nullptr;
        --m_freeCount;
        return node;
    }

    void Release(Node* node) {
        node->link = m_free;
        m_free = node;
        ++m_freeCount;
    }

    void Reset() {
        m_free = nullptr;
        m_freeCount = 0;
        m_total = 0;
        for (Block* b = m_blocks; b; b = b->next) {
            PushBlock(*b);
            m_total += kNodesPerBlock;
        }
    }

    void FreeAll() {
        while (m_blocks) {
            Block* next = m_blocks->next;
            std::free(m_blocks);
            m_blocks = next;
        }
        m_free = nullptr;
        m_freeCount = 0;
        m_total = 0;
    }

    uint32_t FreeCount() const { return m_freeCount; }
    uint32_t TotalCount() const { return m_total; }

private:
    struct Block {
        Block* next;
        Node nodes[kNodesPerBlock];
    };

    // Lowest address ends up first, so a fresh block hands out its nodes in order.
    void PushBlock(Block& block) {
        for (uint32_t i = kNodesPerBlock; i-- > 0;) {
            Node* node = ::new (&block.nodes[i]) Node();
            node->link = m_free;
            m_free = node;
        }
        m_freeCount += kNodesPerBlock;
    }

    Block* m_blocks = nullptr;
    Node* m_free = nullptr;
    uint32_t m_freeCount = 0;
    uint32_t m_total = 0;
};
