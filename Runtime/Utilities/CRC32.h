// CRC-32 (the reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, final complement) fed in
// runs: CRCBegin, any number of CRCFeed calls, CRCDone.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t CRCBegin();
uint32_t CRCFeed(uint32_t crc, const void* data, size_t size);
uint32_t CRCDone(uint32_t crc);
// The 256 entries of the table, built at compile time, for hashers that feed it themselves.
const uint32_t* CRCTableEntries();
