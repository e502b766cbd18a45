// link.cpp: packets and the exchange sequences, over the serial driver.
//
// Each function is one step or one whole sequence of the protocol and
// gives the result code of its first failing step. Heads are decoded byte
// by byte; payloads are read only into room they fit.
#include "core/link.h"

#include "core/link_line.h"
#include "core/result.h"
#include "core/serial.h"

const uint8_t LINK_PACKET_ACK[LINK_HEAD_SIZE] = {LINK_ID_PC, CMD_ACK, 0, 0};
const uint8_t LINK_PACKET_CTS[LINK_HEAD_SIZE] = {LINK_ID_PC, CMD_CTS, 0, 0};
const uint8_t LINK_PACKET_ERR[LINK_HEAD_SIZE] = {LINK_ID_PC, CMD_ERR, 0, 0};
const uint8_t LINK_PACKET_EOT[LINK_HEAD_SIZE] = {LINK_ID_PC, CMD_EOT, 0, 0};
const uint8_t LINK_PACKET_SCREEN[LINK_HEAD_SIZE] = {LINK_ID_PC, CMD_SCREEN, 0, 0};
const uint8_t LINK_PACKET_REFUSAL[7] = {LINK_ID_PC, CMD_SKIP, 1, 0, LINK_SKIP_REFUSED, 1, 0};

// Room for the payload of a CMD_SKIP (one reason byte) and its checksum.
static constexpr size_t LINK_SKIP_ROOM = 16;

uint16_t link_sum(const uint8_t* p, size_t n) {
    uint16_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum = static_cast<uint16_t>(sum + p[i]);
    return sum;
}

uint16_t link_sum_check(const uint8_t* p, size_t n) {
    return static_cast<uint16_t>(link_sum(p, n) - link_word(p + n));
}

void link_set_progress(Link& link, LinkProgress observer, void* ctx) {
    link.progress = observer;
    link.progress_ctx = ctx;
}

// Sends length payload bytes from out, or receives them into in, telling
// the progress observer.
static int16_t link_move_payload(Link& link, const uint8_t* out, uint8_t* in, uint16_t length) {
    if (!link.progress) return out ? serial_send(link, out, length) : serial_receive(link, in, length);
    for (uint16_t done = 0; done < length;) {
        uint16_t n = static_cast<uint16_t>(length - done < LINK_PROGRESS_STEP ? length - done : LINK_PROGRESS_STEP);
        int16_t r = out ? serial_send(link, out + done, n) : serial_receive(link, in + done, n);
        if (r != RES_OK) return r;
        done = static_cast<uint16_t>(done + n);
        link.progress(link.progress_ctx, done, length);
    }
    return RES_OK;
}

int16_t link_send_packet(Link& link, uint8_t command, const uint8_t* payload, uint16_t length) {
    uint8_t head[LINK_HEAD_SIZE] = {LINK_ID_PC, command, static_cast<uint8_t>(length & 0xFF),
                                    static_cast<uint8_t>(length >> 8)};
    int16_t r = serial_send(link, head, sizeof head);
    if (r != RES_OK || length == 0) return r;
    r = link_move_payload(link, payload, nullptr, length);
    if (r != RES_OK) return r;
    uint16_t sum = link_sum(payload, length);
    uint8_t tail[LINK_SUM_SIZE] = {static_cast<uint8_t>(sum & 0xFF), static_cast<uint8_t>(sum >> 8)};
    return serial_send(link, tail, sizeof tail);
}

int16_t link_send_ack(Link& link) { return serial_send(link, LINK_PACKET_ACK, LINK_HEAD_SIZE); }
int16_t link_send_cts(Link& link) { return serial_send(link, LINK_PACKET_CTS, LINK_HEAD_SIZE); }
int16_t link_send_err(Link& link) { return serial_send(link, LINK_PACKET_ERR, LINK_HEAD_SIZE); }
int16_t link_send_eot(Link& link) { return serial_send(link, LINK_PACKET_EOT, LINK_HEAD_SIZE); }

int16_t link_read_head(Link& link, LinkPacket* head) {
    uint8_t raw[LINK_HEAD_SIZE];
    int16_t r = serial_receive(link, raw, sizeof raw);
    if (r != RES_OK) return r;
    head->id = raw[0];
    head->command = raw[1];
    head->length = link_word(raw + 2);
    if (head->id != LINK_ID_CALC && head->id != LINK_ID_PC) return RES_BAD_ID;
    return RES_OK;
}

int16_t link_wait_head(Link& link, LinkPacket* head) {
    int16_t r = serial_wait_data(link);
    if (r != RES_OK) return r;
    return link_read_head(link, head);
}

int16_t link_reply(Link& link) {
    LinkPacket head;
    int16_t r = link_read_head(link, &head);
    if (r != RES_OK) return r;
    if (head.command == CMD_ACK) return RES_OK;
    if (head.command == CMD_ERR) return RES_CHECKSUM;
    return RES_BAD_COMMAND;
}

