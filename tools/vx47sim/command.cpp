// command.cpp: parsing settings and control lines.
#include "command.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns words into settings and requests for the simulator. simcmd_run splits a copy of the line,
// picks the action by the first word, and either queues items through simcmd_queue, changes
// sim->cfg through simcmd_answer and simcmd_fault, or acts on the Sim directly. Failures pass
// through simcmd_fail, which replaces the "ok" put into reply at the start. The position of a name
// in this table is the fault's number and its index in cfg->faults, so the order must follow the
// fault constants.
static const char* const simcmd_fault_names[FAULT_COUNT] = {
    "bad-checksum", "bad-id", "bad-command", "nak", "silent-after", "break-at",
    "frame-error-at",
};

// The position of a word is the value stored as the answer, and the loop in simcmd_answer counts
// to 4, so a new word needs both changed.
static const char* const simcmd_answer_names[] = {"accept", "refuse", "skip", "ignore"};

const char* simcmd_fault_name(int fault)
{
    return fault >= 0 && fault < FAULT_COUNT ? simcmd_fault_names[fault] : "?";
}

// Turns a name with \xNN escapes into bytes; gives its length, 0 when
// malformed or longer than a calculator name.
static size_t simcmd_name(const char* text, size_t len, uint8_t out[VARIMAGE_NAME_MAX])
{
    // Reads one byte per round, either a plain character or a four-character escape: "A\x5B" gives
    // the two bytes 'A' and 0x5B. A backslash that does not begin a full \x escape stands for
    // itself. Empty text also gives 0, so callers need one test for both.
    size_t n = 0;
    for (size_t i = 0; i < len; n++) {
        // Tested before the byte is written; a name of exactly VARIMAGE_NAME_MAX bytes leaves the
        // loop before reaching this.
        if (n == VARIMAGE_NAME_MAX)
            return 0;
        if (text[i] == '\\' && i + 4 <= len && text[i + 1] == 'x') {
            if (!isxdigit(static_cast<unsigned char>(text[i + 2])) ||
                !isxdigit(static_cast<unsigned char>(text[i + 3])))
                return 0;
            char hex[3] = {text[i + 2], text[i + 3], 0};
            out[n] = static_cast<uint8_t>(strtol(hex, nullptr, 16));
            // The text moves on by four characters while the loop header still counts one byte.
            i += 4;
            continue;
        }
        out[n] = static_cast<uint8_t>(text[i++]);
    }
    return n;
}

int simcmd_answer(SimConfig* cfg, const char* rule_text)
{
    // The first '=' ends the name, so a name holding that character has to write it as \x3D.
    const char* eq = strchr(rule_text, '=');
    if (!eq || eq == rule_text)
        return -1;
    int answer = -1;
    for (int i = 0; i < 4; i++) {
        if (strcmp(eq + 1, simcmd_answer_names[i]) == 0)
            answer = i;
    }
    if (answer < 0)
        return -1;
    size_t len = static_cast<size_t>(eq - rule_text);
    // Just the bare star sets the default; a variable really named '*' can be given as \x2A, which
    // is four characters long here and becomes an ordinary rule.
    if (len == 1 && rule_text[0] == '*') {
        cfg->default_answer = static_cast<uint8_t>(answer);
        return 0;
    }
    SimRule rule = {};
    rule.name_len = simcmd_name(rule_text, len, rule.name);
    rule.answer = static_cast<uint8_t>(answer);
    if (rule.name_len == 0)
        return -1;
    // Keeps one rule per name, comparing the decoded bytes, so "A" and "\x41" meet in the same
    // rule. Changing a rule comes before the test for a full table and so still works when no slot
    // is left.
    for (size_t i = 0; i < cfg->rule_count; i++) {
        SimRule& r = cfg->rules[i];
        if (r.name_len == rule.name_len && memcmp(r.name, rule.name, rule.name_len) == 0) {
            r.answer = rule.answer;
            return 0;
        }
    }
    if (cfg->rule_count == SIM_RULES_MAX)
        return -1;
    cfg->rules[cfg->rule_count++] = rule;
    return 0;
}

int simcmd_fault(SimConfig* cfg, const char* name, const char* number)
{
    char* end;
    // strtoul reports overflow through errno alone, and does not clear it on success, so an old
    // value has to be removed first.
    errno = 0;
    unsigned long n = strtoul(number, &end, 10);
    // The whole word must be a number: "12x" leaves end at 'x' and is refused. Zero is refused
    // because "fault clear" writes zeros to mean that no fault is set.
    if (*number == '\0' || *end != '\0' || errno != 0 || n == 0 || n > UINT32_MAX)
        return -1;
    for (int i = 0; i < FAULT_COUNT; i++) {
        if (strcmp(name, simcmd_fault_names[i]) == 0) {
            cfg->faults[i] = static_cast<uint32_t>(n);
            return 0;
        }
    }
    return -1;
}

// Splits a line into words at blanks; gives their number (at most max).
static size_t simcmd_words(char* line, char** words, size_t max)
{
    // strtok writes zeros into the line and the words point into it, so the line must be writable
    // and outlive them.
    size_t count = 0;
    for (char* p = strtok(line, " \t\r\n"); p && count < max; p = strtok(nullptr, " \t\r\n"))
        words[count++] = p;
    return count;
}

