// The platform utilities over /proc, the dynamic loader's image list, the environment's proxy
// variables and the desktop's default handler.
#include "PlatformDependent/Linux/PlatformUtilities.h"

#include "PlatformDependent/Linux/DisplayServices.h"
#include "PlatformDependent/Linux/SystemOpener.h"

#include <SDL2/SDL.h>

#include <link.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Utilities/PathNameUtility.h"

bool CPUInfo::m_IsSSESupported = false;
bool CPUInfo::m_IsSSE2Supported = false;
bool CPUInfo::m_IsSSE3Supported = false;
bool CPUInfo::m_IsSupplementalSSE3Supported = false;
bool CPUInfo::m_IsSSE41Supported = false;
bool CPUInfo::m_IsSSE42Supported = false;
bool CPUInfo::m_IsAVXSupported = false;
bool CPUInfo::m_IsAVX2Supported = false;
bool CPUInfo::m_IsAVX512Supported = false;
bool CPUInfo::m_IsFP16CSupported = false;
bool CPUInfo::m_IsFMASupported = false;
bool CPUInfo::m_IsNEONSupported = false;
int CPUInfo::m_CPUIDFeatures = 0;
bool CPUInfo::m_Initialized = true;

namespace
{
std::string gPluginPath;
// Host, user and password parts longer than this are not taken.
const size_t kMaxProxyPartLength = 255;

int64_t FileSize(const std::string& path)
{
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return -1;
    return (int64_t)info.st_size;
}

int CollectImage(struct dl_phdr_info* info, size_t, void* data)
{
    std::vector<std::string>& images = *static_cast<std::vector<std::string>*>(data);
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        images.push_back(info->dlpi_name);
    else if (images.empty())
        images.push_back(GetApplicationExecutablePath());
    return 0;
}

std::string ProxyVariableFor(const std::string& url)
{
    const char* names[3] = { nullptr, nullptr, nullptr };
    if (url.compare(0, 8, "https://") == 0)
    {
        names[0] = "https_proxy";
        names[1] = "HTTPS_PROXY";
    }
    else if (url.compare(0, 7, "http://") == 0)
    {
        names[0] = "http_proxy";
        names[1] = "HTTP_PROXY";
    }
    else
        return std::string();
    names[2] = "all_proxy";
    for (const char* name : names)
    {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return std::string();
}

// The URL's host name, without user information, port or the brackets of an IPv6 address.
std::string HostOfURL(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    std::string host = url.substr(schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
    host.resize(std::min(host.find_first_of("/?#"), host.size()));
    const size_t at = host.rfind('@');
    if (at != std::string::npos)
        host = host.substr(at + 1);
    if (!host.empty() && host[0] == '[')
        return host.substr(1, host.find(']') == std::string::npos ? std::string::npos : host.find(']') - 1);
    host.resize(std::min(host.find(':'), host.size()));
    for (char& c : host)
        c = (char)tolower((unsigned char)c);
    return host;
}

// "no_proxy": host names and domain suffixes, separated by commas; "*" names every host.
bool IsExcludedFromProxy(const std::string& url)
{
    const char* value = getenv("no_proxy");
    if (value == nullptr || value[0] == '\0')
        value = getenv("NO_PROXY");
    if (value == nullptr || value[0] == '\0')
        return false;
    const std::string host = HostOfURL(url);
    std::string list = value;
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        entry.erase(0, std::min(entry.find_first_not_of(" \t"), entry.size()));
        entry.resize(std::min(entry.find_last_not_of(" \t") + 1, entry.size()));
        for (char& c : entry)
            c = (char)tolower((unsigned char)c);
        if (!entry.empty() && entry[0] == '.')
            entry.erase(0, 1);
        if (entry == "*")
            return true;
        if (!entry.empty() && (host == entry || (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 && host[host.size() - entry.size() - 1] == '.')))
            return true;
        start = end + 1;
    }
    return false;
}

bool IsASCII(const std::string& text)
{
    for (unsigned char c : text)
    {
        if (c >= 0x80)
            return false;
    }
    return true;
}
}

std::string GetApplicationExecutablePath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, (size_t)length);
}

