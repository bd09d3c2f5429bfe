// The one-time hardware statistics report: the first time a person runs a game of this player
// on a user account, one form post about the machine goes to the statistics endpoint, if the
// machine-wide settings name one. Nothing waits for it or reads its answer.
#pragma once

#include <cstdint>
#include <string>

class WWW;

// The machine-wide preferences the report reads and writes.
extern const char kHardwareReportDoneKey[];
// The endpoint ("http://host/HWStats.cgi"); nothing is sent while it is unset.
extern const char kHardwareReportURLKey[];
// The text put before the digested values, agreed with the receiving service.
extern const char kHardwareReportSaltKey[];

// What the report says, gathered from the system, the graphics device and the settings.
struct HardwareReportFields
{
    std::string os;
    std::string cpu;
    std::string gfxName;
    std::string gfxVendor;
    std::string gfxVersion;
    std::string gfxDriver;
    int cpuCount = 0;
    int ramMB = 0;
    int vramMB = 0;
    std::string screen;
    uint32_t flags = 0;
    std::string appId;
    std::string build;
};

class HardwareInfoReporter
{
public:
    // Sends the report once per user account, and never in batch or automated mode or while a
    // run is recorded or replayed.
    void ReportHardwareInfo();
    // The same with the run's answers given.
    void ReportHardwareInfo(bool humanControlling, bool runningReproduction);
    // Lets go of a report still in flight.
    void Shutdown();
    // The report in flight; null when none was started or after Shutdown.
    const WWW* GetDownload() const { return m_Download; }

    static HardwareReportFields GatherFields();
    // The form body: the sixteen fields in their fixed order, with the salted digest.
    static std::string FormBody(const HardwareReportFields& fields, const std::string& salt);
    // 32 lower-case hexadecimal digits of the MD5 of salt, os, cpu, gfx name, vendor and version.
    static std::string Digest(const HardwareReportFields& fields, const std::string& salt);

private:
    WWW* m_Download = nullptr;
};

HardwareInfoReporter& GetHardwareInfoReporter();

// Form-encodes one value: a space becomes "+", control bytes, bytes above 0x7E and the form's
// special characters become "%" and two lower-case hexadecimal digits.
std::string EscapeFieldString(const std::string& value);
