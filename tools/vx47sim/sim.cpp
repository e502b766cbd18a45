// sim.cpp: the calculator's side of every exchange.
//
// One state says what the calculator waits for; every packet from the PC is
// judged against it. The PC's own start of a transfer (a variable header or
// a screen request) is always obeyed, whatever the calculator was doing;
// anything else out of turn ends the exchange with a note in the log, as a
// calculator gives up on a confused line. A wait that runs out does the same.
#include "sim.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "simlog.h"

enum SimState {
    ST_IDLE,
    ST_RX_THINK,          // a header was acknowledged; the answer goes out at the deadline
    ST_RX_HOLD,           // a header was acknowledged and is never answered
    ST_RX_WAIT_ACK,       // clear to send or skip sent; the PC acknowledges
    ST_RX_WAIT_DATA,      // data packets of the offered variable
    ST_TX_WAIT_ACK,       // a packet of the calculator's own sending awaits its acknowledge
    ST_TX_WAIT_ANSWER,    // a header was acknowledged; the PC says clear to send or skip
    ST_SCREEN_WAIT_ACK,   // the screen image was sent
};

enum TxStep { STEP_VAR, STEP_DATA, STEP_EOT };

static const char* const sim_state_waits[] = {
    "nothing", "its own answer", "nothing", "an acknowledge", "data",
    "an acknowledge", "clear to send or skip", "an acknowledge",
};

void sim_defaults(SimConfig* cfg)
{
    memset(cfg, 0, sizeof *cfg);
    cfg->machine_id = PKT_ID_CALC;
    cfg->default_answer = ANSWER_ACCEPT;
    cfg->timeout_ms = 3000;
    cfg->screen_length = -1;
    lcdsample_screen(cfg->screen);
}

void sim_note(Sim* sim, uint64_t now_ms, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    simlog_note(sim->log, now_ms - sim->start_ms, format, args);
    va_end(args);
}

// Ends whatever exchange was open; nothing is waited for any more.
static void sim_to_idle(Sim* sim)
{
    sim->state = ST_IDLE;
    sim->deadline_ms = SIM_NEVER;
    sim->item_count = 0;
}

// Waits for the PC from now on, with the time limit.
static void sim_wait(Sim* sim, int state, uint64_t now_ms)
{
    sim->state = state;
    sim->deadline_ms = now_ms + sim->cfg.timeout_ms;
}

// Whether the state is a wait for the PC that has a time limit.
static bool sim_waits_for_pc(const Sim* sim)
{
    return sim->state != ST_IDLE && sim->state != ST_RX_THINK && sim->state != ST_RX_HOLD;
}

// Whether the time limit of a wait for the PC runs now: not while the
// calculator's own bytes are still going out (the limit starts when the
// last has gone), nor while a packet of the PC's is arriving (its bytes
// have the limit one by one).
static bool sim_wait_running(const Sim* sim)
{
    return sim_waits_for_pc(sim) && sim->out_len == 0 && !pkt_parser_busy(&sim->in);
}

void sim_start(Sim* sim, uint64_t now_ms)
{
    pkt_parser_reset(&sim->in);
    sim_to_idle(sim);
    sim->start_ms = now_ms;
    sim->last_activity_ms = now_ms;
    sim->quit = false;
    sim->queue_len = 0;
    sim->out_head = 0;
    sim->out_len = 0;
    sim->tx_packets = 0;
    sim->rx_packets = 0;
    sim->tx_bytes = 0;
    sim->muted_noted = false;
    sim->line_unread = 0;
    sim->press_held = false;
}

void sim_reset(Sim* sim, uint64_t now_ms)
{
    uint64_t start = sim->start_ms;
    memset(sim->cfg.faults, 0, sizeof sim->cfg.faults);
    sim_start(sim, now_ms);
    sim->start_ms = start;   // the log's times go on
}

