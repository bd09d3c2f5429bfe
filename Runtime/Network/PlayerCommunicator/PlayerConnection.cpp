// The player connection; it neither announces itself nor listens yet, so it has no peers.
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
PlayerConnection* gPlayerConnection = nullptr;
}

void PlayerConnection::Initialize(const std::string&, bool)
{
    if (gPlayerConnection == nullptr)
        gPlayerConnection = KORVA_NEW(PlayerConnection, kMemManager)();
}

void PlayerConnection::Cleanup()
{
    if (gPlayerConnection != nullptr)
        KORVA_DELETE(gPlayerConnection, kMemManager);
}

PlayerConnection* PlayerConnection::GetPtr()
{
    return gPlayerConnection;
}
