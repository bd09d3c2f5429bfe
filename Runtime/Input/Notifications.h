// Local and remote notifications: services of mobile devices that a desktop answers with fixed,
// empty values (a null handle, nothing scheduled, nothing received), so that scripts written for
// devices run unchanged.
#pragma once

#include <string>
#include <vector>

// A wrapper of one native notification handle; on a desktop the handle is always null.
class iPhoneLocalNotification
{
public:
    iPhoneLocalNotification() : m_Notification(nullptr) {}
    explicit iPhoneLocalNotification(void*) : m_Notification(nullptr) {}
    iPhoneLocalNotification(const iPhoneLocalNotification&) : m_Notification(nullptr) {}
    iPhoneLocalNotification& operator=(const iPhoneLocalNotification&) { return *this; }
    ~iPhoneLocalNotification() {}

    const void* GetHandle() const { return m_Notification; }

    double GetFireDate() const { return 0.0; }
    const char* GetTimeZone() const { return nullptr; }
    int GetRepeatInterval() const { return 0; }
    int GetRepeatCalendar() const { return 0; }
    const char* GetAlertBody() const { return nullptr; }
    const char* GetAlertAction() const { return nullptr; }
    bool HasAction() const { return false; }
    const char* GetAlertLaunchImage() const { return nullptr; }
    int GetApplicationIconBadgeNumber() const { return 0; }
    const char* GetSoundName() const { return nullptr; }
    static const char* GetDefaultSoundName() { return nullptr; }
    void* GetUserInfo() const { return nullptr; }

    void SetFireDate(double) {}
    void SetTimeZone(const char*) {}
    void SetRepeatInterval(int) {}
    void SetRepeatCalendar(int) {}
    void SetAlertBody(const char*) {}
    void SetAlertAction(const char*) {}
    void HasAction(bool) {}
    void SetAlertLaunchImage(const char*) {}
    void SetApplicationIconBadgeNumber(int) {}
    void SetSoundName(const char*) {}
    void SetUserInfo(void*) {}

    void Schedule() {}
    void PresentNow() {}
    void Cancel() {}
    static void CancelAll() {}
    static std::vector<iPhoneLocalNotification*> GetScheduled() { return std::vector<iPhoneLocalNotification*>(); }

private:
    void* m_Notification;
};

// A received remote notification; on a desktop none arrives, and every answer is empty.
class iPhoneRemoteNotification
{
public:
    explicit iPhoneRemoteNotification(void*) : m_HasAction(false), m_BadgeNumber(0), m_UserInfo(nullptr) {}
    iPhoneRemoteNotification(const iPhoneRemoteNotification&) : m_HasAction(false), m_BadgeNumber(0), m_UserInfo(nullptr) {}
    iPhoneRemoteNotification& operator=(const iPhoneRemoteNotification&) = delete;

    const char* GetAlertBody() const { return nullptr; }
    bool HasAction() const { return m_HasAction; }
    int GetApplicationIconBadgeNumber() const { return m_BadgeNumber; }
    const char* GetSoundName() const { return nullptr; }
    void* GetUserInfo() const { return m_UserInfo; }

    static void Register(int) {}
    static void Unregister() {}
    static int GetEnabledTypes() { return 0; }
    static void SetDeviceToken(const void*, int) {}
    static const void* GetDeviceToken() { return nullptr; }
    static int GetDeviceTokenLength() { return 0; }
    static void SetError(const char*) {}
    static const char* GetError() { return nullptr; }

private:
    std::string m_AlertBody;
    bool m_HasAction;
    int m_BadgeNumber;
    std::string m_SoundName;
    void* m_UserInfo;
};

int GetLocalNotificationCount();
// Null: no notification was received.
iPhoneLocalNotification* CopyLocalNotification(unsigned index);
void ClearLocalNotifications();
int GetRemoteNotificationCount();
iPhoneRemoteNotification* CopyRemoteNotification(unsigned index);
void ClearRemoteNotifications();
