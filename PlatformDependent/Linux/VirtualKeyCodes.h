// The keyboard's physical keys by macOS virtual key code (0 to 127, the codes the engine's key
// tables are indexed by), with the Linux evdev code and the USB HID keyboard usage of the same
// key position, so the layout and the key map stand-ins can answer per virtual key code.
#pragma once

enum { kVirtualKeyCodeCount = 128 };

// The evdev code of the key at that position; 0 when the code names no key here (or lies
// outside 0 to 127). The keyboard layout adds 8 to get its key code.
int VirtualKeyToEvdev(int virtualKeyCode);
// The USB HID Keyboard/Keypad usage (SDL's scan code) of that key; 0 when none.
int VirtualKeyToUSBUsage(int virtualKeyCode);
// The virtual key code of a USB HID keyboard usage; -1 when no virtual key has it.
int USBUsageToVirtualKey(int usage);
