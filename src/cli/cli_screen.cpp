// cli_screen.cpp: `zevo47 screen [--every SECONDS [--count N]] [--scale N]
// OUT`, copies of the calculator's display as TIFF, EPS or PNG files.
//
// Each copy is the core's (copy_display_to): asked for exactly as
// CopyDisplay asks (empty receive buffer, the screen request, the image;
// then the line emptied and the pause that lets the calculator come to
// rest). Before the calculator is asked the output file is opened, so a
// missing folder or a name that --on-exists keeps never costs a copy. The
// TIFF and EPS files are byte for byte the ones CopyDisplay writes; the PNG
// is the TIFF's picture. With --every the copies go on (the core's
// copy_display_every) into numbered files, OUT's name with -001, -002, ...
// before its extension, until --count of them or Ctrl-C; with --on-exists
// rename the series takes its next free number, so it goes on in order
// after the files of an earlier run.
#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_link.h"
#include "core/copy_display.h"
#include "core/eps_writer.h"
#include "core/png_image.h"
#include "core/lcd_image.h"
#include "core/link.h"
#include "core/link_line.h"
#include "core/result.h"
#include "core/serial.h"
#include "core/tiff_writer.h"
#include "core/varfile.h"
#include "platform/dosfile.h"
#include "platform/keyboard.h"

enum CliImageFormat { FORMAT_NONE, FORMAT_TIFF, FORMAT_EPS, FORMAT_PNG };

// The format an output name's extension asks for.
static CliImageFormat cli_screen_format(const std::string& path) {
    if (path == "-") return FORMAT_PNG;   // standard output: the picture for a pipe
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return FORMAT_NONE;
    const char* ext = path.c_str() + dot + 1;
    if (strcasecmp(ext, "tif") == 0 || strcasecmp(ext, "tiff") == 0) return FORMAT_TIFF;
    if (strcasecmp(ext, "eps") == 0) return FORMAT_EPS;
    if (strcasecmp(ext, "png") == 0) return FORMAT_PNG;
    return FORMAT_NONE;
}

// The bytes of the file in the format. Gives false when they could not be made.
static bool cli_screen_bytes(CliImageFormat format, const std::string& path, const uint8_t* image, int scale,
                             std::vector<uint8_t>* out) {
    if (format == FORMAT_EPS) {
        DosDateTime now;
        dosfile_now(&now);
        EpsStamp stamp{now.month, now.day, now.year, now.hour, now.minute};
        out->resize(EPS_FILE_BYTES);
        std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        eps_build(base.c_str(), &stamp, image, out->data());
        return true;
    }
    if (format == FORMAT_PNG) return png_image_of_lcd(image, scale, out) == 0;
    out->resize(TIFF_FILE_BYTES);
    tiff_build(image, out->data());
    return true;
}

// The file of number n (from 1) of OUT's series under --every, a name the
// command makes in OUT's folder and so named as every such file is (the
// folder as typed joined with it): "shot.png" -> "./shot-001.png",
// "in/shot.png" -> "in/shot-001.png".
static std::string cli_screen_numbered(const std::string& path, int n) {
    size_t dot = path.rfind('.'), slash = path.rfind('/');
    char number[16];
    std::snprintf(number, sizeof number, "-%03d", n);
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return cli_path_join(dir, path.substr(dir.size(), dot - dir.size()) + number + path.substr(dot));
}

// The number of a name of OUT's series (base "shot.png": "shot-007.png",
// in any case), or 0 for another name.
static int cli_screen_series_number(const std::string& base, const char* name) {
    size_t dot = base.rfind('.');
    std::string stem = base.substr(0, dot) + "-", ext = base.substr(dot);
    size_t n = std::strlen(name);
    if (n <= stem.size() + ext.size() || strncasecmp(name, stem.c_str(), stem.size()) != 0 ||
        strcasecmp(name + n - ext.size(), ext.c_str()) != 0)
        return 0;
    long number = 0;
    for (size_t i = stem.size(); i < n - ext.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 100000000) return 0;
        number = number * 10 + (name[i] - '0');
    }
    return static_cast<int>(number);
}

// The number for the next copy of OUT's series, from n on, when no file is
// to be overwritten: after the highest number its folder holds already, so
// that the series goes on after the copies of an earlier run and stays in
// the order the copies were taken. A folder that cannot be read gives n
// (opening the output says why).
static int cli_screen_free_number(const CliContext& ctx, const std::string& path, int n) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (DIR* d = opendir((dir[0] == '/' ? dir : ctx.start_path + "/" + dir).c_str())) {
        while (dirent* e = readdir(d)) n = std::max(n, cli_screen_series_number(base, e->d_name) + 1);
        closedir(d);
    }
    return n;
}

// One run of the command: its options and the output being made.
struct CliScreenRun {
    CliContext* ctx = nullptr;
    Link* link = nullptr;
    std::string out_path;
    CliImageFormat format = FORMAT_NONE;
    int scale = PNG_IMAGE_SCALE;
    CliOnExists on_exists = ON_EXISTS_FAIL;
    bool numbered = false;
    int copy = 0;         // the copy under way, from 1
    int number = 0;       // the number of the series' file last taken
    CliOutFile out;
    bool open = false;    // out is open
    std::string path;     // the copy's file as it is named
    long long bytes = -1;
    bool reason_said = false;   // the copy's failure was said already: the line's reason would be a false one
};

