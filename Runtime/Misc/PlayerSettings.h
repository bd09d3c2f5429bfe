// PlayerSettings: the game's player-wide settings manager, read from "mainData". Holds the
// fields the runtime services read: whether the player writes its log file, and the company
// and product names that name the per-application folders.
#pragma once

#include <string>

class PlayerSettings
{
public:
    PlayerSettings();
    ~PlayerSettings();
    PlayerSettings(const PlayerSettings&) = delete;
    PlayerSettings& operator=(const PlayerSettings&) = delete;

    bool GetUsePlayerLog() const { return m_UsePlayerLog; }
    void SetUsePlayerLog(bool usePlayerLog) { m_UsePlayerLog = usePlayerLog; }
    const std::string& GetCompanyName() const { return m_CompanyName; }
    void SetCompanyName(const std::string& name) { m_CompanyName = name; }
    const std::string& GetProductName() const { return m_ProductName; }
    void SetProductName(const std::string& name) { m_ProductName = name; }

private:
    std::string m_CompanyName;
    std::string m_ProductName;
    bool m_UsePlayerLog;
};

// The loaded player settings, or null while none exists yet.
PlayerSettings* GetPlayerSettingsPtr();
PlayerSettings& GetPlayerSettings();
