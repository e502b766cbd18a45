// missing_tool.h: what a test does when an outside program it needs (tmux,
// ghostscript, the libtiff tools) is not installed.
//
// scripts/deps.sh installs every such program, so a missing one is a broken
// machine, not a reason to pass: the test fails and names the program. A
// developer who knowingly runs without it sets ZEVO_ALLOW_MISSING_TOOLS=1,
// and the test is skipped instead, visibly, as a skip.
//
//   void SetUp() override { REQUIRE_TOOL(tmux_available(), "tmux"); }
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// True when ZEVO_ALLOW_MISSING_TOOLS=1 is set.
inline bool missing_tools_allowed() {
    const char* allow = std::getenv("ZEVO_ALLOW_MISSING_TOOLS");
    return allow && std::strcmp(allow, "1") == 0;
}

// In a test body or SetUp: goes on when present holds, else fails (or, with
// the opt-out set, skips) and leaves the function. tool names the program.
#define REQUIRE_TOOL(present, tool)                                                          \
    if (present) {                                                                           \
    } else if (!missing_tools_allowed())                                                     \
        FAIL() << tool << " is not installed (ZEVO_ALLOW_MISSING_TOOLS=1 skips this test)"; \
    else                                                                                     \
        GTEST_SKIP() << tool << " is not installed"
