// Motion's user list, registration and factory.
#include "Runtime/Animation/Motion.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

// Constructed while the motion is the current allocation root: the list's storage is charged
// to it.
Motion::Motion(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_UserList(this)
{
}

Motion::~Motion()
{
    m_UserList.Clear();
}

void Motion::AddUser(UserList& user)
{
    user.AddUser(m_UserList);
}

void Motion::AddObjectUser(UserList& user)
{
    m_UserList.AddUser(user);
}

void Motion::NotifyObjectUsers(const MessageIdentifier& message)
{
    m_UserList.SendMessage(message);
}

IMPLEMENT_ABSTRACT_CLASS(Motion)
IMPLEMENT_OBJECT_SERIALIZE(Motion)

IMPLEMENT_REGISTER_CLASS(Motion, nullptr, nullptr, nullptr)
