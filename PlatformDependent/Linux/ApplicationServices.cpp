// The run loop over SDL's event queue: input events become Cocoa events offered to the
// application, window events go to their NSWindow, focus is activation, SDL's quit is the
// terminate command, and timers fire at their dates without catching up missed ticks.
#include "PlatformDependent/Linux/ApplicationServices.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/WindowServices.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"

namespace
{
NSApplication* gApplication = nullptr;
RunLoopClock gRunLoopClock = nullptr;
dynamic_array<NSTimer*> gTimers(kMemUtility);
// A pass never waits longer, so that windows' notifications and sheets are served.
const double kLongestWait = 0.1;
// Written by the signal handler: lock-free, so it is safe there.
std::atomic<bool> gTerminationRequested(false);
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");

void OnTerminationSignal(int signalNumber)
{
    if (!gTerminationRequested.exchange(true))
        return;
    // The second one: the frame loop did not get to quit (a script that never returns).
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

void DeleteInvalidTimers()
{
    for (size_t i = 0; i < gTimers.size();)
    {
        if (gTimers[i]->isValid())
        {
            ++i;
            continue;
        }
        NSTimer* timer = gTimers[i];
        gTimers.erase(gTimers.begin() + i);
        KORVA_DELETE(timer, kMemUtility);
    }
}

void ServeWindows()
{
    // A delegate may close or make windows while it is told: walk a copy of the numbers.
    dynamic_array<uint32_t> numbers(kMemUtility);
    NSWindow::GetWindowNumbers(numbers);
    for (uint32_t number : numbers)
    {
        if (NSWindow* window = NSWindow::FromWindowNumber(number))
            window->DeliverPendingNotifications();
    }
    for (uint32_t number : numbers)
    {
        if (NSWindow* window = NSWindow::FromWindowNumber(number))
            window->AnswerSheet();
    }
}
}

NSApplication* GetNSApp()
{
    return gApplication;
}

void SetRunLoopClock(RunLoopClock clock)
{
    gRunLoopClock = clock;
}

double RunLoopTime()
{
    return gRunLoopClock != nullptr ? gRunLoopClock() : MonotonicSeconds();
}

NSTimer::NSTimer(double interval, FireFunction fire, void* target, bool repeats)
    : m_Interval(interval > 0.0 ? interval : 0.0001)
    , m_FireDate(RunLoopTime() + m_Interval)
    , m_Fire(fire)
    , m_Target(target)
    , m_Repeats(repeats)
    , m_Valid(true)
{
}

NSTimer* NSTimer::scheduledTimerWithTimeInterval(double interval, FireFunction fire, void* target, bool repeats)
{
    NSTimer* timer = KORVA_NEW(NSTimer, kMemUtility)(interval, fire, target, repeats);
    gTimers.push_back(timer);
    return timer;
}

void NSTimer::invalidate()
{
    m_Valid = false;
}

double NSTimer::NextFireDate()
{
    double next = HUGE_VAL;
    for (const NSTimer* timer : gTimers)
    {
        if (timer->m_Valid)
            next = std::min(next, timer->m_FireDate);
    }
    return next;
}

void NSTimer::FireDueTimers(double now)
{
    // Timers made while firing wait for the next pass; invalidated ones are skipped.
    const size_t count = gTimers.size();
    for (size_t i = 0; i < count; ++i)
    {
        NSTimer* timer = gTimers[i];
        if (!timer->m_Valid || timer->m_FireDate > now)
            continue;
        if (timer->m_Repeats)
        {
            // A late tick is not repeated: the next date is the first one after now.
            while (timer->m_FireDate <= now)
                timer->m_FireDate += timer->m_Interval;
        }
        else
        {
            timer->m_Valid = false;
        }
        timer->m_Fire(timer->m_Target);
    }
    DeleteInvalidTimers();
}

int NSTimer::GetScheduledTimerCount()
{
    int count = 0;
    for (const NSTimer* timer : gTimers)
        count += timer->m_Valid ? 1 : 0;
    return count;
}

NSApplication::NSApplication() : m_Delegate(nullptr), m_Active(true), m_Running(false)
{
    if (gApplication == nullptr)
        gApplication = this;
}

NSApplication::~NSApplication()
{
    if (gApplication == this)
        gApplication = nullptr;
    for (NSTimer* timer : gTimers)
        timer->invalidate();
    DeleteInvalidTimers();
}

void NSApplication::sendEvent(const NSEvent& event)
{
    if (NSWindow* window = NSWindow::FromWindowNumber(event.windowID))
        window->sendEvent(event);
}

void NSApplication::SetActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    if (m_Delegate == nullptr)
        return;
    if (active)
        m_Delegate->applicationDidBecomeActive();
    else
        m_Delegate->applicationDidResignActive();
}

void NSApplication::finishLaunching()
{
    // The player's windows and contexts come and go; only the terminate command ends the run.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    m_Running = true;
    if (m_Delegate != nullptr)
        m_Delegate->applicationDidFinishLaunching();
}

void NSApplication::run()
{
    while (RunOnce(true))
    {
    }
}

bool NSApplication::RunOnce(bool mayWait)
{
    if (!m_Running)
        return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    {
        SDL_Event event;
        bool haveEvent = false;
        if (mayWait)
        {
            const double wait = std::min(kLongestWait, std::max(0.0, NSTimer::NextFireDate() - RunLoopTime()));
            haveEvent = SDL_WaitEventTimeout(&event, (int)std::ceil(wait * 1000.0)) != 0;
        }
        else
        {
            haveEvent = SDL_PollEvent(&event) != 0;
        }
        while (haveEvent && m_Running)
        {
            HandleSDLEvent(event);
            haveEvent = SDL_PollEvent(&event) != 0;
        }
    }
    else if (mayWait)
    {
        // No display: nothing but the timers can wake the loop.
        const double wait = std::min(kLongestWait, std::max(0.0, NSTimer::NextFireDate() - RunLoopTime()));
        timespec pause = { 0, (long)(wait * 1e9) };
        nanosleep(&pause, nullptr);
    }
    if (!m_Running)
        return false;
    ServeWindows();
    NSTimer::FireDueTimers(RunLoopTime());
    return m_Running;
}

void NSApplication::terminate()
{
    if (m_Delegate != nullptr && m_Delegate->applicationShouldTerminate() == NSTerminateCancel)
        return;
    m_Running = false;
}

void NSApplication::HandleSDLEvent(const SDL_Event& event)
{
    if (event.type == SDL_QUIT)
    {
        terminate();
        return;
    }
    if (event.type == SDL_WINDOWEVENT)
    {
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            SetActive(true);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            SetActive(false);
        if (NSWindow* window = NSWindow::FromWindowNumber(event.window.windowID))
            window->HandleWindowEvent(event.window);
        return;
    }
    NSEvent cocoaEvent;
    if (NSEventFromSDL(event, &cocoaEvent))
        sendEvent(cocoaEvent);
}

void InstallTerminationSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted waits (the loading thread's, a socket's) resume rather than fail.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool IsTerminationRequested()
{
    return gTerminationRequested.load();
}

int NSApplicationMain(NSApplication& application, NSApplicationDelegate& delegate)
{
    application.setDelegate(&delegate);
    application.finishLaunching();
    application.run();
    return 0;
}
