/*
 * Hands out list nodes from blocks chained through previous: Grow pushes every node of a new block
 * onto the free list, Take pops and zeroes one, Give pushes one back, and memory is freed only by
 * the destructor, block by block.
 */
#include "Engine/core/ListNodePool.h"

#include <new>

struct ListNodePool::Block {
    Block* previous;
    ListNode nodes[kNodesPerBlock];
};

ListNodePool::~ListNodePool() {
    while (m_blocks) {
        Block* previous = m_blocks->previous;
        delete m_blocks;
        m_blocks = previous;
    }
}

ListNodePool& ListNodePool::Shared() {
    // Made at first use and destroyed at process exit.
    static ListNodePool pool;
    return pool;
}

bool ListNodePool::Grow() {
    Block* block = new (std::nothrow) Block{};
    if (!block) return false;
    block->previous = m_blocks;
    m_blocks = block;
    for (ListNode& node : block->nodes) {
        node.next = m_freeHead;
        m_freeHead = &node;
    }
    m_freeCount += kNodesPerBlock;
    m_totalCount += kNodesPerBlock;
    return true;
}

ListNode* ListNodePool::Take() {
    if (!m_freeHead && !Grow()) return nullptr;
    ListNode* node = m_freeHead;
    m_freeHead = node->next;
    *node = ListNode{};
    --m_freeCount;
    return node;
}

void ListNodePool::Give(ListNode* node) {
    node->item = nullptr;
    node->prev = nullptr;
    node->next = m_freeHead;
    m_freeHead = node;
    ++m_freeCount;
}
