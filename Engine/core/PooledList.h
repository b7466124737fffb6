#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

// Doubly linked list of records of type T (zeroed when their block is allocated) with an iteration cursor and a saved cursor. Records come from
// blocks of 500 that the list allocates on demand and frees only in FreeBlocks (or its destructor); a
// removed record goes to the head of the list's own free list and is the next one taken, with its old
// contents (records are not cleared when taken).
//
// Walk: Rewind, then while Current is not null use it and Next. Removing the current record moves the
// cursor to its successor, so a walk that removes continues from the cursor without calling Next. A
// nested walk keeps the outer position with SaveCursor / RestoreCursor; removals keep the saved cursor valid.
template <class T>
class CPooledList {
    static_assert(std::is_class_v<T>, "records are structures");

public:
    static constexpr int32_t kRecordsPerBlock = 500;

    CPooledList() = default;
    ~CPooledList() {
        Clear();
        FreeBlocks();
    }
    CPooledList(const CPooledList&) = delete;
    CPooledList& operator=(const CPooledList&) = delete;

    // Each returns the new record, or null when a block was needed and could not be allocated.
    T* PushFront() {
        Record* r = Take();
        if (!r) return nullptr;
        r->prev = nullptr;
        r->next = m_first;
        if (m_first) m_first->prev = r;
        else m_last = r;
        m_first = r;
        ++m_count;
        return r;
    }

    T* PushBack() {
        Record* r = Take();
        if (!r) return nullptr;
        r->prev = m_last;
        r->next = nullptr;
        if (m_last) m_last->next = r;
        else m_first = r;
        m_last = r;
        ++m_count;
        return r;
    }

    T* InsertBeforeCursor() {
        if (!m_cursor) return PushBack();
        if (m_cursor == m_first) return PushFront();
        Record* r = Take();
        if (!r) return nullptr;
        r->prev = m_cursor->prev;
        r->next = m_cursor;
        m_cursor->prev->next = r;
        m_cursor->prev = r;
        ++m_count;
        return r;
    }

    // The record must be one of this list's (null does nothing).
    void Remove(T* record) {
        if (!record) return;
        Record* r = static_cast<Record*>(record);
        if (m_cursor == r) m_cursor = r->next;
        if (m_savedCursor == r) m_savedCursor = r->next;
        if (r->prev) r->prev->next = r->next;
        else m_first = r->next;
        if (r->next) r->next->prev = r->prev;
        else m_last = r->prev;
        r->next = m_free;
        m_free = r;
        --m_count;
    }

    void RemoveCurrent() { Remove(m_cursor); }

    // Removes the record only when it is in this list.
    void RemoveItem(T* record) { Remove(Find(record)); }

    void Clear() {
        while (m_first) {
            Record* r = m_first;
            m_first = r->next;
            r->next = m_free;
            m_free = r;
        }
        m_count = 0;
        m_cursor = m_last = m_savedCursor = nullptr;
    }

    // Gives every block back to the heap; the list must be cleared first.
    void FreeBlocks() {
        while (m_blocks) {
            Block* next = m_blocks->next;
            delete m_blocks;
            m_blocks = next;
        }
        m_free = nullptr;
    }

    void Rewind() { m_cursor = m_first; }
    void RewindFromTail() { m_cursor = m_last; }
    void Next() { if (m_cursor) m_cursor = m_cursor->next; }
    T* Current() const { return m_cursor; }
    int32_t Count() const { return m_count; }
    void SaveCursor() { m_savedCursor = m_cursor; }
    void RestoreCursor() { m_cursor = m_savedCursor; }
    void SetCursorTo(T* record) { m_cursor = Find(record); }

private:
    struct Record : T {
        Record* prev;
        Record* next;
    };
    struct Block {
        Record records[kRecordsPerBlock];
        Block* next;
    };

    Record* Find(const T* record) const {
        for (Record* r = m_first; r; r = r->next)
            if (static_cast<const T*>(r) == record) return r;
        return nullptr;
    }

    Record* Take() {
        if (!m_free) {
            Block* block = new (std::nothrow) Block();
            if (!block) return nullptr;
            // The free list is empty here: it becomes the block's records in address order.
            for (int32_t i = 0; i + 1 < kRecordsPerBlock; ++i) block->records[i].next = &block->records[i + 1];
            block->next = m_blocks;
            m_blocks = block;
            m_free = &block->records[0];
        }
        Record* r = m_free;
        m_free = r->next;
        return r;
    }

    Block* m_blocks = nullptr;
    Record* m_free = nullptr;
    Record* m_cursor = nullptr;
    Record* m_first = nullptr;
    Record* m_last = nullptr;
    Record* m_savedCursor = nullptr;
    int32_t m_count = 0;
};
