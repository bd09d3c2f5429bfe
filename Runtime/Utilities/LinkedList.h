// Intrusive circular lists: a ListNode lives inside the object it links, so linking and
// unlinking never allocate. A node is in a list exactly when its links are set.
#pragma once

#include <cstddef>

template<class T>
class ListNode
{
public:
    explicit ListNode(T* data = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Data(data) {}
    ~ListNode() { RemoveFromList(); }

    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }

    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    // Links this node before next; the node must not be in a list.
    void InsertBefore(ListNode& next)
    {
        m_Next = &next;
        m_Prev = next.m_Prev;
        m_Prev->m_Next = this;
        next.m_Prev = this;
    }

    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

private:
    template<class U> friend class List;

    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Data;
};

template<class T>
class List
{
public:
    typedef ListNode<T> Node;

    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List() { clear(); }

    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    Node* front() const { return empty() ? nullptr : m_Root.m_Next; }
    Node* begin() const { return m_Root.m_Next; }
    const Node* end() const { return &m_Root; }

    size_t size() const
    {
        size_t count = 0;
        for (const Node* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

    // Moves the node to the end of this list, out of whatever list held it.
    void push_back(Node& node)
    {
        if (&node == &m_Root)
            return;
        node.RemoveFromList();
        node.InsertBefore(m_Root);
    }

    void push_front(Node& node)
    {
        if (&node == &m_Root)
            return;
        node.RemoveFromList();
        node.InsertBefore(*m_Root.m_Next);
    }

    // Moves this list's first node to the end of destination (another list): push_back of the
    // front node without the stores that unlinking and relinking it one after the other repeat.
    void move_front_to_back(List& destination)
    {
        Node* node = m_Root.m_Next;
        if (node == &m_Root || &destination == this)
            return;
        Node* next = node->m_Next;
        m_Root.m_Next = next;
        next->m_Prev = &m_Root;
        Node* last = destination.m_Root.m_Prev;
        node->m_Prev = last;
        node->m_Next = &destination.m_Root;
        last->m_Next = node;
        destination.m_Root.m_Prev = node;
    }

    // Splices every node of other, in order, onto the end of this list; other ends empty.
    void append(List& other)
    {
        if (&other == this || other.empty())
            return;
        Node* first = other.m_Root.m_Next;
        Node* last = other.m_Root.m_Prev;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
    }

    void swap(List& other)
    {
        if (&other == this)
            return;
        List temporary;
        temporary.append(*this);
        append(other);
        other.append(temporary);
    }

    // Unlinks every node (their links become null).
    void clear()
    {
        Node* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            Node* next = node->m_Next;
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        m_Root.m_Prev = m_Root.m_Next = &m_Root;
    }

private:
    Node m_Root;
};
