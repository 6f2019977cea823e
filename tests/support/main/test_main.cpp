// The test programs' main: GoogleTest's, but a program started as
// `<test program> --vt-child-body NAME` runs only that child body
// (support/child.h) in its fresh process.
#include <gtest/gtest.h>

#include <cstring>

#include "support/child.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--vt-child-body") == 0) return vtest::RunRegisteredChildBody(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
