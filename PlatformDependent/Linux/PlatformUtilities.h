// The small operations through which the player reaches the system: where the application and
// its executable are, the loaded libraries and their sizes, the clipboard, the proxy for a URL,
// opening a URL with its default handler, locating a native plug-in, an MD5 digest and the
// processor-feature record.
// The application path (GetApplicationPath, Runtime/Misc/SystemPaths.h) is the executable's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The application path without its last component.
std::string GetApplicationFolder();
std::string GetApplicationExecutablePath();
// -1 when the file cannot be read.
int64_t GetApplicationExecutableFileSize();
// Every loaded image's path, in the loader's order (the executable first).
std::vector<std::string> GetLoadedDylibs();
// The sum of those files' sizes; unreadable ones count 0.
int64_t GetLoadedDylibFileSize();

// The system clipboard's text as UTF-8; empty when it holds none.
std::string GetCopyBuffer();
// Replaces the clipboard's contents with the text (up to its first zero byte).
void SetCopyBuffer(const std::string& text);

// From the environment's proxy settings for the URL's scheme; false without a proxy.
bool GetProxyForURL(const std::string& url, std::string& proxy, std::string& credentials);
// Starts "xdg-open" with the URL as its one argument (never through a shell); false when the
// URL is empty or the program cannot be started.
bool OpenURL(const std::string& url);

// The plug-in's executable: "<name>.bundle" in the contents folder's "Plugins", else the
// bare name for the loader's own search. The result points into a buffer each call overwrites.
const char* FindPluginExecutable(const char* pluginName);
std::string BundlePathToExecutablePath(const std::string& path);

// The MD5 digest of the bytes; always true.
bool ComputeMD5Hash(const uint8_t* bytes, size_t length, uint8_t digest[16]);

// Processor features are not detected: every flag stays false.
struct CPUInfo
{
    CPUInfo() { m_Initialized = true; }

    static bool m_IsSSESupported;
    static bool m_IsSSE2Supported;
    static bool m_IsSSE3Supported;
    static bool m_IsSupplementalSSE3Supported;
    static bool m_IsSSE41Supported;
    static bool m_IsSSE42Supported;
    static bool m_IsAVXSupported;
    static bool m_IsAVX2Supported;
    static bool m_IsAVX512Supported;
    static bool m_IsFP16CSupported;
    static bool m_IsFMASupported;
    static bool m_IsNEONSupported;
    static int m_CPUIDFeatures;
    static bool m_Initialized;
};
