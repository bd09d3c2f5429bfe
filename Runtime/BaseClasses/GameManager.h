// The managers that live in the slots of the manager context: GameManager and its two kinds,
// the managers of a level (reset with each scene) and the global ones (loaded from "mainData").
#pragma once

#include "Runtime/BaseClasses/Object.h"

class GameManager : public Object
{
    REGISTER_DERIVED_CLASS(GameManager, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    GameManager(MemLabelId label, ObjectCreationMode mode);
};

class LevelGameManager : public GameManager
{
    REGISTER_DERIVED_CLASS(LevelGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode);
};

class GlobalGameManager : public GameManager
{
    REGISTER_DERIVED_CLASS(GlobalGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void GameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template<class TransferFunction>
void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template<class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
