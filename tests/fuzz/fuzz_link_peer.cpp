// The calculator's side of the link as arbitrary bytes, under the virtual
// clock (waits for bytes that never come cost nothing). The first byte
// chooses the exchange, the second the PC's decisions, the rest is what
// the calculator sends:
//   0  receiving, as the Receive screen runs it: offers taken, refused or
//      (without a file kind) dropped, data, end of transmission; whatever
//      ends the transfer, the buffer
//      holds whole entries only, each with the data length its header gave
//   1  the screen request of CopyDisplay: the image fits the buffer
//   2  sending an ordinary variable, 3 a backup, 4 the end of a send: the
//      replies, skips and refusals
// Every exchange must end, and with a result code of the link.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/link.h"
#include "core/link_line.h"
#include "core/receive_next.h"
#include "core/result.h"
#include "core/serial.h"
#include "core/varfile.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace {

Link* g_link = nullptr;   // the line the fuzzed calculator is under

struct Stream {
    const uint8_t* data;
    size_t size, pos;
};
Stream g_stream;
SerialPort g_port;

Stream* stream_of(void* ctx) { return static_cast<Stream*>(ctx); }

void fuzz_port_make() {
    g_port.ctx = &g_stream;
    g_port.read = [](SerialPort* p, uint8_t* buf, int max, uint8_t*) {
        Stream* s = stream_of(p->ctx);
        int n = 0;
        while (n < max && s->pos < s->size) buf[n++] = s->data[s->pos++];
        return n;
    };
    g_port.write = [](SerialPort*, uint8_t) { return 1; };
    g_port.pending_out = nullptr;
    g_port.modem = [](SerialPort*) -> uint8_t { return MODEM_DSR; };
    g_port.set_break = [](SerialPort*, bool) {};
    g_port.close = nullptr;
    g_port.rx = WaitSource{-1, 0, [](void* c) { return stream_of(c)->pos < stream_of(c)->size; },
                           [](void* c) -> uint64_t {
                               Stream* s = stream_of(c);
                               return s->pos < s->size ? clock_now_ms() : UINT64_MAX;
                           },
                           &g_stream};
    g_port.tx = WaitSource{-1, 0, [](void*) { return true; }, [](void*) -> uint64_t { return 0; }, &g_stream};
}

bool link_result(int16_t r) {
    return r == RES_OK || r == RES_SKIPPED || r == RES_NOT_ACCEPTED || r == RES_CHECKSUM || r == RES_BAD_ID ||
           r == RES_BAD_COMMAND || r == RES_ABORT || r == RES_SEND_FAIL || r == RES_RECEIVE_FAIL;
}

// The entries from the start of the buffer up to end, walked as the
// receiver lays them: true when they fill it exactly.
bool entries_whole(uint16_t end) {
    size_t pos = 0;
    while (pos < end) {
        if (end - pos < 2) return false;
        size_t h = link_word(g_link->data + pos);
        if (h < 3 || pos + 2 + h > end) return false;
        const uint8_t* header = g_link->data + pos + 2;
        int blocks = header[2] == VT_BACKUP ? LINK_BACKUP_BLOCKS : 1;
        pos += 2 + h;
        for (int b = 0; b < blocks; ++b) {
            if (end - pos < 2) return false;
            size_t d = link_word(g_link->data + pos);
            if (blocks == 1 && d != link_word(header)) return false;
            pos += 2 + d;
            if (pos > end) return false;
        }
    }
    return pos == end;
}

void fuzz_receive(uint8_t decisions) {
    receive_reset(*g_link);
    int16_t r;
    int offers = 0;
    for (;;) {
        r = receive_next(*g_link);
        if (r != RES_OK || !g_link->receiver.pending) break;
        // Refuse when the decision bit of this offer says so; a type
        // without a file kind is taken and dropped, as Receive does.
        if ((decisions >> (offers++ % 8)) & 1) {
            r = link_refuse(*g_link);
            if (!link_result(r)) __builtin_trap();
            return;
        }
        if (kind_of_type(g_link->receiver.pending_type) < 0) g_link->receiver.discard = true;
    }
    if (!link_result(r)) __builtin_trap();
    if (g_link->receiver.write_pos > DATA_BUFFER_SIZE) __builtin_trap();
    if (r == RES_OK && !entries_whole(g_link->receiver.write_pos)) __builtin_trap();
}

void fuzz_screen() {
    // An exact-size buffer, so a byte written past it is caught.
    std::vector<uint8_t> image(1024 + LINK_SUM_SIZE);
    uint16_t length = 0;
    int16_t r = link_request_screen(*g_link, image.data(), image.size(), &length);
    if (!link_result(r)) __builtin_trap();
    if (r == RES_OK && length + LINK_SUM_SIZE > image.size()) __builtin_trap();
}

void fuzz_send(int mode) {
    static const uint8_t entry[] = {0x05, 0x00, 0x04, 0x00, 0x04, 0x01, 'L', 0x04, 0x00, 1, 2, 3, 4};
    static const uint8_t backup[] = {0x05, 0x00, 0x03, 0x00, VT_BACKUP, 0x11, 0x22, 0x02, 0x00, 7, 8,
                                     0x01, 0x00, 9, 0x00, 0x00};
    int16_t r = mode == 2 ? link_send_variable(*g_link, entry)
              : mode == 3 ? link_send_backup(*g_link, backup, sizeof backup)
                          : link_end_transfer(*g_link);
    if (!link_result(r)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    clock_set_virtual(true);
    fuzz_port_make();
    g_link = link_attach(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    g_stream = Stream{data + 2, size - 2, 0};
    serial_attach(*g_link, &g_port);
    int mode = data[0] % 5;
    if (mode == 0) fuzz_receive(data[1]);
    if (mode == 1) fuzz_screen();
    if (mode >= 2) fuzz_send(mode);
    serial_attach(*g_link, nullptr);
    return 0;
}