// Appends bytes to the output; a packet that does not fit is dropped with a note.
static void sim_queue(Sim* sim, const uint8_t* bytes, size_t n, uint64_t now_ms)
{
    if (sim->out_head > 0 && sim->out_head + sim->out_len + n > SIM_OUT_MAX) {
        memmove(sim->out, sim->out + sim->out_head, sim->out_len);
        sim->out_head = 0;
    }
    if (sim->out_head + sim->out_len + n > SIM_OUT_MAX) {
        sim_note(sim, now_ms, "output full: a packet of %zu bytes was not sent", n);
        return;
    }
    memcpy(sim->out + sim->out_head + sim->out_len, bytes, n);
    sim->out_len += n;
}

// Builds, numbers, damages as the fault plan says, logs and queues a packet.
static void sim_send(Sim* sim, uint8_t cmd, const uint8_t* payload, size_t n, uint64_t now_ms)
{
    static uint8_t packet[PKT_MAX];
    uint32_t number = ++sim->tx_packets;
    const uint32_t* faults = sim->cfg.faults;
    size_t len = pkt_build(packet, sim->cfg.machine_id, cmd, payload, n);
    size_t carried = len > 4 ? len - 6 : 0;
    if (faults[FAULT_BAD_ID] == number) {
        packet[0] = SIM_BAD_ID;
        sim_note(sim, now_ms, "fault: CALC #%u goes with machine id %02X", number, SIM_BAD_ID);
    }
    if (faults[FAULT_BAD_COMMAND] == number) {
        packet[1] = SIM_BAD_COMMAND;
        sim_note(sim, now_ms, "fault: CALC #%u goes with command %02X", number,
                 SIM_BAD_COMMAND);
    }
    uint16_t sum = carried ? varimage_word(packet + 4 + carried) : 0;
    if (faults[FAULT_BAD_CHECKSUM] == number) {
        if (carried) {
            sum = static_cast<uint16_t>(sum + 1);
            varimage_put_word(packet + 4 + carried, sum);
            sim_note(sim, now_ms, "fault: CALC #%u goes with a wrong checksum", number);
        } else {
            sim_note(sim, now_ms, "fault: CALC #%u has no checksum to spoil", number);
        }
    }
    simlog_packet(sim->log, now_ms - sim->start_ms, false, number, packet, packet + 4, carried,
                  sum);
    sim_queue(sim, packet, len, now_ms);
}

// Acknowledges the PC's packet. The fault plan may answer it with a checksum
// error instead, which ends the exchange; gives false then.
static bool sim_ack(Sim* sim, uint64_t now_ms)
{
    if (sim->cfg.faults[FAULT_NAK] == sim->rx_packets) {
        sim_note(sim, now_ms, "fault: PC #%u answered with a checksum error", sim->rx_packets);
        sim_send(sim, PKT_ERR, nullptr, 0, now_ms);
        sim_to_idle(sim);
        return false;
    }
    sim_send(sim, PKT_ACK, nullptr, 0, now_ms);
    return true;
}

// The header's name as text for the log (calculator characters as \xNN).
static const char* sim_name_text(const uint8_t* name, size_t n)
{
    static char text[4 * VARIMAGE_NAME_MAX + 1];
    size_t at = 0;
    for (size_t i = 0; i < n && i < VARIMAGE_NAME_MAX; i++) {
        if (name[i] > 0x20 && name[i] < 0x7F)
            text[at++] = static_cast<char>(name[i]);
        else
            at += static_cast<size_t>(snprintf(text + at, sizeof text - at, "\\x%02X", name[i]));
    }
    text[at] = '\0';
    return text;
}

uint8_t sim_answer_for(const SimConfig* cfg, const uint8_t* name, size_t name_len)
{
    for (size_t i = 0; i < cfg->rule_count; i++) {
        const SimRule& r = cfg->rules[i];
        if (r.name_len == name_len && memcmp(r.name, name, name_len) == 0)
            return r.answer;
    }
    return cfg->default_answer;
}

// ---- Receiving from the PC ----------------------------------------------

