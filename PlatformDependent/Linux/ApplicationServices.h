// The application layer (NSApplication, its delegate, NSTimer and the run loop) over SDL2's event
// queue: each pass of the run loop waits for SDL events until the next timer is due, offers every
// input event to the application's sendEvent before a window sees it, turns window focus into
// activation, and fires due timers. The clock and the waiting can be replaced (tests step the
// loop without sleeping).
#pragma once

#include "PlatformDependent/Linux/WindowEvents.h"

class NSTimer;

enum NSApplicationTerminateReply
{
    NSTerminateCancel = 0,
    NSTerminateNow = 1
};

class NSApplicationDelegate
{
public:
    virtual ~NSApplicationDelegate() {}
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationDidResignActive() {}
    virtual NSApplicationTerminateReply applicationShouldTerminate() { return NSTerminateNow; }
};

class NSApplication
{
public:
    NSApplication();
    virtual ~NSApplication();

    // The window's content view gets the event, by its type.
    virtual void sendEvent(const NSEvent& event);

    NSApplicationDelegate* delegate() const { return m_Delegate; }
    void setDelegate(NSApplicationDelegate* delegate) { m_Delegate = delegate; }
    bool isActive() const { return m_Active; }
    // Activation changes tell the delegate.
    void SetActive(bool active);

    void finishLaunching();
    // Passes of the run loop until stop.
    void run();
    // One pass: waits (when allowed) for events until the next timer is due, handles them, fires
    // the due timers and answers sheets. False once the application stopped.
    bool RunOnce(bool mayWait);
    // The delegate decides; a cancelled termination returns and the run loop goes on.
    void terminate();
    void stop() { m_Running = false; }
    bool isRunning() const { return m_Running; }

private:
    void HandleSDLEvent(const union SDL_Event& event);

    NSApplicationDelegate* m_Delegate;
    bool m_Active;
    bool m_Running;
};

// The application object of the process; null before one exists.
NSApplication* GetNSApp();

// The run loop's clock, in seconds; null puts the monotonic clock back.
typedef double (*RunLoopClock)();
void SetRunLoopClock(RunLoopClock clock);
double RunLoopTime();

// A repeating or one-shot timer on the main run loop. The run loop owns it: invalidating it
// removes it, and the pointer must not be used afterwards.
class NSTimer
{
public:
    typedef void (*FireFunction)(void* target);
    static NSTimer* scheduledTimerWithTimeInterval(double interval, FireFunction fire, void* target, bool repeats);
    void invalidate();
    bool isValid() const { return m_Valid; }
    double timeInterval() const { return m_Interval; }
    double fireDate() const { return m_FireDate; }

    // The run loop's side: the next fire date of every valid timer, and firing the due ones.
    static double NextFireDate();
    static void FireDueTimers(double now);
    static int GetScheduledTimerCount();

    NSTimer(double interval, FireFunction fire, void* target, bool repeats);

private:
    double m_Interval;
    double m_FireDate;
    FireFunction m_Fire;
    void* m_Target;
    bool m_Repeats;
    bool m_Valid;
};

// Creates the application's delegate-driven life: sets the delegate, finishes launching and runs
// until the application stops.
int NSApplicationMain(NSApplication& application, NSApplicationDelegate& delegate);

// Batch mode reads no event queue, where SDL turns SIGTERM and SIGINT into its quit event: these
// handlers take the signals instead. The first asks the frame loop to quit as Application.Quit
// does; a second ends the process at once with the signal's default action.
void InstallTerminationSignalHandlers();
// True once a termination signal arrived.
bool IsTerminationRequested();
