// The command line's opening of the link in the process, against the
// simulated calculator: opening leaves the line alone, so that a send of
// one file empties it once (before the file), as the Send screen does.
#include <gtest/gtest.h>
#include <unistd.h>

#include "cli/cli_command.h"
#include "cli/cli_link.h"
#include "core/job_files.h"
#include "core/job_rows.h"
#include "core/link_line.h"
#include "core/result.h"
#include "core/send.h"
#include "platform/clock.h"
#include "support/sim_process.h"
#include "support/varfile_fixture.h"

namespace {

TEST(CliLinkOpen, OpeningDoesNotEmptyTheLineSoOneFileEmptiesItOnce) {
    ASSERT_EQ(access(SIM_PROGRAM.c_str(), X_OK), 0) << SIM_PROGRAM << " is not built";
    clock_set_virtual(false);
    FxDir dir;
    dir.write("X.47N", fx_single(0, "X", fx_bytes(10)));
    SimProcess sim;
    ASSERT_TRUE(sim.start("cli-open", SIM_STORE));
    CliContext ctx{};
    ctx.args.options = {{"port", sim.link}};
    ctx.start_path = dir.path();
    Link* link = nullptr;
    ASSERT_EQ(cli_link_open(ctx, &link), 0);
    EXPECT_EQ(link->serial.flushes, 0u);
    JobRows rows{};
    const JobFile files[] = {{nullptr, "X.47N", 6, "X"}};
    SendOutcome out = send_files(CoreContext{nullptr, nullptr, &rows}, *link, files, 1);
    EXPECT_EQ(out.rows, 1);
    EXPECT_EQ(rows.row[0].status, RES_OK);
    EXPECT_TRUE(out.ended);
    EXPECT_EQ(link->serial.flushes, 1u) << "the line is emptied once, before the file";
    cli_link_close(link);
}

}  // namespace
