// libFuzzer target; the work is in harness/journal.h, shared with the regression test.
#include "harness/drawing_setup.h"
#include "harness/journal.h"
#include "harness/target.h"
#include "platform/block_pool.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzztarget::Init(argc, argv);
    fuzzharness::InitDrawingTarget(fuzzharness::PrepareJournal, "fuzz_journal: cannot prepare the journal panel");
    // A long quest text is laid out on a surface as tall as its lines, made
    // again for every line selected: kept and zeroed again instead of mapped,
    // faulted in and unmapped each time (most of such an input).
    plat::KeepFreedBlocks(32u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::RunJournal(data, size);
    fuzztarget::EndInput();
    return 0;
}
