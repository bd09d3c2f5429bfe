// The hardware report: gathered once, posted without waiting, never tried twice on an account.
#include "Runtime/Utilities/HardwareInfoReporter.h"

#include "PlatformDependent/Linux/DisplayServices.h"
#include "PlatformDependent/Linux/PlatformUtilities.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

const char kHardwareReportDoneKey[] = "StandaloneStatsDone";
const char kHardwareReportURLKey[] = "HardwareReportURL";
const char kHardwareReportSaltKey[] = "HardwareReportSalt";

namespace
{
const char kEngineVersion[] = "4.3.3f1";

// The report goes only to a web address: a setting naming a file or another scheme sends nothing.
bool IsWebAddress(const std::string& url)
{
    return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
}
}

std::string EscapeFieldString(const std::string& value)
{
    static const char kDigits[] = "0123456789abcdef";
    static const char kEscaped[] = "!\"#%&'+/:;<=>?@\\";
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value)
    {
        const unsigned char byte = (unsigned char)c;
        if (byte == ' ')
            escaped.push_back('+');
        else if (byte < 0x20 || byte > 0x7E || strchr(kEscaped, byte) != nullptr)
        {
            escaped.push_back('%');
            escaped.push_back(kDigits[byte >> 4]);
            escaped.push_back(kDigits[byte & 0xF]);
        }
        else
            escaped.push_back(c);
    }
    return escaped;
}

HardwareReportFields HardwareInfoReporter::GatherFields()
{
    HardwareReportFields fields;
    fields.os = systeminfo::GetOperatingSystem();
    fields.cpu = systeminfo::GetProcessorType();
    const GraphicsCaps& caps = GetGraphicsCaps();
    fields.gfxName = caps.rendererString;
    fields.gfxVendor = caps.vendorString;
    fields.gfxVersion = caps.fixedVersionString;
    fields.gfxDriver = caps.driverVersionString;
    fields.cpuCount = systeminfo::GetProcessorCount();
    fields.ramMB = systeminfo::GetPhysicalMemoryMB();
    fields.vramMB = (int)caps.videoMemoryMB;

    CGDisplayMode mode;
    CGDisplayCurrentMode(CGMainDisplayID(), mode);
    fields.screen = Format("%i x %i", CGDisplayModeGetNumber(mode, "Width"), CGDisplayModeGetNumber(mode, "Height"));

    fields.flags = 0xC0;
    fields.flags |= CPUInfo::m_IsSSE41Supported ? 0x100 : 0;
    fields.flags |= CPUInfo::m_IsSSE42Supported ? 0x200 : 0;
    fields.flags |= CPUInfo::m_IsAVXSupported ? 0x400 : 0;
    fields.flags |= CPUInfo::m_IsSSE3Supported ? 0x1000 : 0;
    fields.flags |= CPUInfo::m_IsSupplementalSSE3Supported ? 0x2000 : 0;
    fields.flags |= CPUInfo::m_IsAVX2Supported ? 0x4000 : 0;
    fields.flags |= CPUInfo::m_IsAVX512Supported ? 0x8000 : 0;
    fields.flags |= CPUInfo::m_IsFP16CSupported ? 0x10000 : 0;
    fields.flags |= CPUInfo::m_IsFMASupported ? 0x20000 : 0;
    fields.flags |= caps.hasNativeDepthTexture ? 0x1000000 : 0;
    fields.flags |= caps.hasNativeShadowMap ? 0x2000000 : 0;

    const PlayerSettings* player = GetPlayerSettingsPtr();
    fields.appId = Format("%s.%s", player != nullptr ? player->GetCompanyName().c_str() : "", player != nullptr ? player->GetProductName().c_str() : "");
    const BuildSettings* build = GetBuildSettingsPtr();
    fields.build = build != nullptr ? build->m_Version.c_str() : "0.0.0";
    return fields;
}

std::string HardwareInfoReporter::Digest(const HardwareReportFields& fields, const std::string& salt)
{
    const std::string text = salt + fields.os + fields.cpu + fields.gfxName + fields.gfxVendor + fields.gfxVersion;
    uint8_t digest[16];
    ComputeMD5Hash(reinterpret_cast<const uint8_t*>(text.data()), text.size(), digest);
    return MD5ToString(digest);
}

std::string HardwareInfoReporter::FormBody(const HardwareReportFields& fields, const std::string& salt)
{
    std::string body;
    body += "os=" + EscapeFieldString(fields.os);
    body += "&cpu=" + EscapeFieldString(fields.cpu);
    body += "&gfxname=" + EscapeFieldString(fields.gfxName);
    body += "&gfxvendor=" + EscapeFieldString(fields.gfxVendor);
    body += "&gfxversion=" + EscapeFieldString(fields.gfxVersion);
    body += "&gfxdriver=" + EscapeFieldString(fields.gfxDriver);
    body += "&cpucount=" + std::to_string(fields.cpuCount);
    body += "&ram=" + std::to_string(fields.ramMB);
    body += "&vram=" + std::to_string(fields.vramMB);
    body += "&screen=" + EscapeFieldString(fields.screen);
    body += "&platform=1";
    body += "&flags=" + std::to_string(fields.flags);
    body += "&hash=" + Digest(fields, salt);
    body += "&appId=" + EscapeFieldString(fields.appId);
    body += std::string("&korva=") + kEngineVersion;
    // Stored data: escaped so that it can add no field of its own.
    body += "&build=" + EscapeFieldString(fields.build);
    return body;
}

void HardwareInfoReporter::ReportHardwareInfo()
{
    ReportHardwareInfo(IsHumanControllingUs(), RunningReproduction());
}

void HardwareInfoReporter::ReportHardwareInfo(bool humanControlling, bool runningReproduction)
{
    if (runningReproduction || !humanControlling || GetGlobalBoolPreference(kHardwareReportDoneKey, false))
        return;
    const std::string url = GetGlobalPreference(kHardwareReportURLKey);
    if (url.empty())
        return;
    if (!IsWebAddress(url))
    {
        ErrorString(Format("Hardware report: the setting %s is not an http or https address; nothing is sent", kHardwareReportURLKey));
        return;
    }
    // Set before anything else, so that a report that fails is never tried again.
    SetGlobalBoolPreference(kHardwareReportDoneKey, true);
    const std::string body = FormBody(GatherFields(), GetGlobalPreference(kHardwareReportSaltKey));
    WWW::WWWHeaders headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    Shutdown();
    m_Download = WWW::Create(url.c_str(), body.c_str(), (int)body.size(), headers, false);
}

void HardwareInfoReporter::Shutdown()
{
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

HardwareInfoReporter& GetHardwareInfoReporter()
{
    static HardwareInfoReporter reporter;
    return reporter;
}
