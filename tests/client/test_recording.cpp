// The recorded packet stream: tick markers, the viewer-id marker, the
// packets as handled, and a record file that cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/client_hooks.h"
#include "client/recording_client.h"
#include "core/packet.h"
#include "support/kept.h"
#include "support/play.h"
#include "support/test_env.h"

namespace recordtest {

namespace {

// Tick value the hook reports; SetUp starts it at 7, so opening the record file writes a tick-7
// marker before any packet.
uint32_t g_Tick = 0;

// Records of a stream: each body's bytes.
std::vector<std::vector<uint8_t>> Records(const std::string& bytes) {
    // Splits the stream into length-prefixed records: a 4-byte length read with GetU32, then that
    // many body bytes; e.g. a 10-byte stream with length 6 yields one 6-byte body and ends with at
    // == 10.
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const uint32_t n = GetU32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
        at += 4;
        // A truncated body stops the walk without copying, so the check below fails on the
        // leftover bytes.
        if (at + n > bytes.size()) break;
        out.emplace_back(bytes.begin() + at, bytes.begin() + at + n);
        at += n;
    }
    EXPECT_EQ(at, bytes.size()) << "the stream ends on a record";
    return out;
}

// A marker record is 6 bytes: 0x40, the kind, then a 32-bit value written by PutU32 at offset 2.
std::vector<uint8_t> Marker(uint8_t kind, uint32_t v) {
    std::vector<uint8_t> m{0x40, kind, 0, 0, 0, 0};
    PutU32(m.data() + 2, v);
    return m;
}

} // namespace

class RecordingTest : public vtest::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Defaults first, so only the tick hook is set for these tests.
        g_ClientHooks = {};
        g_ClientHooks.tickCount = [] { return g_Tick; };
        g_Tick = 7;
    }
    void TearDown() override {
        // Keeping and recording are switched off after each test, since the next one expects
        // record mode off from the start.
        SetKeepReceived(0);
        CloseRecordFile();
        TempDirTest::TearDown();
    }
    vtest::Kept<g_ClientHooks> m_Hooks;
};

TEST_F(RecordingTest, MarkersPrecedeThePacketsOfEachTick) {
    const std::string path = Dir() + "rec.bin";
    ASSERT_EQ(OpenRecordFile(path.c_str()), 1);
    EXPECT_EQ(GetRecordMode(), kRecordOn);
    {
        CRecordingClient c;
        c.SetLoading(0);
        const std::vector<uint8_t> weather{12, 4, 0x10, 0}, clock{11, 1, 0, 2, 3, 4, 5, 0};
        // Both packets at tick 8 share one tick marker; tick 9 gets a fresh marker before its
        // packet.
        g_Tick = 8;
        c.HandlePacket(weather.data(), 4);
        c.HandlePacket(clock.data(), 8);
        g_Tick = 9;
        c.HandlePacket(weather.data(), 4);
    }
    // Closed after the client's scope ends, so the file holds everything the client wrote.
    CloseRecordFile();
    EXPECT_EQ(GetRecordMode(), kRecordOff);
    // Tick 7 and the viewer-id marker (id -1 as 0xFFFFFFFF) come first, before any packet is
    // handled.
    const std::vector<std::vector<uint8_t>> want{Marker(0, 7),
                                                 Marker(5, 0xFFFFFFFFu),
                                                 Marker(0, 8),
                                                 {12, 4, 0x10, 0},
                                                 {11, 1, 0, 2, 3, 4, 5, 0},
                                                 Marker(0, 9),
                                                 {12, 4, 0x10, 0}};
    EXPECT_EQ(Records(vtest::ReadWholeFile(path)), want);
}

TEST_F(RecordingTest, ModeOffWritesNothingAndHandlesAsTheClientDoes) {
    EXPECT_EQ(GetRecordMode(), kRecordOff);
    // Keeping works without recording: the client logs the packet even though nothing is written.
    SetKeepReceived(1);
    CRecordingClient c;
    c.SetLoading(0);
    const std::vector<uint8_t> weather{12, 4, 0x10, 0};
    c.HandlePacket(weather.data(), 4);
    ASSERT_EQ(c.m_Received.size(), 1u);
    EXPECT_EQ(c.m_Received[0].bytes, weather);
}

// The game's client keeps no log of what it handled (a long session would
// hold every packet for ever); a test that asks for the log gets every
// packet, held where it was put while the log grows.
TEST_F(RecordingTest, TheGamesClientKeepsNoPacketLogAndAKeptLogNeverMoves) {
    const std::vector<uint8_t> weather{12, 4, 0x10, 0};
    const uint8_t text[4] = {10, 'h', 'i', 0};
    {
        CRecordingClient c;
        c.SetLoading(0);
        for (int i = 0; i < 1000; ++i) {
            c.HandlePacket(text, 4);
            c.HandlePacket(weather.data(), 4);
        }
        EXPECT_TRUE(c.m_Received.empty());
    }
    SetKeepReceived(1);
    CRecordingClient c;
    c.SetLoading(0);
    // The text packet gets no entry of its own; it goes into textBefore of the next packet, so two
    // packets leave one entry.
    c.HandlePacket(text, 4);
    c.HandlePacket(weather.data(), 4);
    ASSERT_EQ(c.m_Received.size(), 1u);
    // The address is taken before 20000 more packets, to show that growth does not move stored
    // entries.
    const CRecordingClient::Received* first = &c.m_Received[0];
    for (int i = 0; i < 20000; ++i) c.HandlePacket(weather.data(), 4);
    ASSERT_EQ(c.m_Received.size(), 20001u);
    EXPECT_EQ(&c.m_Received[0], first) << "the log never moves what it holds";
    EXPECT_EQ(first->textBefore, std::vector<std::string>{"hi"});
    EXPECT_EQ(c.m_Received[20000].bytes, weather);
}

TEST_F(RecordingTest, AnUnwritableFileIsNamedOnceAndTheGameGoesOn) {
    const std::string path = Dir() + "no-such-folder/rec.bin";
    // Stderr is captured to check one line naming both the path and the system's reason.
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenRecordFile(path.c_str()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_NE(err.find("No such file"), std::string::npos) << "the reason: " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(GetRecordMode(), kRecordOff);
    // Built after the failed open, the client still works with recording off.
    CRecordingClient c;  // records nothing, fails nothing
    EXPECT_EQ(c.m_ViewerId, -1);
}

} // namespace recordtest
