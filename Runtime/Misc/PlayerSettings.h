// PlayerSettings: the game's player-wide settings manager (class ID 129), read from "mainData".
// Holds for now the fields the runtime services read: whether the player writes its log file,
// and the company and product names that name the per-application folders.
#pragma once

#include <string>

#include "Runtime/BaseClasses/GameManager.h"

class PlayerSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    PlayerSettings(MemLabelId label, ObjectCreationMode mode);
    ~PlayerSettings() override;
    PlayerSettings(const PlayerSettings&) = delete;
    PlayerSettings& operator=(const PlayerSettings&) = delete;

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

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

// The stored fields come with the settings' full layout; until then only the base is visited,
// since a partial layout would misread stored data.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// The loaded player settings, or null while none exists yet.
PlayerSettings* GetPlayerSettingsPtr();
PlayerSettings& GetPlayerSettings();
