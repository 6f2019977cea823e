// Replays what the packets fuzz target found and its seeds (recorded
// streams from the datagen writer), so a fixed finding stays fixed without
// clang, and the sanitizer build checks every seed packet's reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../fuzz/harness/packets.h"
#include "core/log.h"
#include "platform/fs.h"
#include "support/regress_replay.h"
#include "support/test_env.h"

namespace test_regress_packets {

class RegressPackets : public vtest::TempDirTest {};

int PlayStream(const uint8_t* data, size_t size) { return fuzzharness::RunPackets(data, size); }

TEST_F(RegressPackets, SavedFindingsAreRefusedOrHandled) { vtest::ExpectFindingsHandled("packets", PlayStream); }

TEST_F(RegressPackets, SeedsPlayThroughTheClientWithAndWithoutLoading) {
    const std::vector<fuzzreplay::Input> seeds = fuzzreplay::Seeds("packets");
    ASSERT_GE(seeds.size(), 3u);
    for (const fuzzreplay::Input& in : seeds) {
        SCOPED_TRACE(in.name);
        EXPECT_EQ(PlayStream(fuzzreplay::Data(in), in.bytes.size()), 1);
    }
}

// A long campaign ran out of memory after 4.5 million inputs: the game logs
// what it refuses, and in the fuzz targets' in-memory file overlay the log
// grew with every input. The end of an input drops it.
TEST_F(RegressPackets, TheLogOfOneInputIsDroppedFromTheFileOverlayAtItsEnd) {
    const std::vector<fuzzreplay::Input> found = fuzzreplay::Findings("packets");
    const auto logged = std::find_if(found.begin(), found.end(), [](const fuzzreplay::Input& in) {
        return in.name == "log_grew_in_memory_across_inputs";
    });
    ASSERT_NE(logged, found.end());
    plat::FileOverlay overlay;
    plat::InstallFileOverlay(&overlay);
    std::string log;
    for (int i = 0; i < 3; ++i) {
        PlayStream(fuzzreplay::Data(*logged), logged->bytes.size());
        EXPECT_TRUE(overlay.Get(kLogFile, &log)) << "the input logs nothing: the test shows nothing";
        EXPECT_FALSE(log.empty());
        fuzzenv::ResetProcessState();
        EXPECT_FALSE(overlay.Contains(kLogFile)) << i;
    }
    plat::InstallFileOverlay(nullptr);
}

} // namespace test_regress_packets
