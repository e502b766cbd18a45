// printer_stream.cpp: the command reader of printed byte streams.
//
// An escape sequence that is not one of the driver's comes back as the
// escape byte alone (PRN_OP_OTHER); the reader then goes on with the byte
// after it, so it always makes progress and never reads past the stream.
#include "core/printer_stream.h"

static constexpr uint8_t ESC = 0x1B;

// Reads a decimal number at *p (up to end); gives false when there is no digit.
static bool prn_number(const uint8_t** p, const uint8_t* end, int* value) {
    const uint8_t* q = *p;
    int v = 0;
    while (q < end && *q >= '0' && *q <= '9' && v < 100000) v = v * 10 + (*q++ - '0');
    if (q == *p) return false;
    *p = q;
    *value = v;
    return true;
}

// Takes n data bytes at *p (as many as there are) into cmd.
static void prn_take(const uint8_t** p, const uint8_t* end, size_t n, PrnCommand* cmd) {
    size_t left = static_cast<size_t>(end - *p);
    cmd->data = *p;
    cmd->length = n < left ? n : left;
    *p += cmd->length;
}

// Reads the PCL sequence after ESC * at p; gives true and fills cmd when
// it is one of the driver's.
static bool prn_pcl(const uint8_t** p, const uint8_t* end, PrnCommand* cmd) {
    const uint8_t* q = *p;
    if (q >= end) return false;
    uint8_t group = *q++;
    int value = 0;
    if (group == 'r' && q < end && *q == 'B') {
        cmd->op = PRN_OP_LJ_END;
        *p = q + 1;
        return true;
    }
    if (!prn_number(&q, end, &value) || q >= end) return false;
    uint8_t final = *q++;
    cmd->value = value;
    if (group == 't' && final == 'R') {
        cmd->op = PRN_OP_LJ_RESOLUTION;
    } else if (group == 'r' && final == 'A') {
        cmd->op = PRN_OP_LJ_START;
    } else if (group == 'b' && final == 'W') {
        cmd->op = PRN_OP_LJ_ROW;
        prn_take(&q, end, static_cast<size_t>(value), cmd);
    } else {
        return false;
    }
    *p = q;
    return true;
}

bool printer_stream_next(PrnReader* reader, PrnCommand* cmd) {
    *cmd = {PRN_OP_END, 0, nullptr, 0};
    const uint8_t* p = reader->at;
    const uint8_t* end = reader->end;
    if (p >= end) return false;
    uint8_t b = *p++;
    cmd->op = PRN_OP_OTHER;
    cmd->value = b;
    if (b == 0x0D) cmd->op = PRN_OP_CR;
    if (b == 0x0A) cmd->op = PRN_OP_LF;
    if (b == 0x0C) cmd->op = PRN_OP_FF;
    if (b == ' ') cmd->op = PRN_OP_SPACE;
    if (b == ESC && p < end) {
        uint8_t c = *p;
        if (c == '2') {
            *cmd = {PRN_OP_EPSON_SPACING, 12, nullptr, 0};
            ++p;
        } else if (c == 'A' && end - p >= 2) {
            *cmd = {PRN_OP_EPSON_SPACING, p[1], nullptr, 0};
            p += 2;
        } else if ((c == 'K' || c == 'L') && end - p >= 3) {
            int n = p[1] | p[2] << 8;
            *cmd = {c == 'K' ? PRN_OP_EPSON_TEXT : PRN_OP_EPSON_IMAGE, n, nullptr, 0};
            p += 3;
            prn_take(&p, end, static_cast<size_t>(n), cmd);
        } else if (c == 'E') {
            *cmd = {PRN_OP_LJ_RESET, 0, nullptr, 0};
            ++p;
        } else if (c == '*') {
            const uint8_t* q = p + 1;
            PrnCommand pcl = {PRN_OP_OTHER, 0, nullptr, 0};
            if (prn_pcl(&q, end, &pcl)) {
                *cmd = pcl;
                p = q;
            }
        }
    }
    reader->at = p;
    return true;
}
