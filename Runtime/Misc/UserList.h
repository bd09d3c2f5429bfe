// User lists: two-way links between an asset and the objects that use it, so that the asset can
// send a message to every user and either side can drop a link in constant time. A UserListNode
// sits in at most one list; a UserList links to nodes and to other lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class Object;
class MessageIdentifier;
class UserList;

class UserListBase
{
public:
    // One link: the other participant and the index of the matching entry in it when it is a list,
    // -1 when it is a node. A link dropped while its list sends a message has no other side.
    struct Entry
    {
        UserListBase* other;
        int32_t indexInOther;
    };

    // The object that messages for this participant are sent to.
    Object* GetTarget() const { return m_Target; }

protected:
    explicit UserListBase(Object* target) : m_Target(target) {}
    ~UserListBase() = default;

    Object* m_Target;
};

class UserListNode : public UserListBase
{
public:
    explicit UserListNode(Object* target) : UserListBase(target) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Leaves its list, if any.
    void Clear();
    bool IsConnected() const { return m_List != nullptr; }
    UserList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }

private:
    friend class UserList;
    UserList* m_List = nullptr;
    int32_t m_Index = -1;
};

class UserList : public UserListBase
{
public:
    explicit UserList(Object* target) : UserListBase(target) {}
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Links both lists to each other.
    void AddUser(UserList& other);
    // Moves the node here from the list it was in.
    void AddUser(UserListNode& node);
    // Drops entry index without telling its other side; answers the new size.
    int RemoveIndex(int index);
    // Where the other side keeps this entry's link: the node's (list, index), or the other list's entry.
    Entry GetEntryInOther(int index) const;
    // Unlinks every entry from its other side and frees the entries.
    void Clear();
    void Reserve(size_t count);
    // Sends the message with empty data to every linked participant's target, last link first.
    // Links that receivers drop are not visited, links they add are not visited, and no link is
    // visited twice.
    void SendMessage(const MessageIdentifier& message);

    size_t size() const { return m_Entries.size(); }
    const Entry& GetEntry(int index) const { return m_Entries[(size_t)index]; }

private:
    friend class UserListNode;
    // Removes one entry; while a message is being sent it leaves a hole, so that no link moves
    // under the walk.
    void RemoveEntry(int index);
    void SwapRemove(int index);
    void CompactHoles();

    dynamic_array<Entry> m_Entries;
    int m_SendDepth = 0;
    bool m_HasHoles = false;
};
