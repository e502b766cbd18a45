// render_buffer.cpp: the shared render buffer and its plain accessors.
#include "core/render_buffer.h"

#include <cstring>

uint8_t g_render_buffer[RENDER_BUFFER_SIZE];

uint16_t render_buffer_copy(const uint8_t* source, uint16_t count) {
    if (count > RENDER_BUFFER_SIZE) count = RENDER_BUFFER_SIZE;
    // Skipped at zero, so source may then be null; otherwise it must not overlap the buffer.
    if (count > 0) std::memcpy(g_render_buffer, source, count);
    return count;
}

uint8_t render_buffer_char(uint16_t index) {
    // A 16-bit index can reach 65535; the last byte is at 31999.
    if (index >= RENDER_BUFFER_SIZE) return 0;
    return g_render_buffer[index];
}
