// PlayerSettings's defaults, validation, the resolutions offered by its aspect ratios, the
// auto-rotation flags, and the accessors through which the rest of the engine reaches it.
#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/Cursors.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The one player settings manager. It registers itself while it lives, so that the log and the
// data paths find it also before (or without) the manager context holding it.
PlayerSettings* gPlayerSettings = nullptr;

// The questions of the engine's lowest layer that the player settings answer.
ConsoleLogChoice ConsoleLogChoiceOfPlayerSettings()
{
    // The settings are looked up on every call, not kept, so the answer follows an instance that
    // is created, replaced or destroyed later.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return kConsoleLogUndecided;
    return settings->GetUsePlayerLog() ? kConsoleLogPlayerLog : kConsoleLogStandardOutput;
}

// The result -1 means that no settings exist, which callers can tell apart from 0, the gamma space
// of existing settings.
int ActiveColorSpaceOfPlayerSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : -1;
}

// Within this of a known ratio, a resolution has that ratio.
const float kAspectRatioTolerance = 0.05f;
}

// Sets the values that hold until stored data is read over them. Members missing from the list,
// such as the aspect ratios, which all start enabled, use their own defaults. The body then makes
// this object the one that GetPlayerSettingsPtr falls back to.
PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , AndroidProfiler(false)
    , defaultScreenOrientation(0)
    , targetDevice(2)
    , targetGlesGraphics(1)
    , targetResolution(0)
    , accelerometerFrequency(60)
    , cursorHotspot(0.0f, 0.0f)
    , defaultScreenWidth(1024)
    , defaultScreenHeight(768)
    , defaultScreenWidthWeb(960)
    , defaultScreenHeightWeb(600)
    , m_RenderingPath(1)
    , m_MobileRenderingPath(1)
    , m_ActiveColorSpace(0)
    , m_MTRendering(true)
    , m_MobileMTRendering(false)
    , m_UseDX11(false)
    , iosShowActivityIndicatorOnLoading(-1)
    , androidShowActivityIndicatorOnLoading(-1)
    , displayResolutionDialog(1)
    , allowedAutorotateToPortrait(true)
    , allowedAutorotateToPortraitUpsideDown(true)
    , allowedAutorotateToLandscapeRight(true)
    , allowedAutorotateToLandscapeLeft(true)
    , useOSAutorotation(true)
    , use32BitDisplayBuffer(true)
    , use24BitDepthBuffer(true)
    , defaultIsFullScreen(true)
    , defaultIsNativeResolution(true)
    , runInBackground(false)
    , captureSingleScreen(false)
    , overrideIPodMusic(false)
    , prepareIOSForRecording(false)
    , enableHWStatistics(true)
    , stripPhysics(false)
    , forceSingleInstance(false)
    , resizableWindow(false)
    , gpuSkinning(false)
    , xboxPIXTextureCapture(false)
    , xboxEnableAvatar(false)
    , xboxEnableKinect(false)
    , xboxEnableKinectAutoTracking(false)
    , xboxEnableFitness(false)
    , macFullscreenMode(2)
    , xboxSpeechDB(0)
    , xboxEnableHeadOrientation(false)
    , xboxEnableGuest(false)
    , wiiHio2Usage(-1)
    , wiiLoadingScreenRectPlacement(0)
    , wiiLoadingScreenBackground(1.0f, 1.0f, 1.0f, 1.0f)
    , wiiLoadingScreenPeriod(1000)
    , iPhoneBundleIdentifier("com.Company.ProductName")
    , metroEnableIndependentInputSource(false)
    , metroEnableLowLatencyPresentationAPI(false)
    , m_UsePlayerLog(true)
{
    // The newest instance takes the registration, even while an older one is alive.
    gPlayerSettings = this;
    // The destructor leaves these two functions installed. That works because they go through
    // GetPlayerSettingsPtr each time: once it returns null they answer "undecided" and -1.
    SetConsoleLogChoice(ConsoleLogChoiceOfPlayerSettings);
    SetActiveColorSpaceFunction(ActiveColorSpaceOfPlayerSettings);
}

// The pointer is cleared only if it still names this object, so destroying an older instance does
// not unregister a newer one.
PlayerSettings::~PlayerSettings()
{
    if (gPlayerSettings == this)
        gPlayerSettings = nullptr;
}

