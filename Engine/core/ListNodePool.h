#pragma once
#include <cstdint>

// A node of the pointer lists: the item and the two neighbours.
struct ListNode {
    void* item;
    ListNode* prev;
    ListNode* next;
};

// The program-wide store of list nodes. Nodes come in blocks of 5000 and are never freed one by one: a
// list gives its nodes back here, and the blocks are freed only when the pool itself goes at process end,
// after every list. Main thread only.
class ListNodePool {
public:
    static constexpr int32_t kNodesPerBlock = 5000;

    ListNodePool() = default;
    ~ListNodePool();
    ListNodePool(const ListNodePool&) = delete;
    ListNodePool& operator=(const ListNodePool&) = delete;

    // The one pool that every CZPH_NodeList draws from.
    static ListNodePool& Shared();

    // Adds one block of zeroed nodes to the free list; false when the memory could not be had.
    bool Grow();
    // A zeroed node, growing first when none is free; null only when growing failed.
    ListNode* Take();
    // Puts a node back at the head of the free list.
    void Give(ListNode* node);

    int32_t FreeCount() const { return m_freeCount; }
    int32_t TotalCount() const { return m_totalCount; }

private:
    struct Block;
    Block* m_blocks = nullptr;
    ListNode* m_freeHead = nullptr;
    int32_t m_freeCount = 0;
    int32_t m_totalCount = 0;
};
