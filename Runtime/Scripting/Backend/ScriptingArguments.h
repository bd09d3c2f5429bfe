// ScriptingArguments: the fixed list of at most ten typed arguments of one call into script
// code. Value arguments point into the list itself, so a list is filled and used in place.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingArguments
{
public:
    enum { kMaxArguments = 10 };
    enum Type
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
        kEnum = 7
    };

    ScriptingArguments();
    ScriptingArguments(const ScriptingArguments&) = delete;
    ScriptingArguments& operator=(const ScriptingArguments&) = delete;

    // Each answers false, adding nothing and logging the call, when the list is full.
    bool AddBoolean(bool value);
    bool AddInt(int value);
    bool AddFloat(float value);
    bool AddString(const char* text);
    bool AddString(const std::string& text);
    bool AddObject(ScriptingObjectPtr object);
    bool AddStruct(void* data);
    bool AddArray(ScriptingArrayPtr array);
    bool AddEnum(int value);

    bool GetBooleanAt(int index) const { return m_IntArguments[index] == 1; }
    int GetIntAt(int index) const { return m_IntArguments[index]; }
    float GetFloatAt(int index) const;
    ScriptingStringPtr GetStringAt(int index) const { return static_cast<ScriptingStringPtr>(m_Arguments[index]); }
    ScriptingObjectPtr GetObjectAt(int index) const { return static_cast<ScriptingObjectPtr>(m_Arguments[index]); }
    int GetTypeAt(int index) const { return m_ArgumentTypes[index]; }
    int GetCount() const { return m_Count; }

    void** InMonoFormat() { return m_Arguments; }

    // Surplus arguments beyond the method's parameter count are dropped.
    void AdjustArgumentsToMatchMethod(ScriptingMethodPtr method);
    // The count matches and every object argument is of its parameter's class or a subclass.
    bool CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const;

private:
    bool HasRoom() const;
    bool AddValue(int type, int32_t value);
    bool AddReference(int type, void* reference);

    int32_t m_IntArguments[kMaxArguments];
    void* m_Arguments[kMaxArguments];
    int32_t m_ArgumentTypes[kMaxArguments];
    int32_t m_Count;
};
