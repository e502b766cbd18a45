// comment_screen.h: the comment prompt and the comment error box of the
// Modify File Comment screen (screens_run_comment, screens/screens.h).
#pragma once
#include <cstdint>

// The comment prompt, offering old (a file-list entry's comment): gives 0
// and the 42 characters of the field (and a NUL) in out, or -1 on Escape.
int16_t comment_screen_prompt(char* out, const char* old);
// The message box for a file whose comment could not be changed.
void comment_screen_error_box(const char* file_name);
