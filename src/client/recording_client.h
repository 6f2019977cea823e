#pragma once
// The client the game host creates: a CClient that can write every packet
// it handles into a recording (packet_record.h), interleaved with markers of
// the game tick and of the viewer id.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "client/client.h"
// The recording itself: what users of the recording client switch and read.
#include "client/packet_record.h"

class CRecordingClient : public CClient {
public:
    CRecordingClient();
    ~CRecordingClient() override = default;

    // Slot 0: the receiving entry. Each pending text line is handled once
    // as a text packet, then the packet with its table length, then the
    // lines are cleared.
    void Send(const uint8_t* packet, int target) override;
    using CClient::Send;
    void Receive(const uint8_t* packet);
    void HandlePacket(const uint8_t* data, int length) override;
    void SetViewerId(int32_t id);

    std::string m_Spare;
    uint32_t m_Words[3] = {0, 0, 0};

    // Test-visible log of what reached HandlePacket: each packet other than
    // text, whole, with the texts of the text packets since the last one.
    // Kept only while SetKeepReceived(1) is on (tests and the scenario
    // runner ask for it); the game keeps nothing. A deque: a long run never
    // moves what it already holds.
    struct Received {
        std::vector<uint8_t> bytes;
        std::vector<std::string> textBefore;
    };
    std::deque<Received> m_Received;

private:
    std::vector<std::string> m_LogText;
};
