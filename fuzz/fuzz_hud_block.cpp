// libFuzzer target; the work is in harness/hud_block.h, shared with the regression test.
#include "harness/hud_block.h"
#include "harness/target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzztarget::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::RunHudBlock(data, size);
    fuzztarget::EndInput();
    return 0;
}
