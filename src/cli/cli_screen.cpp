// cli_screen.cpp: `zevo47 screen [--scale N] OUT`, one copy of the
// calculator's display as a TIFF, EPS or PNG file.
//
// The copy is asked for exactly as CopyDisplay asks (empty receive buffer,
// the screen request, the image; then the line emptied and the pause that
// lets the calculator come to rest). The TIFF and EPS files are byte for
// byte the ones CopyDisplay writes; the PNG is the TIFF's picture.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "cli/cli_commands.h"
#include "cli/cli_file.h"
#include "cli/cli_link.h"
#include "cli/cli_png.h"
#include "core/eps_writer.h"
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

// Asks for the display into image (LCD_BYTES; *got: the bytes that came). Gives a result code.
static int16_t cli_screen_fetch(Link& link, uint8_t* image, uint16_t* got) {
    serial_flush(link);
    serial_listen(link);
    abort_arm();
    uint16_t length = 0;
    int16_t r = link_request_screen(link, g_data_buffer, DATA_BUFFER_SIZE, &length);
    abort_disarm();
    if (r == RES_OK && length == 0) r = RES_BLANK;   // an empty reply: no picture to store
    if (r == RES_OK) lcd_image_take(g_data_buffer, length, image);
    *got = length;
    serial_flush(link);
    serial_pause(link);
    return r;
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
    std::vector<uint8_t> tiff(TIFF_FILE_BYTES);
    tiff_build(image, tiff.data());
    if (format == FORMAT_TIFF) {
        *out = std::move(tiff);
        return true;
    }
    return cli_png_from_tiff(tiff.data(), scale, out) == 0;
}

int cli_screen(CliContext& ctx) {
    std::string out_path = ctx.args.operands[0];
    CliImageFormat format = cli_screen_format(out_path);
    if (format == FORMAT_NONE) return cli_usage(ctx, "%s: the name must end in .tif, .tiff, .eps or .png", out_path.c_str());
    int scale = 2;
    if (const char* s = ctx.args.value("scale")) {
        char* end;
        long v = std::strtol(s, &end, 10);
        if (*s == '\0' || *end != '\0' || v < 1 || v > CLI_PNG_SCALE_MAX)
            return cli_usage(ctx, "--scale takes a whole number from 1 to %d, not '%s'", CLI_PNG_SCALE_MAX, s);
        if (format != FORMAT_PNG) return cli_usage(ctx, "--scale is for .png files only");
        scale = static_cast<int>(v);
    }
    CliOnExists on_exists;
    if (cli_on_exists(ctx, &on_exists) != 0) return CLI_USAGE;
    if (out_path == "-" && cli_out_check_stdout(ctx, CLI_OUT_DATA) != 0) return CLI_NOT_DONE;
    Link* link;
    int opened = cli_link_open(ctx, &link);
    if (opened != 0) return opened;
    uint8_t image[LCD_BYTES];
    uint16_t got = 0;
    int16_t r = cli_screen_fetch(*link, image, &got);
    bool silent = cli_link_silent(*link, r);
    if (!silent) cli_link_report(ctx, *link, r);
    if (r == RES_OK && got < LCD_BYTES) {
        // Stored as CopyDisplay stores it (blank where it ends), but not called complete.
        cli_error(ctx, CLI_NOT_DONE, "the calculator sent %u of the screen's %d bytes; the rest is blank", got, LCD_BYTES);
        ctx.status = CLI_NOT_DONE;
    }
    std::string device = link_device(*link);
    bool gone = serial_hung_up(*link);
    cli_link_close(link);
    static const char* const labels[] = {"", "TIFF", "EPS", "PNG"};
    if (r == RES_BLANK) {
        cli_error(ctx, CLI_NOT_DONE, "the calculator sent an empty screen image");
        r = RES_RECEIVE_FAIL;
    }
    if (r == RES_OK) {
        std::vector<uint8_t> bytes;
        if (!cli_screen_bytes(format, out_path, image, scale, &bytes)) {
            cli_error(ctx, CLI_NOT_DONE, "%s: the PNG could not be made", out_path.c_str());
            r = RES_DISK_ERROR;
        } else {
            r = cli_out_whole(ctx, &out_path, on_exists, bytes.data(), bytes.size());
        }
    }
    // On standard output the picture is the output: no result line joins it.
    if (out_path != "-")
        cli_result_label_line(ctx, cli_path_text(out_path), labels[format], r, out_path,
                              r == RES_OK ? cli_file_bytes(ctx, out_path) : -1);
    else if (r != RES_OK)
        ctx.status = CLI_NOT_DONE;
    if (silent) return cli_error(ctx, CLI_NO_LINK, "%s: the calculator does not answer", device.c_str());
    if (gone) return CLI_NO_LINK;
    return ctx.status;
}
