#pragma once
#include <cstdint>

// List of objects that carry their own links: T has public members m_prev and m_next (pointers to T or to
// a base of T) and, when the list owns its items, a virtual destructor if T is only a base of what was
// allocated. An owning list deletes an item when it is removed or the list is cleared; a list that does not
// own its items only unlinks them. No allocation of its own.
template <class T>
class CIntrusiveList {
public:
    explicit CIntrusiveList(bool ownsItems = true) : m_ownsItems(ownsItems) {}
    ~CIntrusiveList() { Clear(); }
    CIntrusiveList(const CIntrusiveList&) = delete;
    CIntrusiveList& operator=(const CIntrusiveList&) = delete;

    void SetOwnsItems(bool owns) { m_ownsItems = owns; }
    int32_t Count() const { return m_count; }
    T* Head() const { return m_head; }
    T* Tail() const { return m_tail; }

    // Appends; the first item of an empty list also becomes the cursor.
    void PushBack(T* item) {
        item->m_prev = m_tail;
        item->m_next = nullptr;
        if (m_tail) m_tail->m_next = item;
        else m_head = m_cursor = item;
        m_tail = item;
        ++m_count;
    }

    void PushFront(T* item) {
        item->m_prev = nullptr;
        item->m_next = m_head;
        if (m_head) m_head->m_prev = item;
        else m_tail = item;
        m_head = item;
        ++m_count;
    }

    // Links the item just before the cursor; at the front when the list is empty or the cursor is on the
    // head or null.
    void InsertBeforeCursor(T* item) {
        if (!m_cursor || m_cursor == m_head) {
            PushFront(item);
            return;
        }
        T* before = Prev(m_cursor);
        item->m_prev = before;
        item->m_next = m_cursor;
        before->m_next = item;
        m_cursor->m_prev = item;
        ++m_count;
    }

    // Unlinks the item (deleting it when owned); the cursor is not touched, use RemoveCurrent for that.
    void Remove(T* item) {
        T* prev = Prev(item);
        T* next = Next(item);
        if (prev) prev->m_next = next;
        else m_head = next;
        if (next) next->m_prev = prev;
        else m_tail = prev;
        item->m_prev = nullptr;
        item->m_next = nullptr;
        --m_count;
        if (m_ownsItems) delete item;
    }

    // Removes the cursor's item and moves the cursor to the one that followed it.
    void RemoveCurrent() {
        if (!m_cursor) return;
        T* next = Next(m_cursor);
        Remove(m_cursor);
        m_cursor = next;
    }

    void MoveFirst() { m_cursor = m_head; }
    void MoveNext() { if (m_cursor) m_cursor = Next(m_cursor); }
    T* GetCursor() const { return m_cursor; }

    void Clear() {
        if (m_ownsItems) {
            T* item = m_head;
            while (item) {
                T* next = Next(item);
                delete item;
                item = next;
            }
        }
        m_head = m_tail = m_cursor = nullptr;
        m_count = 0;
    }

    static T* Next(const T* item) { return static_cast<T*>(item->m_next); }
    static T* Prev(const T* item) { return static_cast<T*>(item->m_prev); }

private:
    T* m_head = nullptr;
    T* m_tail = nullptr;
    T* m_cursor = nullptr;
    int32_t m_count = 0;
    bool m_ownsItems;
};
