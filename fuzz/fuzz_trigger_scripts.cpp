// libFuzzer target; the work is in harness/trigger_scripts.h.
#include "harness/target.h"
#include "harness/trigger_scripts.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The datagen writers write its fixtures. Each input runs a whole game
    // and reaches tens of thousands of features, and libFuzzer's entropic
    // schedule updated their frequencies for every input: 38 % of the CPU
    // (perf); without it 400 inputs took 15.5 instead of 23.8 CPU seconds.
    fuzztarget::Init(argc, argv, fuzztarget::Fixtures::OnDisk, {"-entropic=0"});
    // The game starts here, not in the first input: under load its start
    // outlasted -timeout.
    if (!fuzzharness::StartTriggerFixture()) fuzzenv::Fail("the fixture game does not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::RunTriggerScripts(data, size);
    fuzztarget::EndInput();
    return 0;
}
