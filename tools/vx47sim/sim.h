// sim.h: the simulated calculator, the protocol's other end.
//
// Principles of operation: the calculator is one record driven from outside
// by three calls, all given the current time in milliseconds: sim_feed with
// the bytes that came from the PC, sim_tick when sim_next_ms says a time
// limit or a planned action is due, and sim_take for every byte it wants to
// put on the line. Nothing in here touches a device or the clock, so tests
// run it against byte tables with made-up times.
//
// The calculator receives as the PC sends (variable header, acknowledge,
// clear to send or skip, data, acknowledge, ... end of transmission), sends
// variables, its backup or a print-screen image when asked through
// sim_request (a control command, or the auto press: after a quiet line it
// offers its sample variables as a person pressing SEND would), and answers a screen
// request with its screen image. A transfer the PC starts always wins: a
// variable header or screen request from the PC ends the calculator's own
// sending at once. Each wait for the PC has the time limit cfg.timeout_ms,
// counted from the calculator's last byte on the line; once a packet of the
// PC's has begun, each of its bytes must follow the one before within it.
//
// The auto press keeps out of the way of a transfer the PC starts: the PC
// empties its receive buffer (reading whatever waits) a moment before it
// sends, so an offer is made only after a quiet period without a byte
// either way and without the PC reading, and never while the PC has left
// an earlier one unread (sim_line_unread reports that on a pseudo-terminal).
//
// Fault plan: packets the calculator sends and packets it receives are
// numbered from 1, bytes it sends too (the log shows the packet numbers);
// each fault fires once at its number, until sim_reset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "calcmem.h"
#include "lcdsample.h"
#include "packet.h"

enum SimAnswer : uint8_t {
    ANSWER_ACCEPT = 0,   // clear to send
    ANSWER_REFUSE = 1,   // skip packet, code 1
    ANSWER_SKIP = 2,     // skip packet, code 2
    ANSWER_IGNORE = 3,   // no answer at all
};

enum SimFault {
    FAULT_BAD_CHECKSUM = 0,   // sent packet N: its checksum is one too high
    FAULT_BAD_ID,             // sent packet N: machine id SIM_BAD_ID
    FAULT_BAD_COMMAND,        // sent packet N: command SIM_BAD_COMMAND
    FAULT_NAK,                // received packet N: answered with ERR in place of ACK
    FAULT_SILENT_AFTER,       // nothing more is sent after byte N
    FAULT_BREAK_AT,           // sent byte N becomes a break
    FAULT_FRAME_ERROR_AT,     // sent byte N goes out with a framing error
    FAULT_COUNT,
};

constexpr uint8_t SIM_BAD_ID = 0x13;
constexpr uint8_t SIM_BAD_COMMAND = 0x2A;
constexpr size_t SIM_RULES_MAX = 32;
constexpr size_t SIM_ITEMS_MAX = 512;
constexpr size_t SIM_QUEUE_MAX = 4;
constexpr size_t SIM_OUT_MAX = 2 * PKT_MAX + 64;
constexpr size_t SIM_PATH_MAX = 4096;
constexpr uint64_t SIM_NEVER = UINT64_MAX;

// How to answer a variable of one name ("*" rules are cfg.default_answer).
struct SimRule {
    uint8_t name[VARIMAGE_NAME_MAX];
    size_t name_len;
    uint8_t answer;
};

struct SimConfig {
    uint8_t machine_id;            // of every packet the calculator sends (0x85)
    SimRule rules[SIM_RULES_MAX];
    size_t rule_count;
    uint8_t default_answer;
    uint32_t think_ms;             // before answering an offered variable
    uint32_t timeout_ms;           // each wait for the PC
    uint32_t auto_press_ms;        // quiet line before offering the memory; 0 = never
    uint32_t faults[FAULT_COUNT];  // 0 = off
    long screen_length;            // bytes answered to a screen request; -1 = the image
    uint8_t screen[LCDSAMPLE_BYTES];
    char store_dir[SIM_PATH_MAX];  // where received variables are written; "" = nowhere
};

// One thing to send: a variable of memory (by name, looked up when its turn
// comes), the backup, or the screen as a print-screen variable.
enum SimItemKind : uint8_t { ITEM_VAR, ITEM_BACKUP, ITEM_SCREEN };
struct SimItem {
    uint8_t kind;
    uint8_t name[VARIMAGE_NAME_MAX];
    size_t name_len;
};

