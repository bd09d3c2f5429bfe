// The desktop's notifications: a local notification's handle stays null through copies and
// assignments, and scheduling or registering leaves nothing scheduled and nothing received.
#include "Runtime/Input/Notifications.h"

#include <gtest/gtest.h>

// Feeds non-null pointers and non-default values into the desktop notification classes, then reads
// the getters and the free functions back and expects null, zero, false or empty. The native
// handles are addresses of stack integers, which works because the constructors ignore their
// argument.
TEST(DesktopNotifications, LocalNotificationsKeepANullHandleAndNothingIsScheduled)
{
    int native = 0;
    iPhoneLocalNotification fromNative(&native);
    iPhoneLocalNotification copy(fromNative);
    iPhoneLocalNotification assigned;
    assigned = fromNative;
    // The three objects cover the pointer constructor, the copy constructor, and default
    // construction followed by an assignment that returns without copying.
    for (const iPhoneLocalNotification* notification : { &fromNative, &copy, &assigned })
        EXPECT_EQ(nullptr, notification->GetHandle());

    copy.SetAlertBody("Wake up");
    copy.SetFireDate(1000.0);
    // The bool argument selects the setter overload; the call without arguments further down is
    // the getter.
    copy.HasAction(true);
    copy.Schedule();
    EXPECT_EQ(nullptr, copy.GetAlertBody());
    EXPECT_EQ(0.0, copy.GetFireDate());
    EXPECT_FALSE(copy.HasAction());
    EXPECT_TRUE(iPhoneLocalNotification::GetScheduled().empty());
    EXPECT_EQ(0, GetLocalNotificationCount());
    EXPECT_EQ(nullptr, CopyLocalNotification(0));
}

TEST(DesktopNotifications, RegisteringForRemoteNotificationsReceivesNothing)
{
    // A non-zero mask, so that the zero read back from GetEnabledTypes shows the argument was
    // dropped.
    iPhoneRemoteNotification::Register(7);
    const unsigned char token[] = { 1, 2, 3 };
    iPhoneRemoteNotification::SetDeviceToken(token, 3);
    EXPECT_EQ(0, iPhoneRemoteNotification::GetEnabledTypes());
    EXPECT_EQ(nullptr, iPhoneRemoteNotification::GetDeviceToken());
    EXPECT_EQ(0, iPhoneRemoteNotification::GetDeviceTokenLength());
    EXPECT_EQ(nullptr, iPhoneRemoteNotification::GetError());
    EXPECT_EQ(0, GetRemoteNotificationCount());
    EXPECT_EQ(nullptr, CopyRemoteNotification(0));
    int dictionary = 0;
    iPhoneRemoteNotification received(&dictionary);
    iPhoneRemoteNotification copy(received);
    EXPECT_EQ(nullptr, copy.GetAlertBody());
    EXPECT_EQ(nullptr, copy.GetUserInfo());
    EXPECT_EQ(0, copy.GetApplicationIconBadgeNumber());
}
