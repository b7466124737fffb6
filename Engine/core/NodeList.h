#pragma once
#include "Engine/core/ListNodePool.h"

#include <cstdint>

// Doubly linked list of item pointers with an iteration cursor. Its nodes come from the shared
// ListNodePool and go back there on removal. A list that owns its items deletes an item when its node is
// removed or the list is cleared: through the virtual destructor for objects, as plain memory for records.
//
// Iteration: MoveFirst (or Rewind), then while GetCursorItem (or GetCurrent) is not null use it and
// MoveNext; to drop the current item inside the loop call RemoveCursor, which already advances.
template <class T>
class CZPH_NodeList {
public:
    // Reaching the pool here makes it older than any list, so it is destroyed after every list at exit.
    explicit CZPH_NodeList(bool ownsItems = true) : m_pool(ListNodePool::Shared()), m_ownsItems(ownsItems) {}
    ~CZPH_NodeList() { Clear(); }
    CZPH_NodeList(const CZPH_NodeList&) = delete;
    CZPH_NodeList& operator=(const CZPH_NodeList&) = delete;

    void SetOwnsItems(bool owns) { m_ownsItems = owns; }
    int32_t GetCount() const { return m_count; }

    // Appends; the first node of an empty list also becomes the cursor. Null only when no node could be had.
    ListNode* PushBack(T* item) {
        ListNode* node = m_pool.Take();
        if (!node) return nullptr;
        node->item = item;
        node->prev = m_tail;
        if (m_tail) m_tail->next = node;
        else m_head = m_cursor = node;
        m_tail = node;
        ++m_count;
        return node;
    }

    // Puts the item before the head; the cursor does not move.
    ListNode* PushFront(T* item) {
        ListNode* node = m_pool.Take();
        if (!node) return nullptr;
        node->item = item;
        node->next = m_head;
        if (m_head) m_head->prev = node;
        else m_tail = node;
        m_head = node;
        ++m_count;
        return node;
    }

    // Unlinks the node and deletes an owned item. The cursor is not touched, so removing the cursor's node
    // this way leaves the cursor dangling: use RemoveCursor for that.
    void RemoveNode(ListNode* node) {
        if (!node) return;
        if (node->prev) node->prev->next = node->next;
        else m_head = node->next;
        if (node->next) node->next->prev = node->prev;
        else m_tail = node->prev;
        if (m_ownsItems && node->item) delete static_cast<T*>(node->item);
        m_pool.Give(node);
        --m_count;
    }

    void RemoveItem(const T* item) { RemoveNode(FindNode(item)); }

    void RemoveCursor() {
        if (!m_cursor) return;
        ListNode* next = m_cursor->next;
        RemoveNode(m_cursor);
        m_cursor = next;
    }

    void MoveFirst() { m_cursor = m_head; }
    void MoveNext() { if (m_cursor) m_cursor = m_cursor->next; }
    void MovePrev() { if (m_cursor) m_cursor = m_cursor->prev; }
    T* GetCursorItem() const { return m_cursor ? static_cast<T*>(m_cursor->item) : nullptr; }
    // The engine's spelling of MoveFirst and GetCursorItem, used by the scene, model and character lists.
    void Rewind() { MoveFirst(); }
    T* GetCurrent() const { return GetCursorItem(); }

    // The item n steps after the head (the head itself for n of 0 or less); leaves the cursor there, or
    // null with the cursor null when n is at or past the count.
    T* GetAt(int32_t n) {
        m_cursor = m_head;
        for (int32_t i = 0; i < n && m_cursor; ++i) m_cursor = m_cursor->next;
        return GetCursorItem();
    }

    // The first node from the head that holds this very pointer.
    ListNode* FindNode(const T* item) const {
        for (ListNode* node = m_head; node; node = node->next)
            if (node->item == item) return node;
        return nullptr;
    }

    void Clear() {
        ListNode* node = m_head;
        while (node) {
            ListNode* next = node->next;
            if (m_ownsItems && node->item) delete static_cast<T*>(node->item);
            m_pool.Give(node);
            node = next;
        }
        m_head = m_tail = m_cursor = nullptr;
        m_count = 0;
    }

private:
    ListNodePool& m_pool;
    ListNode* m_head = nullptr;
    ListNode* m_tail = nullptr;
    ListNode* m_cursor = nullptr;
    int32_t m_count = 0;
    bool m_ownsItems;
};
