// ConstantStringManager: owns the table of common strings that constant strings point into
// without an allocation. Created and destroyed through the runtime's initialise/clean-up
// registry; filled at start-up and only read afterwards.
#pragma once

#include <cstddef>

#include "Runtime/Containers/dynamic_array.h"

class ConstantStringManager
{
public:
    ConstantStringManager();
    ~ConstantStringManager();
    ConstantStringManager(const ConstantStringManager&) = delete;
    ConstantStringManager& operator=(const ConstantStringManager&) = delete;

    // The table entry equal to the text, or null.
    const char* GetConstantString(const char* text) const;
    const char* GetEmptyString() const { return m_Strings[0]; }
    void AddConstantString(const char* text);
    void AddConstantStrings(const char* const* texts, size_t count);
    void ProfileCommonString(const char*) {}
    void DumpCommonStrings() {}

    static void StaticInitialize();
    static void StaticCleanup();

private:
    dynamic_array<const char*> m_Strings;
};

// The manager, or null outside the runtime's lifetime.
ConstantStringManager* GetConstantStringManagerPtr();
