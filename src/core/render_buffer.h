// render_buffer.h: the 32000-byte buffer shared by the text and image
// renderers.
//
// The detokenizer writes its text here from offset 0, a program kept as
// plain text is copied here, the import collects the characters of a number
// here and the printer builds its framed images here. One user at a time.
#pragma once
#include <cstdint>

constexpr uint16_t RENDER_BUFFER_SIZE = 32000;

extern uint8_t g_render_buffer[RENDER_BUFFER_SIZE];

// Copies count bytes from source unchanged into the render buffer from
// offset 0 (at most RENDER_BUFFER_SIZE of them); gives the number copied.
uint16_t render_buffer_copy(const uint8_t* source, uint16_t count);

// Gives the character at offset index of the render buffer (0 past its end).
uint8_t render_buffer_char(uint16_t index);
