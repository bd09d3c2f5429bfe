// The managers that live in the slots of the manager context: GameManager and its two kinds,
// the managers of a level (replaced with each scene) and the global ones (loaded from
// "mainData"). A manager leaves every slot that holds it when it is destroyed.
#pragma once

#include "Runtime/BaseClasses/Object.h"

class GameManager : public Object
{
    REGISTER_DERIVED_CLASS(GameManager, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    GameManager(MemLabelId label, ObjectCreationMode mode);
    ~GameManager() override;

    // The networking managers hook into quitting and the frame here.
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}
};

class LevelGameManager : public GameManager
{
    REGISTER_DERIVED_CLASS(LevelGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode);
    ~LevelGameManager() override;

    // A manager's name is always its class name.
    const char* GetName() const override;
};

class GlobalGameManager : public GameManager
{
    REGISTER_DERIVED_CLASS(GlobalGameManager, GameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode);
    ~GlobalGameManager() override;

    const char* GetName() const override;
};

// A new manager of the class, reset, awoken and named; not stored in the context (the caller
// does that). Null for a class that produces nothing (unregistered or abstract).
GameManager* CreateGameManager(int classID);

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