// Answers the acknowledged header with a refusal (skip code 1) at once.
static void sim_refuse_header(Sim* sim, const char* why, uint64_t now_ms)
{
    sim_note(sim, now_ms, "variable refused: %s", why);
    sim->rx_answer = ANSWER_REFUSE;
    sim->deadline_ms = now_ms;
    sim->state = ST_RX_THINK;
}

// A variable header from the PC: acknowledged, then judged and answered.
static void sim_rx_header(Sim* sim, uint64_t now_ms)
{
    const uint8_t* h = sim->in.payload;
    size_t n = pkt_payload_len(&sim->in);
    bool backup = n >= 3 && h[2] == VARIMAGE_TYPE_BACKUP;
    bool ordinary = !backup && n >= 5 && h[3] >= 1 && h[3] <= VARIMAGE_NAME_MAX &&
                    static_cast<size_t>(h[3]) + 4 == n;
    if (!sim_ack(sim, now_ms))
        return;
    if ((!backup && !ordinary) || n > sizeof sim->rx_header) {
        sim_refuse_header(sim, "malformed variable header", now_ms);
        return;
    }
    memcpy(sim->rx_header, h, n);
    sim->rx_header_len = n;
    sim->rx_backup = backup;
    static const uint8_t backup_name[] = {'B', 'A', 'C', 'K', 'U', 'P'};
    const uint8_t* name = backup ? backup_name : h + 4;
    size_t name_len = backup ? sizeof backup_name : h[3];
    uint8_t answer = sim_answer_for(&sim->cfg, name, name_len);
    size_t data_len = varimage_word(h);
    static const char* const answer_words[] = {"accept", "refuse", "skip", "ignore"};
    sim_note(sim, now_ms, "offered %s, type %02X, %zu data bytes: %s",
             sim_name_text(name, name_len), h[2], data_len, answer_words[answer]);
    if (!backup && varimage_kind_letter(h[2]) == 0) {
        sim_refuse_header(sim, "no such variable type", now_ms);
        return;
    }
    if (answer == ANSWER_ACCEPT && !backup &&
        sim->mem.len + 2 + n + 2 + data_len > CALCMEM_SIZE) {
        sim_refuse_header(sim, "memory full", now_ms);
        return;
    }
    sim->rx_answer = answer;
    if (answer == ANSWER_IGNORE) {
        sim->state = ST_RX_HOLD;
        sim->deadline_ms = SIM_NEVER;
        return;
    }
    sim->state = ST_RX_THINK;
    sim->deadline_ms = now_ms + sim->cfg.think_ms;
}

// The thinking is over: clear to send, or a skip packet with its code.
static void sim_rx_answer(Sim* sim, uint64_t now_ms)
{
    if (sim->rx_answer == ANSWER_ACCEPT) {
        sim_send(sim, PKT_CTS, nullptr, 0, now_ms);
    } else {
        uint8_t code = sim->rx_answer == ANSWER_SKIP ? 2 : 1;
        sim_send(sim, PKT_SKIP, &code, 1, now_ms);
    }
    sim_wait(sim, ST_RX_WAIT_ACK, now_ms);
}

