// No exception leaves an export: the guard logs it and returns.
#include "frame/export_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "huxhost/host_control.h"
#include "tests/support/work_dir.h"

namespace {

class ExportGuard : public huxtest::WorkDirTest {};

TEST_F(ExportGuard, WhatEscapesIsLoggedWithTheExportsName)
{
    struct Case {
        const char* exportName;
        void (*body)();
        const char* logged;
    };
    // The first two derive from std::exception and are logged with their what() text; the int has
    // none and gets a fixed text. "std::bad_alloc" is the wording of the standard library in use,
    // not one the language fixes.
    const Case cases[] = {
        {"SaveRTDB", [] { throw std::bad_alloc(); }, "SL323: SaveRTDB stopped by an exception: std::bad_alloc"},
        {"HUXLibInit", [] { throw std::runtime_error("no lock"); },
         "SL323: HUXLibInit stopped by an exception: no lock"},
        {"EditProperty", [] { throw 42; }, "SL323: EditProperty stopped by an exception: not a standard exception"},
    };
    for (const Case& c : cases) {
        // Returning from this call is part of the test: an exception that got through would fail
        // it before the log is read.
        RunGuarded(c.exportName, c.body);
        const std::string log = HostReadLog();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

TEST_F(ExportGuard, ABodyThatReturnsLogsNothing)
{
    bool ran = false;
    RunGuarded("GetExtDBInfo", [&] { ran = true; });
    // Without this, a guard that never ran the body would pass too.
    EXPECT_TRUE(ran);
    EXPECT_EQ(HostReadLog().find("stopped by an exception"), std::string::npos);
}

}  // namespace
