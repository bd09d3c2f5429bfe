// The three abstract manager classes: registration, the slot clearing of their destructors and
// the creation of a manager from code.
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace
{
// Every slot is compared, so a destroyed manager is never reachable through the context.
void RemoveFromManagerContext(const Object* manager)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (GetManagerPtrFromContext(slot) == manager)
            SetManagerPtrInContext(slot, nullptr);
    }
}
}

GameManager::GameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
// Destructors of derived classes run first, so for the two kinds below the slots are already
// cleared here; this pass serves classes that derive from GameManager directly.
GameManager::~GameManager() { RemoveFromManagerContext(this); }

LevelGameManager::LevelGameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
LevelGameManager::~LevelGameManager() { RemoveFromManagerContext(this); }
// The name comes from the class, so a name given through SetName does not change what this
// returns.
const char* LevelGameManager::GetName() const { return GetClassName(); }

GlobalGameManager::GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
GlobalGameManager::~GlobalGameManager() { RemoveFromManagerContext(this); }
const char* GlobalGameManager::GetName() const { return GetClassName(); }

GameManager* CreateGameManager(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateOnMainThread);
    if (object == nullptr)
        return nullptr;
    // Reset comes before the awake call, so awake code finds the default values in place and not
    // fields that were never set.
    object->Reset();
    object->AwakeFromLoad(kAwakeDefault);
    object->SetName(Object::ClassIDToString(classID));
    // The cast is unchecked: classID has to name a class derived from GameManager. The new manager
    // is in no slot yet, and its destructor clears just the slots that hold it by then.
    return static_cast<GameManager*>(object);
}

IMPLEMENT_ABSTRACT_CLASS(GameManager)
IMPLEMENT_ABSTRACT_CLASS(LevelGameManager)
IMPLEMENT_ABSTRACT_CLASS(GlobalGameManager)
IMPLEMENT_OBJECT_SERIALIZE(GameManager)
IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)
IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)

IMPLEMENT_REGISTER_CLASS(GameManager, nullptr, nullptr, nullptr)
IMPLEMENT_REGISTER_CLASS(LevelGameManager, nullptr, nullptr, nullptr)
IMPLEMENT_REGISTER_CLASS(GlobalGameManager, nullptr, nullptr, nullptr)
