// Registration of the internal calls of the networking script classes: Network, NetworkView,
// NetworkPlayer, NetworkViewID, BitStream, MasterServer, Ping and NetworkMessageInfo.
#pragma once

#include <cstddef>

// Registers every row of the table that has a function.
void ExportNetworking();
// The table as it is registered, row by row: the name of each internal call and its function at
// the same place; a row whose engine side is not built yet has a null function and is skipped.
size_t GetNetworkingInternalCalls(const char* const** names, const void* const** functions);
