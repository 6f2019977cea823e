// libFuzzer target; the work is in harness/save_list.h, shared with the regression test.
#include "harness/drawing_setup.h"
#include "harness/save_list.h"
#include "harness/target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzztarget::Init(argc, argv, fuzztarget::Fixtures::OnDisk);  // the datagen writers write its fixtures
    fuzzharness::InitDrawingTarget(fuzzharness::PrepareSaveList, "fuzz_save_list: cannot prepare the panels");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::RunSaveList(data, size);
    fuzztarget::EndInput();
    return 0;
}
