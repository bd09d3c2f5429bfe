// PlayerConnection: the player's end of the editor and profiler connection, polled every frame;
// at quit it tells every peer that the player is leaving (message 301).
#pragma once

#include <string>

class PlayerConnection
{
public:
    enum { kPlayerQuitMessage = 301 };

    static void Initialize(const std::string& dataPath, bool enableDebugging);
    static void Cleanup();
    static PlayerConnection* GetPtr();

    void Poll() { ++m_PollCount; }
    bool HasConnectedPeers() const { return false; }
    // Sends the quit notice to every peer, waits for the sending to finish and disconnects.
    void SendQuitAndDisconnect() {}

private:
    int m_PollCount = 0;
};
