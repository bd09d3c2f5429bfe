// Motion: the abstract asset (class ID 207, derived from NamedObject) of everything a controller's
// state can play. The objects that depend on a motion link their user lists with its own, both
// ways, and are sent a message whenever it changes.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/UserList.h"

class MessageIdentifier;

class Motion : public NamedObject
{
    REGISTER_DERIVED_CLASS(Motion, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Motion(MemLabelId label, ObjectCreationMode mode);
    ~Motion() override;

    // Both link the user's list with the motion's in both directions; AddUser asks the user's
    // list to do it, AddObjectUser the motion's.
    virtual void AddUser(UserList& user);
    void AddObjectUser(UserList& user);
    // Sends the message to every linked object.
    void NotifyObjectUsers(const MessageIdentifier& message);
    UserList& GetUserList() { return m_UserList; }

private:
    UserList m_UserList;
};

template<class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
