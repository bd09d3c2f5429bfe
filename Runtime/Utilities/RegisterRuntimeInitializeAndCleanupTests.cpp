// Tests of the initialise/clean-up registry: order, reverse clean-up and the capacity guard.
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Each callback appends its sign and letter, so one string shows both which callbacks ran and in
// what order.
std::string gCalls;

void InitA() { gCalls += "+A"; }
void CleanA() { gCalls += "-A"; }
void InitB() { gCalls += "+B"; }
void CleanB() { gCalls += "-B"; }
void InitC() { gCalls += "+C"; }
void CleanC() { gCalls += "-C"; }
void Nothing() {}

int gErrors = 0;
bool CountErrors(LogType type, const char*, va_list)
{
    gErrors += type == LogType_Error ? 1 : 0;
    return false;
}
}

TEST(RegisterRuntimeInitializeAndCleanup, InitialisersRunByOrderAndCleanupsInReverse)
{
    OrderedCallbackRegistry registry;
    // Added out of order on purpose. Sorted, the entries are InitC at -1, then the A pair and
    // CleanC, both at 0 and in the order added, then the B pair at 5.
    registry.Add(InitB, CleanB, 5);
    registry.Add(InitA, CleanA, 0);
    registry.Add(nullptr, CleanC, 0);
    registry.Add(InitC, nullptr, -1);
    gCalls.clear();
    registry.ExecuteInitializations();
    EXPECT_EQ(gCalls, "+C+A+B");
    gCalls.clear();
    registry.ExecuteCleanup();
    // The same list backwards: B, then CleanC before CleanA because it was added later. The entry
    // at -1 has no clean-up and adds nothing.
    EXPECT_EQ(gCalls, "-B-C-A");
}

TEST(RegisterRuntimeInitializeAndCleanup, FullRegistryRefusesFurtherRegistrations)
{
    OrderedCallbackRegistry registry;
    for (int i = 0; i < OrderedCallbackRegistry::kMaxCallbacks; ++i)
        EXPECT_TRUE(registry.Add(Nothing, Nothing, 0));
    gErrors = 0;
    SetLogEntryHandler(CountErrors);
    EXPECT_FALSE(registry.Add(InitA, CleanA, 0));
    SetLogEntryHandler(nullptr);
    EXPECT_EQ(gErrors, 1);
    EXPECT_EQ(registry.GetCount(), OrderedCallbackRegistry::kMaxCallbacks);
    gCalls.clear();
    registry.ExecuteInitializations();
    // InitA was refused and the accepted callbacks record nothing, so any text here would mean the
    // refused pair had been stored.
    EXPECT_EQ(gCalls, "");
}