// Keeps a completely received variable in memory and, when asked to, on disk.
static void sim_rx_complete(Sim* sim, uint64_t now_ms)
{
    uint8_t* entry = sim->scratch;
    size_t h = sim->rx_header_len;
    size_t len = 2 + h + sim->rx_len;
    const char* name = sim->rx_backup ? "BACKUP"
                                      : sim_name_text(sim->rx_header + 4, sim->rx_header[3]);
    if (sim->rx_too_large) {
        sim_note(sim, now_ms, "received %s, but it is too large to keep", name);
        return;
    }
    if (sim->rx_backup) {
        varimage_put_word(entry, static_cast<uint16_t>(h));
        memcpy(entry + 2, sim->rx_header, h);
        memcpy(entry + 2 + h, sim->rx_buf, sim->rx_len);
        if (calcmem_put_backup(&sim->mem, entry, len) != 0) {
            sim_note(sim, now_ms, "received a backup of %zu bytes, too large to keep", len);
            return;
        }
    } else {
        size_t d = varimage_word(sim->rx_header);
        if (sim->rx_len != d) {
            sim_note(sim, now_ms, "data of %s: %zu bytes where the header said %zu; not kept",
                     name, sim->rx_len, d);
            return;
        }
        if (calcmem_put(&sim->mem, sim->rx_header, h, sim->rx_buf, d) != 0) {
            sim_note(sim, now_ms, "memory full: %s not kept", name);
            return;
        }
        len += 2;
        varimage_put_word(entry, static_cast<uint16_t>(h));
        memcpy(entry + 2, sim->rx_header, h);
        varimage_put_word(entry + 2 + h, static_cast<uint16_t>(d));
        memcpy(entry + 4 + h, sim->rx_buf, d);
    }
    sim_note(sim, now_ms, "received %s", name);
    if (sim->cfg.store_dir[0] == '\0')
        return;
    char file[64];
    if (calcmem_store(sim->cfg.store_dir, entry, len, file, sizeof file) != 0)
        sim_note(sim, now_ms, "could not store %s: %s", name, strerror(errno));
    else
        sim_note(sim, now_ms, "stored %s as %s", name, file);
}

// A data packet of the offered variable (a backup has three); the last one completes it.
static void sim_rx_data(Sim* sim, uint64_t now_ms)
{
    size_t n = pkt_payload_len(&sim->in);
    if (!sim_ack(sim, now_ms))
        return;
    if (sim->rx_backup) {
        if (sim->rx_len + 2 + n > sizeof sim->rx_buf) {
            sim->rx_too_large = true;
        } else {
            varimage_put_word(sim->rx_buf + sim->rx_len, static_cast<uint16_t>(n));
            memcpy(sim->rx_buf + sim->rx_len + 2, sim->in.payload, n);
            sim->rx_len += 2 + n;
        }
    } else {
        memcpy(sim->rx_buf, sim->in.payload, n);
        sim->rx_len = n;
    }
    if (--sim->rx_blocks_left > 0) {
        sim_wait(sim, ST_RX_WAIT_DATA, now_ms);
        return;
    }
    sim_to_idle(sim);
    sim_rx_complete(sim, now_ms);
}

// ---- The calculator's own sending --------------------------------------

// Sends the next block of the backup as one data packet.
static void sim_tx_backup_block(Sim* sim, uint64_t now_ms)
{
    const uint8_t* b = sim->mem.backup + sim->tx_block_at;
    size_t n = varimage_word(b);
    sim_send(sim, PKT_DATA, b + 2, n, now_ms);
    sim->tx_block_at += 2 + n;
}

// The header of the print-screen variable: 1024 bytes of type 0x14.
static size_t sim_screen_header(uint8_t* out)
{
    static const char name[] = "PRTSCRN";
    varimage_put_word(out, LCDSAMPLE_BYTES);
    out[2] = VARIMAGE_TYPE_SCREEN;
    out[3] = sizeof name - 1;
    memcpy(out + 4, name, sizeof name - 1);
    return 4 + sizeof name - 1;
}

