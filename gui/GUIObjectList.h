#pragma once
#include <cstddef>

class CGUIObject;

struct CGUIObjectNode {
    CGUIObject* object = nullptr;
    CGUIObjectNode* prev = nullptr;
    CGUIObjectNode* next = nullptr;
};

// A doubly linked list of objects. An owning list destroys its objects with itself; a closed list (its
// object is being destroyed) destroys an appended object at once instead of keeping it.
class CGUIObjectList {
public:
    CGUIObjectList() = default;
    ~CGUIObjectList();
    CGUIObjectList(const CGUIObjectList&) = delete;
    CGUIObjectList& operator=(const CGUIObjectList&) = delete;

    void Append(CGUIObject* object);
    // Unlinks the node and links it again at the tail.
    void MoveToTail(CGUIObjectNode* node);
    // Unlinks the node and links it again at the head.
    void MoveToHead(CGUIObjectNode* node);
    // Frees every node, destroying the objects when the list owns them.
    void Clear();

    CGUIObjectNode* Head() const { return m_head; }
    CGUIObjectNode* Tail() const { return m_tail; }
    size_t Count() const { return m_count; }

    void SetOwnsItems(bool owns) { m_ownsItems = owns; }
    bool OwnsItems() const { return m_ownsItems; }
    void Close() { m_closed = true; }
    bool IsClosed() const { return m_closed; }

    template <class F>
    void ForEach(F&& f) const {
        for (CGUIObjectNode* n = m_head; n; n = n->next) f(n->object);
    }

private:
    CGUIObjectNode* m_head = nullptr;
    CGUIObjectNode* m_tail = nullptr;
    size_t m_count = 0;
    bool m_ownsItems = true;
    bool m_closed = false;
};
