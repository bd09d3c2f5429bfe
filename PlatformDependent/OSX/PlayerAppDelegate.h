// The player as an application: PlayerApplication offers every event to the engine before the
// window layer sees it; PlayerAppDelegate starts the player when launching has finished, runs
// one frame per tick of a timer at the target frame rate, polls the editor connection on a
// second timer, turns activation into focus and pause, and handles quit and full screen.
#pragma once

#include <string>

#include "PlatformDependent/Linux/ApplicationServices.h"

class UnicodeInputView;

class PlayerAppDelegate : public NSApplicationDelegate
{
public:
    PlayerAppDelegate();
    ~PlayerAppDelegate() override;

    void applicationDidFinishLaunching() override;
    void applicationDidBecomeActive() override;
    void applicationDidResignActive() override;
    NSApplicationTerminateReply applicationShouldTerminate() override;

    void UpdateTimer();
    void UpdateProfilerTimer();
    void ToggleFullscreen();
    // True when the engine consumed the event.
    bool DidSendEvent(const NSEvent& event);
    bool ShouldCaptureEvents() const;
    void UpdatePlayer();
    void ProfilerBackgroundTick();

    bool DidStart() const { return m_DidStart; }
    int GetTargetFrameRate() const { return m_TargetFrameRate; }
    NSTimer* GetUpdateTimer() const { return m_UpdateTimer; }
    NSTimer* GetProfilerTickTimer() const { return m_ProfilerTickTimer; }
    // The about box's and the menu items' titles, from the product's name.
    const std::string& GetAboutTitle() const { return m_AboutTitle; }
    const std::string& GetQuitMenuTitle() const { return m_QuitMenuTitle; }
    bool IsFullscreenMenuItemEnabled() const { return m_FullscreenMenuItemEnabled; }

    // What start-up and quitting do; tests that drive the delegate without a data folder put
    // their own in. The start-up returns only on success.
    typedef void (*StartupFunction)();
    typedef bool (*QuitFunction)();
    void SetStartupFunction(StartupFunction startup) { m_Startup = startup; }
    void SetQuitFunction(QuitFunction quit) { m_Quit = quit; }

private:
    std::string m_AboutTitle;
    std::string m_AboutMenuTitle;
    std::string m_HideMenuTitle;
    std::string m_QuitMenuTitle;
    bool m_FullscreenMenuItemEnabled;
    UnicodeInputView* m_UnicodeInputView;
    bool m_DidStart;
    NSTimer* m_UpdateTimer;
    NSTimer* m_ProfilerTickTimer;
    int m_TargetFrameRate;
    StartupFunction m_Startup;
    QuitFunction m_Quit;
};

class PlayerApplication : public NSApplication
{
public:
    void sendEvent(const NSEvent& event) override;
};

// The delegate of the running application; null before one exists.
PlayerAppDelegate* GetPlayerAppDelegate();
