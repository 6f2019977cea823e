// Replays what the talk fuzz target found and its seeds, so a fixed finding
// stays fixed without clang.
#include <gtest/gtest.h>

#include "../../../fuzz/harness/talk.h"
#include "support/regress_replay.h"
#include "support/test_env.h"

namespace {

class RegressTalk : public vtest::TempDirTest {};

TEST_F(RegressTalk, SavedFindingsAreRefusedOrHandled) { vtest::ExpectFindingsHandled("talk", fuzzharness::RunTalk); }

TEST_F(RegressTalk, SeedsLoadFromDiskAndFromBothKindsOfPack) {
    vtest::ExpectSeedsLoadEverywhere("talk", fuzzharness::RunTalk);
}

} // namespace
