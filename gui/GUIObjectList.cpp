/*
 * Keeps GUI objects in a doubly linked list of heap nodes with a head, a tail and a count. Append
 * links a new node at the tail. The two Move calls relink an existing node without changing the
 * count. Clear, which the destructor also runs, frees each node, and each object too when the list
 * owns its items.
 */
#include "gui/GUIObjectList.h"

#include "gui/GUIObject.h"

CGUIObjectList::~CGUIObjectList() { Clear(); }

void CGUIObjectList::Append(CGUIObject* object) {
    // A closed list takes the object only to destroy it, so neither the links nor the count
    // change.
    if (m_closed) {
        delete object;
        return;
    }
    auto* node = new CGUIObjectNode{object, m_tail, nullptr};
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
}

void CGUIObjectList::MoveToTail(CGUIObjectNode* node) {
    // Returning early for the tail also guarantees below that node->next is non-null and m_tail
    // differs from node.
    if (node == m_tail) return;
    if (node->prev)
        node->prev->next = node->next;
    else
        m_head = node->next;
    node->next->prev = node->prev;
    node->prev = m_tail;
    node->next = nullptr;
    m_tail->next = node;
    m_tail = node;
}

void CGUIObjectList::MoveToHead(CGUIObjectNode* node) {
    // Returning early for the head guarantees below that node->prev is non-null.
    if (node == m_head) return;
    if (node->next)
        node->next->prev = node->prev;
    else
        m_tail = node->prev;
    node->prev->next = node->next;
    node->next = m_head;
    node->prev = nullptr;
    m_head->prev = node;
    m_head = node;
}

void CGUIObjectList::Clear() {
    CGUIObjectNode* n = m_head;
    // Head, tail and count are reset before the walk, so the list already reads as empty while its
    // objects are being deleted.
    m_head = m_tail = nullptr;
    m_count = 0;
    while (n) {
        CGUIObjectNode* next = n->next;
        if (m_ownsItems) delete n->object;
        delete n;
        n = next;
    }
}
