// The received-notification queues of a desktop: always empty.
#include "Runtime/Input/Notifications.h"

int GetLocalNotificationCount()
{
    return 0;
}

iPhoneLocalNotification* CopyLocalNotification(unsigned)
{
    return nullptr;
}

void ClearLocalNotifications()
{
}

int GetRemoteNotificationCount()
{
    return 0;
}

iPhoneRemoteNotification* CopyRemoteNotification(unsigned)
{
    return nullptr;
}

void ClearRemoteNotifications()
{
}
