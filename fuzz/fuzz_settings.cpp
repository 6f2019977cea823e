// libFuzzer target; the work is in harness/settings.h, shared with the regression test.
#include "harness/drawing_setup.h"
#include "harness/settings.h"
#include "harness/target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzztarget::Init(argc, argv);
    fuzzharness::InitDrawingTarget(fuzzharness::PrepareSettings, "fuzz_settings: cannot prepare the settings window");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::RunSettings(data, size);
    fuzztarget::EndInput();
    return 0;
}