// Offers the next item of the session, or ends it.
static void sim_tx_item(Sim* sim, uint64_t now_ms)
{
    for (; sim->item_at < sim->item_count; sim->item_at++) {
        const SimItem& item = sim->items[sim->item_at];
        if (item.kind == ITEM_SCREEN) {
            size_t n = sim_screen_header(sim->scratch);
            sim_send(sim, PKT_VAR, sim->scratch, n, now_ms);
        } else if (item.kind == ITEM_BACKUP) {
            if (sim->mem.backup_len == 0) {
                sim_note(sim, now_ms, "no backup in memory");
                continue;
            }
            size_t h = varimage_word(sim->mem.backup);
            sim_send(sim, PKT_VAR, sim->mem.backup + 2, h, now_ms);
            sim->tx_block_at = 2 + h;
        } else {
            long at = calcmem_find(&sim->mem, item.name, item.name_len);
            VarEntryView view;
            if (at < 0 || !calcmem_entry(&sim->mem, static_cast<size_t>(at), &view)) {
                sim_note(sim, now_ms, "%s is not in memory",
                         sim_name_text(item.name, item.name_len));
                continue;
            }
            sim_send(sim, PKT_VAR, view.header, view.header_len, now_ms);
        }
        sim->tx_step = STEP_VAR;
        sim_wait(sim, ST_TX_WAIT_ACK, now_ms);
        return;
    }
    if (sim->tx_eot) {
        sim_send(sim, PKT_EOT, nullptr, 0, now_ms);
        sim->tx_step = STEP_EOT;
        sim_wait(sim, ST_TX_WAIT_ACK, now_ms);
        return;
    }
    sim_note(sim, now_ms, "sending done");
    sim_to_idle(sim);
}

// Clear to send came: the data of the current item.
static void sim_tx_data(Sim* sim, uint64_t now_ms)
{
    const SimItem& item = sim->items[sim->item_at];
    if (item.kind == ITEM_SCREEN) {
        sim_send(sim, PKT_DATA, sim->cfg.screen, LCDSAMPLE_BYTES, now_ms);
    } else if (item.kind == ITEM_BACKUP) {
        sim_tx_backup_block(sim, now_ms);
    } else {
        VarEntryView view;
        long at = calcmem_find(&sim->mem, item.name, item.name_len);
        if (at < 0 || !calcmem_entry(&sim->mem, static_cast<size_t>(at), &view)) {
            sim_to_idle(sim);   // memory does not change while sending; kept for safety
            return;
        }
        sim_send(sim, PKT_DATA, view.data, view.data_len, now_ms);
    }
    sim->tx_step = STEP_DATA;
    sim_wait(sim, ST_TX_WAIT_ACK, now_ms);
}

// The PC acknowledged the calculator's packet: on to the next step of the sending.
static void sim_tx_acked(Sim* sim, uint64_t now_ms)
{
    if (sim->tx_step == STEP_VAR) {
        sim_wait(sim, ST_TX_WAIT_ANSWER, now_ms);
        return;
    }
    if (sim->tx_step == STEP_EOT) {
        sim_note(sim, now_ms, "sending done");
        sim_to_idle(sim);
        return;
    }
    const SimItem& item = sim->items[sim->item_at];
    if (item.kind == ITEM_BACKUP && sim->tx_block_at < sim->mem.backup_len) {
        sim_tx_backup_block(sim, now_ms);
        sim_wait(sim, ST_TX_WAIT_ACK, now_ms);
        return;
    }
    sim->item_at++;
    sim_tx_item(sim, now_ms);
}

// A skip packet from the PC: code 2 leaves the variable out, any other ends the sending.
static void sim_tx_skipped(Sim* sim, uint64_t now_ms)
{
    uint8_t code = pkt_payload_len(&sim->in) > 0 ? sim->in.payload[0] : 0;
    if (!sim_ack(sim, now_ms))
        return;
    if (code == 2) {
        sim_note(sim, now_ms, "the PC skipped it");
        sim->item_at++;
        sim_tx_item(sim, now_ms);
        return;
    }
    sim_note(sim, now_ms, "the PC refused it (code %u); sending ends", code);
    sim_to_idle(sim);
}

// Starts the sending of a request.
static void sim_begin(Sim* sim, const SimRequest* request, uint64_t now_ms)
{
    memcpy(sim->items, request->items, request->count * sizeof sim->items[0]);
    sim->item_count = request->count;
    sim->item_at = 0;
    sim->tx_eot = request->eot;
    sim_tx_item(sim, now_ms);
}

// ---- Dispatch -----------------------------------------------------------

