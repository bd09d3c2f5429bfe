// User authorization requests: rights granted from the start, a pending request answered by
// the reply with or without granting, a second request refused while one is pending, and
// operations that stay done once answered.
#include "Runtime/Misc/UserAuthorizationManager.h"

#include <gtest/gtest.h>

#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The log handler is a plain function pointer and can't carry state, so the recorded lines live in
// a global that SetUp empties for each test.
std::vector<std::string> gAuthorizationLines;

bool RecordAuthorizationLine(LogType, const char* format, va_list args)
{
    // vsnprintf cuts longer messages to 1023 characters and always ends them with a zero.
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    gAuthorizationLines.push_back(line);
    return false;
}

class UserAuthorization : public testing::Test
{
protected:
    void SetUp() override
    {
        gAuthorizationLines.clear();
        SetLogEntryHandler(&RecordAuthorizationLine);
        m_Manager.Reset();
    }
    // Takes the handler out again, so that later tests in the same process don't log into this
    // list.
    void TearDown() override { SetLogEntryHandler(nullptr); }

    // A manager of the test's own, so the process-wide one stays untouched. Its destructor lets go
    // of a request that a test leaves pending.
    UserAuthorizationManager m_Manager;
};
}

TEST_F(UserAuthorization, GrantedRightsCompleteAtOnce)
{
    EXPECT_TRUE(m_Manager.HasUserAuthorization(3));
    // Asking for no rights succeeds, since (0 & 3) == 0. Mode 4 is outside the initial 3, so (4 &
    // 3) gives 0 and not 4.
    EXPECT_TRUE(m_Manager.HasUserAuthorization(0));
    EXPECT_FALSE(m_Manager.HasUserAuthorization(4));
    for (int mode : { 1, 2, 3 })
    {
        AsyncOperation* operation = m_Manager.RequestUserAuthorization(mode);
        EXPECT_TRUE(operation->IsDone()) << mode;
        EXPECT_EQ(0.0f, operation->GetProgress());
        EXPECT_EQ(1, operation->GetReferenceCount()) << "the caller's reference only";
        EXPECT_EQ(0, m_Manager.GetAuthorizationRequest());
        // The manager kept no reference to an operation that was done at once, so this one is the
        // last.
        operation->Release();
    }
}

TEST_F(UserAuthorization, PendingRequestWaitsForTheReply)
{
    const struct { const char* name; bool reply; bool granted; } cases[] = {
        { "allowed", true, true },
        { "refused", false, false },
    };
    for (const auto& row : cases)
    {
        // The first row grants 4. Without the reset, the second row's request would be done at
        // once and not pending.
        m_Manager.Reset();
        // One right is granted and one is not: (5 & 3) is 1, not 5, so the request waits. The
        // whole 5 is kept as the request, not just the missing 4.
        AsyncOperation* operation = m_Manager.RequestUserAuthorization(4 | 1);
        EXPECT_FALSE(operation->IsDone()) << row.name;
        EXPECT_EQ(5, m_Manager.GetAuthorizationRequest()) << row.name;
        EXPECT_EQ(2, operation->GetReferenceCount()) << row.name << ": the manager holds one too";
        m_Manager.ReplyToUserAuthorizationRequest(row.reply, true);
        EXPECT_TRUE(operation->IsDone()) << row.name;
        // The reply gave up the manager's reference, and the caller's remains.
        EXPECT_EQ(1, operation->GetReferenceCount()) << row.name;
        EXPECT_EQ(0, m_Manager.GetAuthorizationRequest()) << row.name;
        EXPECT_EQ(row.granted, m_Manager.HasUserAuthorization(4)) << row.name;
        EXPECT_TRUE(m_Manager.HasUserAuthorization(3)) << row.name << ": earlier rights stay";
        operation->Release();
    }
}

TEST_F(UserAuthorization, SecondRequestIsRefusedWhileOneIsPending)
{
    // 8, 16 and 32 lie outside the initially granted rights, so the requests are not answered at
    // once.
    AsyncOperation* first = m_Manager.RequestUserAuthorization(8);
    AsyncOperation* second = m_Manager.RequestUserAuthorization(16);
    EXPECT_TRUE(second->IsDone());
    EXPECT_FALSE(first->IsDone()) << "the first request stays pending";
    EXPECT_EQ(8, m_Manager.GetAuthorizationRequest());
    // Only the second request logs a line, as the first was accepted.
    ASSERT_EQ(1u, gAuthorizationLines.size());
    EXPECT_NE(std::string::npos, gAuthorizationLines[0].find("A RequestUserAuthorization is already pending."));

    // An answered operation stays done when a later request is pending.
    m_Manager.ReplyToUserAuthorizationRequest(false, false);
    AsyncOperation* third = m_Manager.RequestUserAuthorization(32);
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(third->IsDone());
    first->Release();
    second->Release();
    // The third request is still pending, so the manager's own reference keeps its operation alive
    // until the fixture is destroyed.
    third->Release();
}

TEST_F(UserAuthorization, ReplyWithoutRequestOnlyClearsTheRequest)
{
    // Even a granting reply adds no rights here, because the request it would add is 0.
    m_Manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_EQ(0, m_Manager.GetAuthorizationRequest());
    EXPECT_FALSE(m_Manager.HasUserAuthorization(4));
}

TEST_F(UserAuthorization, WithoutTheDialogScriptTheRequestIsRefusedAndItsOperationDone)
{
    // No script runtime here, so no engine assembly with the dialog's class.
    AsyncOperation* request = m_Manager.RequestUserAuthorization(4);
    ASSERT_FALSE(request->IsDone());
    // With no script found, the call itself answers the request with a refusal before it returns
    // null, so the operation is done right afterwards.
    EXPECT_EQ(nullptr, m_Manager.GetAuthorizationDialog());
    EXPECT_TRUE(request->IsDone()) << "the waiting coroutine goes on";
    EXPECT_FALSE(m_Manager.HasUserAuthorization(4));
    EXPECT_TRUE(m_Manager.HasUserAuthorization(UserAuthorizationManager::kInitiallyGranted));
    EXPECT_EQ(0, m_Manager.GetAuthorizationRequest());
    // The missing script is noticed before a game object is created, so no ID was stored.
    EXPECT_EQ(0, m_Manager.GetAuthorizationDialogID());
    ASSERT_EQ(1u, gAuthorizationLines.size());
    EXPECT_NE(std::string::npos, gAuthorizationLines[0].find("UserAuthorizationDialog"));
    request->Release();
}
