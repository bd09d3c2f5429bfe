// Interface addresses through getifaddrs, the host name through gethostname.
#include "Runtime/Network/NetworkUtility.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

int GetIPs(char ips[kMaxIPCount][kIPTextSize])
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return 0;
    int count = 0;
    for (ifaddrs* entry = interfaces; entry != nullptr && count < kMaxIPCount; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        char text[INET_ADDRSTRLEN];
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) == nullptr || strcmp(text, "127.0.0.1") == 0)
            continue;
        const size_t length = strnlen(text, kIPTextSize - 1);
        memcpy(ips[count], text, length);
        ips[count][length] = '\0';
        ++count;
    }
    freeifaddrs(interfaces);
    return count;
}

std::string GetHostName()
{
    char name[256];
    if (gethostname(name, sizeof(name)) == 0)
    {
        name[sizeof(name) - 1] = '\0';
        return name;
    }
    char ips[kMaxIPCount][kIPTextSize];
    return GetIPs(ips) > 0 ? std::string(ips[0]) : std::string("0.0.0.0");
}

std::string InAddrToIP(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    if (address != nullptr)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof(text));
    return text;
}

void NetworkInitialize()
{
}

void NetworkCleanup()
{
}