// A packet that arrives with no exchange open: the PC starts one, or it is ignored.
static void sim_idle_packet(Sim* sim, uint64_t now_ms)
{
    uint8_t cmd = pkt_cmd(&sim->in);
    if (cmd == PKT_VAR) {
        sim_rx_header(sim, now_ms);
    } else if (cmd == PKT_SCREEN) {
        if (!sim_ack(sim, now_ms))
            return;
        size_t n = sim->cfg.screen_length < 0 ? LCDSAMPLE_BYTES
                                               : static_cast<size_t>(sim->cfg.screen_length);
        memset(sim->scratch, 0, n);
        memcpy(sim->scratch, sim->cfg.screen, n < LCDSAMPLE_BYTES ? n : LCDSAMPLE_BYTES);
        sim_send(sim, PKT_DATA, sim->scratch, n, now_ms);
        sim_wait(sim, ST_SCREEN_WAIT_ACK, now_ms);
    } else if (cmd == PKT_EOT) {
        if (sim_ack(sim, now_ms))
            sim_note(sim, now_ms, "end of transmission from the PC");
    } else {
        sim_note(sim, now_ms, "%s from the PC out of any exchange; ignored", pkt_name(cmd));
    }
}

// A packet that the current wait did not expect.
static void sim_out_of_turn(Sim* sim, uint64_t now_ms)
{
    uint8_t cmd = pkt_cmd(&sim->in);
    const char* waited = sim_state_waits[sim->state];
    sim_to_idle(sim);
    if (cmd == PKT_VAR || cmd == PKT_SCREEN || cmd == PKT_EOT) {
        sim_note(sim, now_ms, "the PC starts anew (%s) while the calculator waited for %s",
                 pkt_name(cmd), waited);
        sim_idle_packet(sim, now_ms);
    } else if (cmd == PKT_ERR) {
        sim_note(sim, now_ms, "the PC reports a wrong checksum; exchange ended");
    } else {
        sim_note(sim, now_ms, "unexpected %s from the PC while waiting for %s; exchange ended",
                 pkt_name(cmd), waited);
    }
}

// Logs a complete packet from the PC, checks its id and checksum and hands it to the open exchange.
static void sim_packet(Sim* sim, uint64_t now_ms)
{
    const PktParser* p = &sim->in;
    uint32_t number = ++sim->rx_packets;
    simlog_packet(sim->log, now_ms - sim->start_ms, true, number, p->head, p->payload,
                  pkt_payload_len(p), pkt_stored_sum(p));
    uint8_t cmd = pkt_cmd(p);
    if (pkt_id(p) != PKT_ID_PC) {
        sim_note(sim, now_ms, "machine id %02X from the PC; exchange ended", pkt_id(p));
        sim_to_idle(sim);
        return;
    }
    if (cmd != PKT_SKIP && !pkt_sum_ok(p)) {
        sim_note(sim, now_ms, "wrong checksum from the PC; exchange ended");
        sim_send(sim, PKT_ERR, nullptr, 0, now_ms);
        sim_to_idle(sim);
        return;
    }
    switch (sim->state) {
    case ST_IDLE:
        sim_idle_packet(sim, now_ms);
        return;
    case ST_RX_WAIT_ACK:
        if (cmd != PKT_ACK)
            break;
        if (sim->rx_answer != ANSWER_ACCEPT) {
            sim_to_idle(sim);
            return;
        }
        sim->rx_blocks_left = sim->rx_backup ? 3 : 1;
        sim->rx_len = 0;
        sim->rx_too_large = false;
        sim_wait(sim, ST_RX_WAIT_DATA, now_ms);
        return;
    case ST_RX_WAIT_DATA:
        if (cmd != PKT_DATA)
            break;
        sim_rx_data(sim, now_ms);
        return;
    case ST_TX_WAIT_ACK:
        if (cmd != PKT_ACK)
            break;
        sim_tx_acked(sim, now_ms);
        return;
    case ST_TX_WAIT_ANSWER:
        if (cmd == PKT_CTS) {
            if (sim_ack(sim, now_ms))
                sim_tx_data(sim, now_ms);
            return;
        }
        if (cmd != PKT_SKIP)
            break;
        sim_tx_skipped(sim, now_ms);
        return;
    case ST_SCREEN_WAIT_ACK:
        if (cmd != PKT_ACK)
            break;
        sim_to_idle(sim);
        return;
    default:   // thinking or holding: the PC went on without the answer
        break;
    }
    sim_out_of_turn(sim, now_ms);
}

