// Test support for the behaviour lists: a behaviour that joins the update managers with a chosen
// queue index and records every call into a shared log, and a fixture that owns the managers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/BehaviourManager.h"

class RecordingBehaviour : public Behaviour
{
public:
    RecordingBehaviour(std::string behaviourName, int queue, std::vector<std::string>* callLog)
        : Behaviour(kMemBaseObject, kCreateOnMainThread)
        , name(std::move(behaviourName))
        , queueIndex(queue)
        , log(callLog)
        , m_UpdateNode(this)
        , m_FixedUpdateNode(this)
        , m_LateUpdateNode(this)
    {
    }

    void AddToManager() override
    {
        ++addCount;
        GetBehaviourManager().AddBehaviour(m_UpdateNode, queueIndex);
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, queueIndex);
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, queueIndex);
    }
    void RemoveFromManager() override
    {
        ++removeCount;
        GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
        GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
        GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
    }

    void Update() override { Record(""); }
    void FixedUpdate() override { Record("fixed "); }
    void LateUpdate() override { Record("late "); }

    BehaviourListNode& UpdateNode() { return m_UpdateNode; }
    void Add() { GetBehaviourManager().AddBehaviour(m_UpdateNode, queueIndex); }
    void Remove() { GetBehaviourManager().RemoveBehaviour(m_UpdateNode); }

    std::string name;
    int queueIndex;
    std::vector<std::string>* log;
    // Runs inside the behaviour's own Update, after it is logged.
    std::function<void()> onUpdate;
    int addCount = 0;
    int removeCount = 0;

private:
    void Record(const char* phase)
    {
        if (log != nullptr)
            log->push_back(phase + name);
        // A copy runs, so the hook may clear itself.
        if (*phase == '\0' && onUpdate)
        {
            const std::function<void()> hook = onUpdate;
            hook();
        }
    }

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
};

class BehaviourListFixture : public testing::Test
{
protected:
    void SetUp() override { Behaviour::InitializeClass(); }
    void TearDown() override
    {
        for (RecordingBehaviour* behaviour : m_Behaviours)
            KORVA_DELETE(behaviour, kMemBaseObject);
        Behaviour::CleanupClass();
    }

    RecordingBehaviour& Make(const std::string& name, int queueIndex = 0)
    {
        RecordingBehaviour* behaviour = KORVA_NEW(RecordingBehaviour, kMemBaseObject)(name, queueIndex, &m_Log);
        m_Behaviours.push_back(behaviour);
        return *behaviour;
    }

    // The calls of one Update pass.
    std::vector<std::string> Pass()
    {
        m_Log.clear();
        GetBehaviourManager().Update();
        return m_Log;
    }

    std::vector<std::string> m_Log;
    std::vector<RecordingBehaviour*> m_Behaviours;
};