// One request: items in order, then end of transmission when eot.
struct SimRequest {
    SimItem items[SIM_ITEMS_MAX];
    size_t count;
    bool eot;
};

// What goes on the line next.
enum SimByteKind : uint8_t { OUT_BYTE, OUT_BREAK, OUT_FRAME_ERROR };
struct SimByte {
    uint8_t kind;
    uint8_t byte;
};

struct Sim {
    SimConfig cfg;
    CalcMem mem;
    PktParser in;
    FILE* log;                 // nullptr = no log
    uint64_t start_ms;

    int state;                 // SimState, in sim.cpp
    uint64_t deadline_ms;      // of the current wait or the thinking
    uint64_t last_activity_ms; // last byte either way
    bool quit;                 // a control command asked to end

    // The variable the PC offers.
    uint8_t rx_header[256];
    size_t rx_header_len;
    uint8_t rx_answer;
    bool rx_backup;
    int rx_blocks_left;
    uint8_t rx_buf[CALCMEM_BACKUP_MAX];
    size_t rx_len;
    bool rx_too_large;

    // The calculator's own sending.
    SimItem items[SIM_ITEMS_MAX];
    size_t item_count;
    size_t item_at;
    size_t tx_block_at;        // offset of the next backup block within the backup entry
    int tx_step;               // what the awaited acknowledge is for
    bool tx_eot;               // the session ends with end of transmission

    // What a press of SEND offers: the memory as loaded (sim_keep_press_set),
    // or, when never set, every variable of memory.
    SimRequest press;
    bool press_set;

    // Requests waiting for the line to be free, first come first served.
    SimRequest queue[SIM_QUEUE_MAX];
    size_t queue_len;

    uint8_t scratch[2 * PKT_MAX];   // a packet or an entry being built
    uint8_t out[SIM_OUT_MAX];
    size_t out_head;
    size_t out_len;

    uint32_t tx_packets;
    uint32_t rx_packets;
    uint64_t tx_bytes;
    bool muted_noted;
    size_t line_unread;        // of the calculator's bytes, those the PC has not read yet
    bool press_held;           // a press was due while the PC had not read the last offer (logged once)
};

void sim_defaults(SimConfig* cfg);
void sim_start(Sim* sim, uint64_t now_ms);      // state, counters, output: all empty
void sim_reset(Sim* sim, uint64_t now_ms);      // also ends any exchange and clears the faults

void sim_feed(Sim* sim, const uint8_t* bytes, size_t n, uint64_t now_ms);
void sim_tick(Sim* sim, uint64_t now_ms);
uint64_t sim_next_ms(const Sim* sim);           // when sim_tick is due; SIM_NEVER

// Tells how many of the calculator's bytes wait unread at the PC's end of
// the line (0 where the line cannot tell). Fewer than before means the PC
// read some, which counts as activity on the line; while any wait, no
// offer is made by the auto press.
void sim_line_unread(Sim* sim, size_t unread, uint64_t now_ms);

bool sim_has_output(const Sim* sim);
bool sim_take(Sim* sim, SimByte* event, uint64_t now_ms);   // false: nothing (more) to send

// Asks to send: items in order, then end of transmission when eot. It starts
// as soon as the line is free and the requests before it are done. Gives 0,
// or -1 when there is nothing to send or SIM_QUEUE_MAX requests wait.
int sim_request(Sim* sim, const SimItem* items, size_t count, bool eot);
// Remembers the variables now in memory as what a press of SEND offers
// (variables received later are kept, but not offered by a press).
void sim_keep_press_set(Sim* sim);
// Asks to send what a press of SEND offers; 0, or -1 as sim_request.
int sim_press(Sim* sim);
// The items for every variable of memory; gives their number.
size_t sim_all_vars(const Sim* sim, SimItem* items, size_t max);

bool sim_idle(const Sim* sim);                  // no exchange, nothing waiting, nothing to send
uint8_t sim_answer_for(const SimConfig* cfg, const uint8_t* name, size_t name_len);

// Log lines: "<seconds> NOTE <text>".
void sim_note(Sim* sim, uint64_t now_ms, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