// Runs what is due at now: the answer after thinking, time limits, a
// waiting request, the auto press.
static void sim_advance(Sim* sim, uint64_t now_ms)
{
    if (pkt_parser_busy(&sim->in) && now_ms >= sim->in.last_byte_ms + sim->cfg.timeout_ms) {
        sim_note(sim, now_ms, "incomplete packet of %zu bytes dropped", sim->in.got);
        pkt_parser_reset(&sim->in);
    }
    if (sim->state == ST_RX_THINK && now_ms >= sim->deadline_ms) {
        sim_rx_answer(sim, now_ms);
    } else if (sim_wait_running(sim) && now_ms >= sim->deadline_ms) {
        sim_note(sim, now_ms, "no answer from the PC while waiting for %s; exchange ended",
                 sim_state_waits[sim->state]);
        sim_to_idle(sim);
        sim->last_activity_ms = now_ms;   // giving up starts a new quiet period
    }
    if (sim->state != ST_IDLE || pkt_parser_busy(&sim->in))
        return;
    if (sim->queue_len > 0) {
        static SimRequest next;
        next = sim->queue[0];
        sim->queue_len--;
        memmove(sim->queue, sim->queue + 1, sim->queue_len * sizeof sim->queue[0]);
        sim_begin(sim, &next, now_ms);
        return;
    }
    if (sim->cfg.auto_press_ms == 0 || sim->out_len > 0 ||
        now_ms < sim->last_activity_ms + sim->cfg.auto_press_ms)
        return;
    if (sim->line_unread > 0) {
        // Said once, at the moment a press would have come.
        if (!sim->press_held)
            sim_note(sim, now_ms, "auto press held back: the PC has not read the last offer");
        sim->press_held = true;
        return;
    }
    sim->press_held = false;
    sim->last_activity_ms = now_ms;
    if (sim_press(sim) != 0)
        return;
    sim_note(sim, now_ms, "auto press: offering %zu variables", sim->queue[0].count);
    sim_advance(sim, now_ms);
}

void sim_feed(Sim* sim, const uint8_t* bytes, size_t n, uint64_t now_ms)
{
    if (n > 0)
        sim->last_activity_ms = now_ms;
    for (size_t i = 0; i < n; i++) {
        if (pkt_parser_busy(&sim->in) &&
            now_ms >= sim->in.last_byte_ms + sim->cfg.timeout_ms) {
            sim_note(sim, now_ms, "incomplete packet of %zu bytes dropped", sim->in.got);
            pkt_parser_reset(&sim->in);
        }
        if (pkt_parser_push(&sim->in, bytes[i], now_ms))
            sim_packet(sim, now_ms);
    }
    sim_advance(sim, now_ms);
}

void sim_tick(Sim* sim, uint64_t now_ms)
{
    sim_advance(sim, now_ms);
}

uint64_t sim_next_ms(const Sim* sim)
{
    uint64_t next = SIM_NEVER;
    if (sim->state == ST_RX_THINK || sim_wait_running(sim))
        next = sim->deadline_ms;
    if (pkt_parser_busy(&sim->in)) {
        uint64_t gap = sim->in.last_byte_ms + sim->cfg.timeout_ms;
        return gap < next ? gap : next;
    }
    if (sim->state != ST_IDLE)
        return next;
    if (sim->queue_len > 0)
        return 0;
    if (sim->cfg.auto_press_ms != 0 && sim->mem.len > 0 && sim->out_len == 0 &&
        (sim->line_unread == 0 || !sim->press_held)) {
        uint64_t press = sim->last_activity_ms + sim->cfg.auto_press_ms;
        return press < next ? press : next;
    }
    return next;
}