// Opens the copy's output before the calculator is asked.
static int16_t cli_screen_prepare(void* p) {
    auto* run = static_cast<CliScreenRun*>(p);
    ++run->copy;
    run->path = run->out_path;
    if (run->numbered) {
        // Not to be overwritten: the series takes its next free number.
        run->number = run->on_exists == ON_EXISTS_RENAME ? cli_screen_free_number(*run->ctx, run->out_path, run->number + 1)
                                                         : run->number + 1;
        run->path = cli_screen_numbered(run->out_path, run->number);
    }
    run->bytes = -1;
    run->reason_said = false;
    int opened = cli_out_open(*run->ctx, run->path, run->on_exists, &run->out);
    if (opened == CLI_OUT_SKIPPED) return RES_SKIPPED;
    if (opened != CLI_OUT_OPEN) return RES_NOT_ACCEPTED;
    run->open = true;
    run->path = run->out.path;
    return RES_OK;
}

// Writes the image into the opened output.
static int16_t cli_screen_deliver(void* p, const uint8_t* image, uint16_t got) {
    auto* run = static_cast<CliScreenRun*>(p);
    CliContext& ctx = *run->ctx;
    if (got == 0) {
        cli_error(ctx, CLI_NOT_DONE, "the calculator sent an empty screen image");
        run->reason_said = true;
        return RES_RECEIVE_FAIL;
    }
    if (got < LCD_BYTES) {
        // Stored as CopyDisplay stores it (blank where it ends), but not called complete.
        cli_error(ctx, CLI_NOT_DONE, "the calculator sent %u of the screen's %d bytes; the rest is blank", got, LCD_BYTES);
        ctx.status = CLI_NOT_DONE;
    }
    std::vector<uint8_t> bytes;
    if (!cli_screen_bytes(run->format, run->path, image, run->scale, &bytes)) {
        cli_error(ctx, CLI_NOT_DONE, "%s: the PNG could not be made", run->path.c_str());
        return RES_DISK_ERROR;
    }
    if (cli_out_write(&run->out, bytes.data(), bytes.size()) != 0) {
        int err = errno;
        cli_path_error(ctx, -1, run->path.c_str(), err);
        return err == ENOSPC || err == EDQUOT ? int16_t{RES_DISK_FULL} : int16_t{RES_DISK_ERROR};
    }
    run->open = false;   // committed or removed, and back in the start directory
    if (cli_out_commit(ctx, &run->out) != 0) return cli_interrupted() ? int16_t{RES_ABORT} : int16_t{RES_DISK_ERROR};
    run->bytes = static_cast<long long>(bytes.size());
    return RES_OK;
}

// After each copy: what was not written goes, and the copy's line.
static void cli_screen_finish(void* p, int16_t result) {
    auto* run = static_cast<CliScreenRun*>(p);
    CliContext& ctx = *run->ctx;
    if (run->open) {
        cli_out_abandon(&run->out);
        cli_leave(ctx);
        run->open = false;
    }
    static const char* const labels[] = {"", "TIFF", "EPS", "PNG"};
    // Turned away at once: as a port that would not open, no copy was made.
    if (cli_link_turned_away(*run->link)) return;
    // On standard output the picture is the output: no result line joins it.
    if (run->path != "-")
        cli_result_label_line(ctx, run->path, labels[run->format], result, run->path,
                              result == RES_OK ? run->bytes : -1);
    else if (result != RES_OK)
        ctx.status = CLI_NOT_DONE;
}

int cli_screen(CliContext& ctx) {
    CliScreenRun run;
    run.ctx = &ctx;
    run.out_path = ctx.args.operands[0];
    run.format = cli_screen_format(run.out_path);
    if (run.format == FORMAT_NONE)
        return cli_usage(ctx, "%s: the name must end in .tif, .tiff, .eps or .png", run.out_path.c_str());
    long scale = ctx.args.number("scale", PNG_IMAGE_SCALE), every = ctx.args.number("every", 0),
         count = ctx.args.number("count", 0);
    if (ctx.args.value("scale") && run.format != FORMAT_PNG) return cli_usage(ctx, "--scale is for .png files only");
    if (count && !every) return cli_usage(ctx, "--count is for --every");
    if (every && run.out_path == "-") return cli_usage(ctx, "--every writes numbered files, not standard output");
    run.scale = static_cast<int>(scale);
    run.numbered = every > 0;
    if (cli_on_exists(ctx, &run.on_exists) != 0) return CLI_USAGE;
    if (run.out_path == "-" && cli_out_check_stdout(ctx, CLI_OUT_DATA) != 0) return CLI_NOT_DONE;
    Link* link;
    if (int opened = cli_link_open(ctx, &link)) return opened;
    run.link = link;
    CopyTarget target{cli_screen_prepare, cli_screen_deliver, cli_screen_finish, &run};
    if (every) cli_stop_on_terminate();
    // Nothing is asked of a person, and a copy keeps no rows.
    const CoreContext cx{nullptr, nullptr, nullptr};
    int16_t r;
    if (every) {
        int copies = 0;
        r = copy_display_every(cx, *link, static_cast<uint32_t>(every) * 1000, static_cast<int>(count), 0, target,
                               &copies);
        // Ctrl-C while it waits for the next copy is the end of the run, not an interruption.
        if (r == RES_OK) cli_interrupt_ends_run();
    } else {
        r = copy_display_to(cx, *link, 0, target);
    }
    int status = run.reason_said ? 0 : cli_link_failure(ctx, *link, r);
    cli_link_close(link);
    return status ? status : ctx.status;
}
