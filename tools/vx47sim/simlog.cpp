// simlog.cpp: writing the line log.
#include "simlog.h"

#include "packet.h"
#include "varimage.h"

static void simlog_time(FILE* log, uint64_t rel_ms)
{
    // The milliseconds are padded to three digits: 12045 gives 12.045, and 7 gives 0.007.
    fprintf(log, "%llu.%03llu", static_cast<unsigned long long>(rel_ms / 1000),
            static_cast<unsigned long long>(rel_ms % 1000));
}

void simlog_packet(FILE* log, uint64_t rel_ms, bool from_pc, uint32_t number,
                   const uint8_t head[4], const uint8_t* payload, size_t n, uint16_t stored_sum)
{
    if (!log)
        return;
    simlog_time(log, rel_ms);
    // The length field is low byte first: 2C 01 prints as len=300. It comes from the header as
    // sent, apart from n, the number of payload bytes printed.
    fprintf(log, " %s #%u %02X %02X %s len=%u", from_pc ? "PC" : "CALC", number, head[0],
            head[1], pkt_name(head[1]), static_cast<unsigned>(head[2] | head[3] << 8));
    if (n > 0) {
        fputs(" data=", log);
        for (size_t i = 0; i < n; i++)
            fprintf(log, i == 0 ? "%02X" : " %02X", payload[i]);
        // The sum is worked out again from the payload, so a wrong stored_sum shows as bad beside
        // its own value. Packets without payload get neither field.
        fprintf(log, " sum=%04X %s", stored_sum,
                varimage_sum(payload, n) == stored_sum ? "ok" : "bad");
    }
    fputc('\n', log);
    fflush(log);
}

void simlog_note(FILE* log, uint64_t rel_ms, const char* format, va_list args)
{
    if (!log)
        return;
    simlog_time(log, rel_ms);
    fputs(" NOTE ", log);
    vfprintf(log, format, args);
    fputc('\n', log);
    fflush(log);
}
