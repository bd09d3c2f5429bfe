// The main-thread test that opens the service families' internal calls: off the main thread
// the member's name and the fixed explanation are logged and raised as an argument exception.
#pragma once

// Returns only on the main thread; elsewhere it raises and does not return.
void CheckServiceBindingOnMainThread(const char* member);
