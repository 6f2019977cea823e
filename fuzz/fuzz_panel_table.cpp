// libFuzzer target; the work is in harness/panel_table.h, shared with the regression test.
#include "harness/drawing_setup.h"
#include "harness/panel_table.h"
#include "harness/target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzztarget::Init(argc, argv, fuzztarget::Fixtures::OnDisk);  // the datagen writers write its fixtures
    fuzzharness::InitDrawingTarget(fuzzharness::PreparePanelTable, "fuzz_panel_table: cannot prepare the panels");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::RunPanelTable(data, size);
    fuzztarget::EndInput();
    return 0;
}
