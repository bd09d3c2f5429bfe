// PlayerSettings: the game's player-wide settings manager (class ID 129, slot 0), read first from
// "mainData": the game's identity (company, product, bundle identifier), the default window and
// full-screen state, the resolutions offered, cursor, colour space, rendering path and the player
// log. Its stored layout serves every platform, so it also carries settings this player ignores.
#pragma once

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture2D;

// The aspect ratios of the resolutions offered. In memory "Others" comes first, matching the
// ratio table (others, 4/3, 5/4, 16/10, 16/9); the stored order is 4:3, 5:4, 16:10, 16:9, Others.
struct AspectRatios
{
    DECLARE_SERIALIZE(AspectRatios)
    enum { kOthers = 0, k4by3 = 1, k5by4 = 2, k16by10 = 3, k16by9 = 4, kCount = 5 };

    bool enabled[kCount] = { true, true, true, true, true };

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled[k4by3], "4:3");
        transfer.Transfer(enabled[k5by4], "5:4");
        transfer.Transfer(enabled[k16by10], "16:10");
        transfer.Transfer(enabled[k16by9], "16:9");
        transfer.Transfer(enabled[kOthers], "Others");
        transfer.Align();
    }
};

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

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Hands the default cursor texture (loaded when needed) and its hotspot to the cursors.
    void InitDefaultCursors();
    void CheckConsistency() override;

    // Whether a resolution of that shape is offered by the aspect-ratio choices.
    bool DoesSupportResolution(int width, int height) const;
    // The stored colour space; gamma (0) when the device cannot do sRGB reads and writes.
    int GetValidatedColorSpace(bool deviceSupportsSRGB) const;
    // The same for the graphics device in use: gamma until a device that reads and writes sRGB exists.
    int GetValidatedColorSpace() const;
    int GetRenderingPathRuntime() const { return m_RenderingPath; }
    void SetRenderingPathRuntime(int path) { m_RenderingPath = path; }
    bool GetMTRenderingRuntime() const { return m_MTRendering; }
    void SetMTRenderingRuntime(bool enabled) { m_MTRendering = enabled; }
    // Orientations 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left.
    bool GetAutoRotationAllowed(int orientation) const;
    void SetAutoRotationAllowed(int orientation, bool enabled);

    // Stored values 2 and 1 of the target resolution stand for 0 and 6.
    static int ConvertTargetResolution(int stored);

    bool GetUsePlayerLog() const { return m_UsePlayerLog; }
    void SetUsePlayerLog(bool usePlayerLog) { m_UsePlayerLog = usePlayerLog; }
    const std::string& GetCompanyName() const { return m_CompanyName; }
    void SetCompanyName(const std::string& name) { m_CompanyName = name; }
    const std::string& GetProductName() const { return m_ProductName; }
    void SetProductName(const std::string& name) { m_ProductName = name; }
    const KorvaStr& GetBundleIdentifier() const { return iPhoneBundleIdentifier; }
    void SetBundleIdentifier(const KorvaStr& identifier) { iPhoneBundleIdentifier = identifier; }

    // Stored fields; the window, dialog and cursor code reads them directly.
    bool AndroidProfiler;
    int defaultScreenOrientation;
    int targetDevice;
    int targetGlesGraphics;
    int targetResolution;
    int accelerometerFrequency;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;
    int defaultScreenWidth;
    int defaultScreenHeight;
    int defaultScreenWidthWeb;
    int defaultScreenHeightWeb;
    int m_RenderingPath;
    int m_MobileRenderingPath;
    int m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_UseDX11;
    int iosShowActivityIndicatorOnLoading;
    int androidShowActivityIndicatorOnLoading;
    int displayResolutionDialog;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;
    bool prepareIOSForRecording;
    bool enableHWStatistics;
    bool stripPhysics;
    bool forceSingleInstance;
    bool resizableWindow;
    bool gpuSkinning;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    int macFullscreenMode;
    unsigned int xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    int wiiHio2Usage;
    int wiiLoadingScreenRectPlacement;
    ColorRGBAf wiiLoadingScreenBackground;
    int wiiLoadingScreenPeriod;
    KorvaStr wiiLoadingScreenFileName;
    Rectf wiiLoadingScreenRect;
    AspectRatios m_SupportedAspectRatios;
    KorvaStr iPhoneBundleIdentifier;
    bool metroEnableIndependentInputSource;
    bool metroEnableLowLatencyPresentationAPI;
    // Never stored; nothing in this player sets them.
    KorvaStr absoluteURL;
    KorvaStr srcValue;

