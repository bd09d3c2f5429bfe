// The download size limit and where its value comes from.
#include "Runtime/Serialize/DownloadSizeLimit.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace
{
const uint64_t kDefaultDownloadSizeLimit = 1ull << 30;
// Not read yet: the environment is looked at on first use, after the process has set it up.
const uint64_t kLimitNotRead = 0;

std::atomic<uint64_t> gDownloadSizeLimit(kLimitNotRead);

uint64_t ReadDownloadSizeLimit()
{
    const char* text = getenv("KORVA_DOWNLOAD_SIZE_LIMIT");
    if (text == nullptr || *text == '\0')
        return kDefaultDownloadSizeLimit;
    char* end = nullptr;
    errno = 0;
    const unsigned long long bytes = strtoull(text, &end, 10);
    // Anything but a plain positive number leaves the default.
    if (errno != 0 || *end != '\0' || bytes == 0 || *text == '-')
        return kDefaultDownloadSizeLimit;
    return (uint64_t)bytes;
}
}

uint64_t GetDownloadSizeLimit()
{
    uint64_t limit = gDownloadSizeLimit.load(std::memory_order_acquire);
    if (limit == kLimitNotRead)
    {
        // Two threads may both read the environment; they store the same value.
        uint64_t expected = kLimitNotRead;
        gDownloadSizeLimit.compare_exchange_strong(expected, ReadDownloadSizeLimit(), std::memory_order_acq_rel);
        limit = gDownloadSizeLimit.load(std::memory_order_acquire);
    }
    return limit;
}

void SetDownloadSizeLimit(uint64_t bytes)
{
    // 0 would mean "not read yet": the smallest limit is one byte.
    gDownloadSizeLimit.store(bytes > 0 ? bytes : 1, std::memory_order_release);
}
