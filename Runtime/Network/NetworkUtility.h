// The machine's network facts the editor connection announces: its IPv4 addresses and host
// name, and the text form of an IPv4 address.
#pragma once

#include <string>

struct sockaddr;

enum { kMaxIPCount = 10, kIPTextSize = 16 };

// Up to ten addresses of the active interfaces, "127.0.0.1" left out; the count found.
int GetIPs(char ips[kMaxIPCount][kIPTextSize]);
// The host name, or the first IPv4 address when the name cannot be read.
std::string GetHostName();
// Dotted-decimal text of an IPv4 socket address.
std::string InAddrToIP(const sockaddr* address);

// Network start-up and shut-down hooks of the platform; nothing is needed here.
void NetworkInitialize();
void NetworkCleanup();
