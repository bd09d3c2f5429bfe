// The player loop: one frame of the game on the main thread, in a fixed order of steps, with the
// present decisions of the graphics device; and the player's pause and focus state with the
// messages that announce it.
#pragma once

enum PlayerPause
{
    kPlayerRunning = 0,
    // Audio and time paused, no message.
    kPlayerPausing = 1,
    // Paused with "OnApplicationPause" and the cursor released.
    kPlayerPaused = 2
};

extern PlayerPause gPlayerPause;

// False only when the frame was skipped because the device is lost.
bool PlayerLoop(bool batchmode);
bool IsInsidePlayerLoop();

void PlayerRender(bool presentImmediately);
void PresentFrame();
void PresentAndSync();
void PresentBeforeUpdate(int presentMode);
void PresentAfterDraw(int presentMode);
void ProcessMouseInWindow();
void PlayerSendFrameComplete();
void PlayerTakeScreenShots();

void SetPlayerPause(PlayerPause pause);
PlayerPause GetPlayerPause();
void SetPlayerFocus(bool focus);
void PlayerInitState();

bool GetPlayerRunInBackground();
void SetPlayerRunInBackground(bool runInBackground);

// Forgets the frame and focus state kept between frames (a new player run, or a test).
void ResetPlayerLoopState();
