// The most bytes a download's body, or the decoded payload of a stream file, may hold. Both are
// what a server says they are, so without a bound a server could make the player fill memory or
// disk: past the limit a download ends and a stream fails, each with a logged error.
#pragma once

#include <cstdint>

// 1 GiB, unless the environment variable "KORVA_DOWNLOAD_SIZE_LIMIT" gives another number of
// bytes (read on first use) or SetDownloadSizeLimit has set one.
uint64_t GetDownloadSizeLimit();
void SetDownloadSizeLimit(uint64_t bytes);