// Puts the reason into reply; gives -1.
static int simcmd_fail(char* reply, size_t reply_size, const char* format, const char* word)
{
    // The format must take exactly one string. Returning -1 lets callers report and leave in one
    // statement.
    snprintf(reply, reply_size, format, word);
    return -1;
}

// Queues a request; 0, or -1 when too many wait.
static int simcmd_queue(Sim* sim, const SimItem* items, size_t count, bool eot, char* reply,
                        size_t reply_size)
{
    if (sim_request(sim, items, count, eot) != 0)
        return simcmd_fail(reply, reply_size, "%s", "too many requests waiting");
    return 0;
}

// Asks to send the named variables, every one of which must be in memory; 0 or -1.
static int simcmd_send(Sim* sim, char** names, size_t count, char* reply, size_t reply_size)
{
    static SimItem items[SIM_ITEMS_MAX];
    if (count == 0)
        return simcmd_fail(reply, reply_size, "%s", "send needs variable names");
    // The names are checked to the last before anything is queued, so one bad or missing name
    // means that nothing is sent.
    for (size_t i = 0; i < count; i++) {
        items[i].kind = ITEM_VAR;
        items[i].name_len = simcmd_name(names[i], strlen(names[i]), items[i].name);
        if (items[i].name_len == 0)
            return simcmd_fail(reply, reply_size, "bad variable name %s", names[i]);
        if (calcmem_find(&sim->mem, items[i].name, items[i].name_len) < 0)
            return simcmd_fail(reply, reply_size, "no variable named %s", names[i]);
    }
    return simcmd_queue(sim, items, count, true, reply, reply_size);
}

int simcmd_run(Sim* sim, const char* line, uint64_t now_ms, char* reply, size_t reply_size)
{
    char copy[1024];
    // Success needs no further text; a blank line also ends with this "ok" and 0.
    snprintf(reply, reply_size, "ok");
    if (snprintf(copy, sizeof copy, "%s", line) >= static_cast<int>(sizeof copy))
        return simcmd_fail(reply, reply_size, "%s", "line too long");
    // One place more than the item limit, for the verb, so the names passed to simcmd_send fit its
    // items array.
    char* words[SIM_ITEMS_MAX + 1];
    size_t count = simcmd_words(copy, words, SIM_ITEMS_MAX + 1);
    if (count == 0)
        return 0;
    const char* verb = words[0];
    static SimItem items[SIM_ITEMS_MAX];
    if (strcmp(verb, "send") == 0)
        return simcmd_send(sim, words + 1, count - 1, reply, reply_size);
    if (strcmp(verb, "press") == 0) {
        if (sim_press(sim) != 0)
            return simcmd_fail(reply, reply_size, "%s",
                               "nothing to offer, or too many requests waiting");
        return 0;
    }
    if (strcmp(verb, "send-all") == 0) {
        size_t n = sim_all_vars(sim, items, SIM_ITEMS_MAX);
        if (n == 0)
            return simcmd_fail(reply, reply_size, "%s", "memory holds no variables");
        return simcmd_queue(sim, items, n, true, reply, reply_size);
    }
    if (strcmp(verb, "send-backup") == 0) {
        if (sim->mem.backup_len == 0)
            return simcmd_fail(reply, reply_size, "%s", "memory holds no backup");
        items[0].kind = ITEM_BACKUP;
        return simcmd_queue(sim, items, 1, false, reply, reply_size);
    }
    if (strcmp(verb, "print-screen") == 0) {
        items[0].kind = ITEM_SCREEN;
        return simcmd_queue(sim, items, 1, false, reply, reply_size);
    }
    if (strcmp(verb, "answer") == 0) {
        // The count is tested first because words[1] is not set when the verb stands alone.
        if (count != 2 || simcmd_answer(&sim->cfg, words[1]) != 0)
            return simcmd_fail(reply, reply_size, "%s",
                               "answer needs NAME=accept|refuse|skip|ignore");
        return 0;
    }
    if (strcmp(verb, "fault") == 0) {
        // Has to come before the three-word test, which would refuse "fault clear".
        if (count == 2 && strcmp(words[1], "clear") == 0) {
            memset(sim->cfg.faults, 0, sizeof sim->cfg.faults);
            return 0;
        }
        if (count != 3 || simcmd_fault(&sim->cfg, words[1], words[2]) != 0)
            return simcmd_fail(reply, reply_size, "%s", "fault needs a fault name and a number");
        return 0;
    }
    if (strcmp(verb, "reset") == 0) {
        sim_reset(sim, now_ms);
        return 0;
    }
    if (strcmp(verb, "mark") == 0)
        return 0;   // the caller logs every control line
    if (strcmp(verb, "quit") == 0) {
        // Sets a flag that the main loop looks at before its next round; lines already in the pipe
        // behind this one are still run.
        sim->quit = true;
        return 0;
    }
    return simcmd_fail(reply, reply_size, "unknown command %s", verb);
}
