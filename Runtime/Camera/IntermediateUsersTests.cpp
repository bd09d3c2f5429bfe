// Tests of IntermediateUsers: what an asset's notification tells each queued renderer, in
// which order, and that the walk survives a renderer leaving the list when told.
#include "Runtime/Camera/IntermediateUsers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"

namespace
{
// Writes each notification into a log shared by several renderers, so one vector shows both who
// was told and in what order.
class RecordingIntermediateRenderer : public IntermediateRenderer
{
public:
    // The log is held by reference and must outlive the renderer.
    RecordingIntermediateRenderer(std::vector<std::string>& calls, std::string name) : m_Calls(calls), m_Name(std::move(name)) {}

    void Render(int, const ChannelAssigns&) override {}
    void OnAssetDeleted() override
    {
        m_Calls.push_back(m_Name + " deleted");
        if (leaveWhenDeleted)
            m_UserNode.RemoveFromList();
    }
    void OnAssetBoundsChanged() override { m_Calls.push_back(m_Name + " bounds"); }

    // When set, the renderer unlinks its own node from inside the notification, while Notify is
    // still walking the list.
    bool leaveWhenDeleted = false;

private:
    std::vector<std::string>& m_Calls;
    std::string m_Name;
};
}

TEST(IntermediateUsers, NotifyTellsEveryUserFrontToBack)
{
    std::vector<std::string> calls;
    IntermediateUsers users;
    users.Notify(kImNotifyAssetDeleted);
    EXPECT_TRUE(calls.empty()) << "an empty list tells no one";

    RecordingIntermediateRenderer first(calls, "first");
    RecordingIntermediateRenderer second(calls, "second");
    RecordingIntermediateRenderer third(calls, "third");
    // AddUser appends, so the order of these calls is the order in which the renderers are told.
    users.AddUser(first.GetUserNode());
    users.AddUser(second.GetUserNode());
    users.AddUser(third.GetUserNode());
    EXPECT_EQ(first.GetRendererType(), kRendererIntermediate);

    const struct
    {
        int notification;
        std::vector<std::string> expected;
    } cases[] = {
        { kImNotifyBoundsChanged, { "first bounds", "second bounds", "third bounds" } },
        { kImNotifyAssetDeleted, { "first deleted", "second deleted", "third deleted" } },
        { 2, {} },
    };
    // The value 2 is neither notification, so Notify returns before the walk. No row unlinks
    // anyone, so all three renderers remain listed for the next step.
    for (const auto& row : cases)
    {
        calls.clear();
        users.Notify((IntermediateNotify)row.notification);
        EXPECT_EQ(calls, row.expected) << "notification " << row.notification;
    }

    // A renderer that unlinks itself when told does not cut the walk short.
    second.leaveWhenDeleted = true;
    calls.clear();
    users.Notify(kImNotifyAssetDeleted);
    // The second renderer leaves from the middle, yet the third is still told because Notify steps
    // to the next node before calling the current one.
    EXPECT_EQ(calls, (std::vector<std::string>{ "first deleted", "second deleted", "third deleted" }));
    EXPECT_FALSE(second.GetUserNode().IsInList());
    users.Clear();
    EXPECT_FALSE(first.GetUserNode().IsInList());
}