private:
    bool* GetAutoRotationFlag(int orientation);

    std::string m_CompanyName;
    std::string m_ProductName;
    bool m_UsePlayerLog;
};

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(AndroidProfiler);
    transfer.Align();
    TRANSFER(defaultScreenOrientation);
    TRANSFER(targetDevice);
    TRANSFER(targetGlesGraphics);
    TRANSFER(targetResolution);
    // Every transfer function sees the converted value, so old values never survive a round trip.
    targetResolution = ConvertTargetResolution(targetResolution);
    TRANSFER(accelerometerFrequency);
    transfer.Align();
    transfer.Transfer(m_CompanyName, "companyName");
    transfer.Transfer(m_ProductName, "productName");
    TRANSFER(defaultCursor);
    TRANSFER(cursorHotspot);
    TRANSFER(defaultScreenWidth);
    TRANSFER(defaultScreenHeight);
    TRANSFER(defaultScreenWidthWeb);
    TRANSFER(defaultScreenHeightWeb);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_MobileRenderingPath);
    TRANSFER(m_ActiveColorSpace);
    TRANSFER(m_MTRendering);
    TRANSFER(m_MobileMTRendering);
    TRANSFER(m_UseDX11);
    transfer.Align();
    TRANSFER(iosShowActivityIndicatorOnLoading);
    TRANSFER(androidShowActivityIndicatorOnLoading);
    TRANSFER(displayResolutionDialog);
    TRANSFER(allowedAutorotateToPortrait);
    TRANSFER(allowedAutorotateToPortraitUpsideDown);
    TRANSFER(allowedAutorotateToLandscapeRight);
    TRANSFER(allowedAutorotateToLandscapeLeft);
    TRANSFER(useOSAutorotation);
    TRANSFER(use32BitDisplayBuffer);
    TRANSFER(use24BitDepthBuffer);
    transfer.Align();
    TRANSFER(defaultIsFullScreen);
    TRANSFER(defaultIsNativeResolution);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    TRANSFER(enableHWStatistics);
    transfer.Transfer(m_UsePlayerLog, "usePlayerLog");
    TRANSFER(stripPhysics);
    TRANSFER(forceSingleInstance);
    TRANSFER(resizableWindow);
    // A byte kept in the stored layout; read and ignored.
    bool reserved = false;
    transfer.Transfer(reserved, "m_Reserved");
    TRANSFER(gpuSkinning);
    TRANSFER(xboxPIXTextureCapture);
    TRANSFER(xboxEnableAvatar);
    TRANSFER(xboxEnableKinect);
    TRANSFER(xboxEnableKinectAutoTracking);
    TRANSFER(xboxEnableFitness);
    transfer.Align();
    TRANSFER(macFullscreenMode);
    TRANSFER(xboxSpeechDB);
    TRANSFER(xboxEnableHeadOrientation);
    TRANSFER(xboxEnableGuest);
    transfer.Align();
    TRANSFER(wiiHio2Usage);
    TRANSFER(wiiLoadingScreenRectPlacement);
    TRANSFER(wiiLoadingScreenBackground);
    TRANSFER(wiiLoadingScreenPeriod);
    TRANSFER(wiiLoadingScreenFileName);
    TRANSFER(wiiLoadingScreenRect);
    TRANSFER(m_SupportedAspectRatios);
    TRANSFER(iPhoneBundleIdentifier);
    TRANSFER(metroEnableIndependentInputSource);
    TRANSFER(metroEnableLowLatencyPresentationAPI);
    transfer.Align();
}

// The loaded player settings, or null while none exists yet.
PlayerSettings* GetPlayerSettingsPtr();
PlayerSettings& GetPlayerSettings();