void PlayerSettings::InitializeClass()
{
    // Data written under the older names "defaultWebScreenWidth" and "defaultWebScreenHeight"
    // is read into the web sizes through the tolerant reader's field renames.
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::PostInitializeClass()
{
}

void PlayerSettings::CleanupClass()
{
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The default cursor's hotspot becomes a pixel of its image; without a cursor it is unused.
    if ((mode & kAwakeLoadedFromDisk) != 0 && defaultCursor.GetInstanceID() != 0)
    {
        CheckStoredFinite(*this, "cursorHotspot.x", cursorHotspot.x, 0.0f);
        CheckStoredFinite(*this, "cursorHotspot.y", cursorHotspot.y, 0.0f);
    }
    // Runs for every awake mode, not just loads from disk, and after the hotspot checks, so the
    // cursors are given the hotspot as those checks leave it.
    InitDefaultCursors();
}

void PlayerSettings::InitDefaultCursors()
{
    Cursors::InitializeCursors(defaultCursor, cursorHotspot);
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The inner max lifts negative values to 0 and the outer min caps the result: a stored path of
    // 7 becomes 2, and a colour space of -2 becomes 0.
    m_RenderingPath = std::min(std::max(m_RenderingPath, 0), 2);
    m_ActiveColorSpace = std::min(std::max(m_ActiveColorSpace, 0), 1);
}

// Transfer applies this on every pass, also to values that are already converted, so a second pass
// must change nothing: 1 becomes 6 and 6 stays 6, while 2 becomes 0 and 0 stays 0. Keep that
// property when adding a case.
int PlayerSettings::ConvertTargetResolution(int stored)
{
    if (stored == 2)
        return 0;
    if (stored == 1)
        return 6;
    return stored;
}

// Compares the shape with each known ratio. An enabled match accepts at once, a match that is only
// disabled refuses, and a shape that matches nothing follows the "Others" flag.
bool PlayerSettings::DoesSupportResolution(int width, int height) const
{
    // A size with a zero side has no usable ratio, so it is decided by "Others" before the
    // division below.
    const bool* enabled = m_SupportedAspectRatios.enabled;
    if (width == 0 || height == 0)
        return enabled[AspectRatios::kOthers];
    // Indexed by the AspectRatios enum, so both must keep the same order. The 0.0f only fills the
    // place of kOthers; the loop starts at k4by3 and never compares with it.
    static const float kRatios[AspectRatios::kCount] = { 0.0f, 4.0f / 3.0f, 5.0f / 4.0f, 16.0f / 10.0f, 16.0f / 9.0f };
    // The casts matter: in integers 1920 / 1080 would be 1 instead of about 1.78.
    const float ratio = (float)width / (float)height;
    bool knownRatio = false;
    for (int i = AspectRatios::k4by3; i < AspectRatios::kCount; ++i)
    {
        // The ranges of 4:3 (1.333) and 5:4 (1.25) overlap, as they lie only 0.083 apart. 1290 x
        // 1000 gives 1.29, which is within 0.05 of both.
        if (std::fabs(ratio - kRatios[i]) >= kAspectRatioTolerance)
            continue;
        if (enabled[i])
            return true;
        // A disabled match does not end the search, since a later ratio may match as well and be
        // enabled.
        knownRatio = true;
    }
    // A known but disabled shape is refused even when "Others" is on: 1920 x 1080 with 16:9 off
    // gives false, while 2560 x 1080 (2.37) matches no entry and follows "Others".
    return knownRatio ? false : enabled[AspectRatios::kOthers];
}

int PlayerSettings::GetValidatedColorSpace(bool deviceSupportsSRGB) const
{
    return deviceSupportsSRGB ? m_ActiveColorSpace : 0;
}

int PlayerSettings::GetValidatedColorSpace() const
{
    // Linear rendering needs sRGB textures and sRGB frame buffers.
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Either frame buffer extension will do, but the texture extension is required besides; with
    // frame buffer support alone the result is gamma.
    const bool srgbFrameBuffers = caps.HasExtension("GL_ARB_framebuffer_sRGB") || caps.HasExtension("GL_EXT_framebuffer_sRGB");
    return GetValidatedColorSpace(srgbFrameBuffers && caps.HasExtension("GL_EXT_texture_sRGB"));
}

// The one mapping from orientation number to field, shared by the getter and the setter. Numbers
// outside 0 to 3 give null, which both callers must check before using the pointer.
bool* PlayerSettings::GetAutoRotationFlag(int orientation)
{
    switch (orientation)
    {
    case 0: return &allowedAutorotateToPortrait;
    case 1: return &allowedAutorotateToPortraitUpsideDown;
    case 2: return &allowedAutorotateToLandscapeRight;
    case 3: return &allowedAutorotateToLandscapeLeft;
    default: return nullptr;
    }
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    // The cast lets a const method use the shared lookup; the flag is held as const and only read.
    const bool* flag = const_cast<PlayerSettings*>(this)->GetAutoRotationFlag(orientation);
    if (flag == nullptr)
    {
        ErrorString("orientation out of range");
        return false;
    }
    return *flag;
}

void PlayerSettings::SetAutoRotationAllowed(int orientation, bool enabled)
{
    bool* flag = GetAutoRotationFlag(orientation);
    if (flag == nullptr)
    {
        ErrorString("orientation out of range, ignoring");
        return;
    }
    *flag = enabled;
    // Evaluated after the new value is stored, so it sees the state that this call leaves behind.
    const bool anyAllowed = allowedAutorotateToPortrait || allowedAutorotateToPortraitUpsideDown || allowedAutorotateToLandscapeRight || allowedAutorotateToLandscapeLeft;
    // Automatic rotation needs at least one orientation to rotate to.
    if (!anyAllowed && defaultScreenOrientation == 4)
    {
        // Applies only when the default orientation is 4. Clearing the last flag then turns
        // portrait back on, even if portrait was the one just cleared. With another default
        // orientation all four flags may stay off.
        ErrorString("all orientations are disabled for auto-rotation. Enabling Portrait");
        allowedAutorotateToPortrait = true;
    }
}

// The manager in the context wins over the self-registered instance, which serves as the fallback
// while the slot is empty.
PlayerSettings* GetPlayerSettingsPtr()
{
    Object* inContext = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    if (inContext != nullptr)
        return static_cast<PlayerSettings*>(inContext);
    return gPlayerSettings;
}

// For callers that know settings exist: the pointer is dereferenced without a check, so code that
// may run earlier must use GetPlayerSettingsPtr.
PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsPtr();
}

IMPLEMENT_CLASS(PlayerSettings)
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

IMPLEMENT_REGISTER_CLASS(PlayerSettings, &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, &PlayerSettings::CleanupClass)