int16_t link_read_payload(Link& link, uint8_t* dest, size_t room, uint16_t length) {
    size_t need = static_cast<size_t>(length) + LINK_SUM_SIZE;
    if (need > room) {
        // Too long for the buffer: fail like a lost byte, so the calculator gives up.
        serial_break(link);
        return RES_RECEIVE_FAIL;
    }
    int16_t r = link_move_payload(link, nullptr, dest, length);
    return r != RES_OK ? r : serial_receive(link, dest + length, LINK_SUM_SIZE);
}

int16_t link_take_payload(Link& link, uint8_t* dest, size_t room, uint16_t length) {
    int16_t r = link_read_payload(link, dest, room, length);
    if (r != RES_OK) return r;
    if (link_sum_check(dest, length) != 0) {
        link_send_err(link);
        return RES_CHECKSUM;
    }
    return link_send_ack(link);
}

int16_t link_end_transfer(Link& link) {
    int16_t r = link_send_eot(link);
    if (r != RES_OK) return r;
    return link_reply(link);
}

int16_t link_refuse(Link& link) {
    int16_t r = serial_send(link, LINK_PACKET_REFUSAL, sizeof LINK_PACKET_REFUSAL);
    if (r != RES_OK) return r;
    return link_reply(link);
}

// Reads the payload of a CMD_SKIP (its checksum is not checked) and
// acknowledges it; *reason gets the reason byte (0 when there is none).
static int16_t link_take_skip(Link& link, const LinkPacket& head, uint8_t* reason) {
    uint8_t payload[LINK_SKIP_ROOM];
    int16_t r = link_read_payload(link, payload, sizeof payload, head.length);
    if (r != RES_OK) return r;
    *reason = head.length > 0 ? payload[0] : 0;
    return link_send_ack(link);
}

// Offers a variable header and runs the calculator's answer to it, read
// after a wait without a time limit: CMD_CTS is acknowledged (0); a
// CMD_SKIP is read and acknowledged (-9 for reason 2, else -8); any other
// command gives -3.
static int16_t link_offer_header(Link& link, const uint8_t* entry) {
    uint16_t header_length = link_word(entry);
    int16_t r = link_send_packet(link, CMD_VAR, entry + 2, header_length);
    if (r != RES_OK) return r;
    r = link_reply(link);
    if (r != RES_OK) return r;
    LinkPacket answer;
    r = link_wait_head(link, &answer);
    if (r != RES_OK) return r;
    if (answer.command == CMD_SKIP) {
        uint8_t reason = 0;
        r = link_take_skip(link, answer, &reason);
        if (r != RES_OK) return r;
        return reason == LINK_SKIP_SKIPPED ? RES_SKIPPED : RES_NOT_ACCEPTED;
    }
    if (answer.command != CMD_CTS) return RES_BAD_COMMAND;
    return link_send_ack(link);
}

int16_t link_send_variable(Link& link, const uint8_t* entry) {
    int16_t r = link_offer_header(link, entry);
    if (r != RES_OK) return r;
    const uint8_t* data_word = entry + 2 + link_word(entry);
    r = link_send_packet(link, CMD_DATA, data_word + 2, link_word(data_word));
    if (r != RES_OK) return r;
    return link_reply(link);
}

int16_t link_send_backup(Link& link, const uint8_t* section, uint16_t length) {
    if (length < 2 || 2u + link_word(section) > length) return RES_INVALID_FILE;
    int16_t r = link_offer_header(link, section);
    if (r == RES_SKIPPED) return RES_NOT_ACCEPTED;   // a backup knows no skip
    if (r != RES_OK) return r;
    // The blocks follow the header, each a length word and its bytes.
    size_t pos = 2u + link_word(section);
    while (pos < length) {
        if (pos + 2 > length) return RES_INVALID_FILE;
        uint16_t block = link_word(section + pos);
        if (pos + 2 + block > length) return RES_INVALID_FILE;
        r = link_send_packet(link, CMD_DATA, section + pos + 2, block);
        if (r != RES_OK) return r;
        r = link_reply(link);
        if (r != RES_OK) return r;
        pos += 2u + block;
    }
    return RES_OK;
}

int16_t link_request_screen(Link& link, uint8_t* image, size_t room, uint16_t* length) {
    *length = 0;
    link.receiver.fault = RECEIVE_FAULT_NONE;
    link.receiver.fault_length = 0;
    int16_t r = serial_send(link, LINK_PACKET_SCREEN, LINK_HEAD_SIZE);
    if (r != RES_OK) return r;
    r = link_reply(link);
    if (r != RES_OK) return r;
    LinkPacket head;
    r = link_read_head(link, &head);
    if (r != RES_OK) return r;
    if (head.command != CMD_DATA) return RES_BAD_COMMAND;
    if (head.length == 0) return link_send_ack(link);
    if (static_cast<size_t>(head.length) + LINK_SUM_SIZE > room) {
        // Kept as the receiver keeps a packet past its room, for the caller to say which length did not fit.
        link.receiver.fault = RECEIVE_FAULT_TOO_LONG;
        link.receiver.fault_length = head.length;
    }
    r = link_take_payload(link, image, room, head.length);
    if (r == RES_OK) *length = head.length;
    return r;
}