std::string GetApplicationFolder()
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

int64_t GetApplicationExecutableFileSize()
{
    return FileSize(GetApplicationExecutablePath());
}

std::vector<std::string> GetLoadedDylibs()
{
    std::vector<std::string> images;
    dl_iterate_phdr(&CollectImage, &images);
    return images;
}

int64_t GetLoadedDylibFileSize()
{
    int64_t total = 0;
    for (const std::string& image : GetLoadedDylibs())
    {
        const int64_t size = FileSize(image);
        if (size > 0)
            total += size;
    }
    return total;
}

// SDL's clipboard needs its video subsystem; without a display its offscreen driver keeps the
// text within the process.
std::string GetCopyBuffer()
{
    if (!StartSDLVideo() || !SDL_HasClipboardText())
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string copied = text != nullptr ? text : "";
    SDL_free(text);
    return copied;
}

void SetCopyBuffer(const std::string& text)
{
    if (StartSDLVideo())
        SDL_SetClipboardText(text.c_str());
}

bool GetProxyForURL(const std::string& url, std::string& proxy, std::string& credentials)
{
    proxy.clear();
    credentials.clear();
    if (!IsASCII(url))
        return false;
    std::string value = ProxyVariableFor(url);
    if (value.empty() || IsExcludedFromProxy(url))
        return false;
    const size_t schemeEnd = value.find("://");
    if (schemeEnd != std::string::npos)
        value = value.substr(schemeEnd + 3);
    const size_t pathStart = value.find('/');
    if (pathStart != std::string::npos)
        value.resize(pathStart);

    std::string user;
    std::string password;
    bool hasPassword = false;
    const size_t at = value.rfind('@');
    if (at != std::string::npos)
    {
        const std::string userInfo = value.substr(0, at);
        value = value.substr(at + 1);
        const size_t colon = userInfo.find(':');
        user = userInfo.substr(0, colon);
        if (colon != std::string::npos)
        {
            password = userInfo.substr(colon + 1);
            hasPassword = !password.empty();
        }
    }

    const size_t portStart = value.rfind(':');
    if (portStart == std::string::npos || portStart == 0)
        return false;
    const std::string host = value.substr(0, portStart);
    const std::string portText = value.substr(portStart + 1);
    char* end = nullptr;
    const long port = strtol(portText.c_str(), &end, 10);
    if (portText.empty() || *end != '\0' || port <= 0 || port > 65535 || host.size() > kMaxProxyPartLength)
        return false;
    proxy = host + ":" + std::to_string(port);
    if (!user.empty() && user.size() <= kMaxProxyPartLength)
    {
        credentials = user + ":";
        if (hasPassword && password.size() <= kMaxProxyPartLength)
            credentials += password;
    }
    return !proxy.empty();
}

bool OpenURL(const std::string& url)
{
    // Started without waiting: the handler may run for as long as the browser does.
    return OpenWithSystemHandler(url);
}

std::string BundlePathToExecutablePath(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return std::string();
    if (S_ISREG(info.st_mode))
        return path;
    // A plug-in folder holds its library under the folder's own name.
    const std::string name = GetLastPathNameComponent(DeletePathNameExtension(path));
    const std::string library = AppendPathName(path, "Contents/MacOS/" + name);
    if (stat(library.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return library;
    return std::string();
}

const char* FindPluginExecutable(const char* pluginName)
{
    // The executable's folder is the application's contents folder.
    const std::string bundle = AppendPathNameExtension(AppendPathName(AppendPathName(GetApplicationFolder(), "Plugins"), pluginName), "bundle");
    gPluginPath = BundlePathToExecutablePath(bundle);
    if (gPluginPath.empty())
        return pluginName;
    return gPluginPath.c_str();
}

bool ComputeMD5Hash(const uint8_t* bytes, size_t length, uint8_t digest[16])
{
    unsigned int size = 16;
    EVP_Digest(bytes, length, digest, &size, EVP_md5(), nullptr);
    return true;
}
