// An intrusive doubly linked list node that unlinks itself from its owner's list when it goes.
#pragma once

// T derives from CListNode<T>. The owner keeps only a head pointer; each node remembers its address.
template <typename T>
class CListNode {
public:
    CListNode() = default;
    CListNode(const CListNode&) = delete;
    CListNode& operator=(const CListNode&) = delete;

    ~CListNode() {
        if (prev != nullptr)
            prev->next = next;
        else if (listHead != nullptr && *listHead == Self())
            *listHead = next;
        if (next != nullptr) next->prev = prev;
        next = nullptr;
        prev = nullptr;
        listHead = nullptr;
    }

    // Links this node at the end of the list whose head pointer is *head.
    void AppendTo(T** head) {
        listHead = head;
        if (*head == nullptr) {
            *head = Self();
            return;
        }
        T* last = *head;
        while (last->next != nullptr) last = last->next;
        last->next = Self();
        prev = last;
    }

    T* next = nullptr;
    T* prev = nullptr;
    T** listHead = nullptr;

private:
    T* Self() { return static_cast<T*>(this); }
};