void sim_line_unread(Sim* sim, size_t unread, uint64_t now_ms)
{
    if (unread < sim->line_unread)
        sim->last_activity_ms = now_ms;
    sim->line_unread = unread;
}

// The last of the calculator's bytes has gone out: a wait for the PC starts now.
static void sim_output_gone(Sim* sim, uint64_t now_ms)
{
    if (sim_waits_for_pc(sim))
        sim->deadline_ms = now_ms + sim->cfg.timeout_ms;
}

bool sim_has_output(const Sim* sim)
{
    return sim->out_len > 0;
}

bool sim_take(Sim* sim, SimByte* event, uint64_t now_ms)
{
    if (sim->out_len == 0)
        return false;
    uint8_t byte = sim->out[sim->out_head++];
    if (--sim->out_len == 0) {
        sim->out_head = 0;
        sim_output_gone(sim, now_ms);
    }
    uint64_t number = ++sim->tx_bytes;
    const uint32_t* faults = sim->cfg.faults;
    if (faults[FAULT_SILENT_AFTER] != 0 && number > faults[FAULT_SILENT_AFTER]) {
        if (!sim->muted_noted)
            sim_note(sim, now_ms, "fault: silent after byte %u; %zu bytes not sent",
                     faults[FAULT_SILENT_AFTER], sim->out_len + 1);
        sim->muted_noted = true;
        sim->out_len = 0;
        sim->out_head = 0;
        sim_output_gone(sim, now_ms);
        return false;
    }
    sim->last_activity_ms = now_ms;
    event->kind = OUT_BYTE;
    event->byte = byte;
    if (faults[FAULT_BREAK_AT] == number) {
        event->kind = OUT_BREAK;
        sim_note(sim, now_ms, "fault: a break in place of byte %llu",
                 static_cast<unsigned long long>(number));
    } else if (faults[FAULT_FRAME_ERROR_AT] == number) {
        event->kind = OUT_FRAME_ERROR;
        sim_note(sim, now_ms, "fault: byte %llu goes with a framing error",
                 static_cast<unsigned long long>(number));
    }
    return true;
}

int sim_request(Sim* sim, const SimItem* items, size_t count, bool eot)
{
    if (count == 0 || count > SIM_ITEMS_MAX || sim->queue_len == SIM_QUEUE_MAX)
        return -1;
    SimRequest* r = &sim->queue[sim->queue_len++];
    memcpy(r->items, items, count * sizeof items[0]);
    r->count = count;
    r->eot = eot;
    return 0;
}

void sim_keep_press_set(Sim* sim)
{
    sim->press.count = sim_all_vars(sim, sim->press.items, SIM_ITEMS_MAX);
    sim->press.eot = true;
    sim->press_set = true;
}

int sim_press(Sim* sim)
{
    if (sim->press_set)
        return sim_request(sim, sim->press.items, sim->press.count, true);
    static SimItem items[SIM_ITEMS_MAX];
    return sim_request(sim, items, sim_all_vars(sim, items, SIM_ITEMS_MAX), true);
}

size_t sim_all_vars(const Sim* sim, SimItem* items, size_t max)
{
    size_t count = 0;
    VarEntryView view;
    for (size_t pos = 0; count < max && calcmem_entry(&sim->mem, pos, &view);
         pos += view.size) {
        items[count].kind = ITEM_VAR;
        memcpy(items[count].name, view.name, view.name_len);
        items[count].name_len = view.name_len;
        count++;
    }
    return count;
}

bool sim_idle(const Sim* sim)
{
    return sim->state == ST_IDLE && !pkt_parser_busy(&sim->in) && sim->queue_len == 0 &&
           sim->out_len == 0;
}
