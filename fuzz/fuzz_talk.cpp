// libFuzzer target; the work is in harness/talk.h.
#include "harness/target.h"
#include "harness/talk.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzztarget::Init(argc, argv);
    // The headless platform backend is chosen once here, before libFuzzer hands over any input.
    plat::UseHeadlessBackend();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::RunTalk(data, size);
    // Runs after every input, once RunTalk has returned.
    fuzztarget::EndInput();
    return 0;
}
