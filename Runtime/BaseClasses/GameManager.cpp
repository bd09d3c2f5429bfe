// Registration of the three abstract manager classes.
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

GameManager::GameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
LevelGameManager::LevelGameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
GlobalGameManager::GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

IMPLEMENT_ABSTRACT_CLASS(GameManager)
IMPLEMENT_ABSTRACT_CLASS(LevelGameManager)
IMPLEMENT_ABSTRACT_CLASS(GlobalGameManager)
IMPLEMENT_OBJECT_SERIALIZE(GameManager)
IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)
IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)

IMPLEMENT_REGISTER_CLASS(GameManager, nullptr, nullptr, nullptr)
IMPLEMENT_REGISTER_CLASS(LevelGameManager, nullptr, nullptr, nullptr)
IMPLEMENT_REGISTER_CLASS(GlobalGameManager, nullptr, nullptr, nullptr)
