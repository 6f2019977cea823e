// Replays what the hud_block fuzz target found and its seeds, so a fixed
// finding stays fixed without clang. The folders are found from the source
// tree's golden folder: the test runs in a scratch folder, and a unity
// build may leave __FILE__ relative.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../../fuzz/harness/hud_block.h"
#include "support/image_check.h"
#include "support/test_env.h"

namespace test_regress_hud_block {

struct Input {
    std::string name, bytes;
};

std::vector<Input> Inputs(const std::string& folder) {
    std::vector<Input> out;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(vtest::GoldenDir()) / ".." / ".." / folder;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        // The seeds only: a fuzz campaign's kept corpus lies in a folder beside them.
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        out.push_back({e.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return out;
}

int Replay(const Input& in) { return fuzzharness::RunHudBlock(reinterpret_cast<const uint8_t*>(in.bytes.data()), in.bytes.size()); }

class RegressHudBlock : public vtest::TempDirTest {};

TEST_F(RegressHudBlock, SavedFindingsAreRefusedOrHandled) {
    const std::vector<Input> found = Inputs("tests/regress/hud_block");
    ASSERT_FALSE(found.empty());
    for (const Input& in : found) {
        SCOPED_TRACE(in.name);
        EXPECT_GE(Replay(in), 0);
    }
}

TEST_F(RegressHudBlock, SeedsAreTakenFromTheTailOfTheirSlotFile) {
    const std::vector<Input> seeds = Inputs("fuzz/corpus/hud_block");
    ASSERT_EQ(seeds.size(), 3u);
    for (const Input& in : seeds) {
        SCOPED_TRACE(in.name);
        EXPECT_EQ(Replay(in), 1);
    }
}

TEST_F(RegressHudBlock, ABlockWithAnOversizedCountIsRefused) {
    std::string in("\x00\x00", 2);
    in += std::string("\x01\x01\x00\x00", 4);  // group 0: 257 skills
    in += std::string(257 * 4 + 32, '\0');
    EXPECT_EQ(fuzzharness::RunHudBlock(reinterpret_cast<const uint8_t*>(in.data()), in.size()), 0);
}

} // namespace test_regress_hud_block
