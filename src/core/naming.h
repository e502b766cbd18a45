// naming.h: the rules for the names of new variable files, with the
// calculator's reserved names.
//
// varfile_save (varfile.h) asks the front end (core/frontend.h) in this
// order: a given name that breaks the naming rules (naming_check_given) is
// a bad_name; an existing file a file_exists; a rename asks new_name and
// checks the name with naming_check until it is usable.
#pragma once
#include <cstdint>

#include "core/frontend.h"
#include "core/varfile.h"

// naming_check results and the answers to the naming questions: NAME_* and
// CHOICE_* (core/frontend.h).

// Checks a name against the reserved names and the naming rules for a kind.
int16_t naming_check(const char* name, FileKind kind);
// True when the name is empty or a byte lies outside 0x21 to 0x7E or is "/"
// (which would lead out of the data directory).
bool naming_has_invalid_characters(const char* name);

// The name prompt's rule for a name typed in: a letter first, then
// letters, digits and apostrophes, 1 to 8 characters; letters of either
// case (the prompt folds them to capitals). naming_prompt_char tells
// whether character c may stand at position pos (0 first).
bool naming_prompt_char(uint8_t c, int pos);
// That rule in words, for messages ("a variable's name is " + it).
constexpr const char NAMING_PROMPT_RULE[] = "a letter first, then letters, digits and apostrophes, at most 8";
bool naming_is_prompt_name(const char* name);
// Checks a name that did not come through the name prompt (a received or
// ungrouped variable's) by the prompt's rules and then naming_check, so that
// no stored file gets a name a person could not have typed (".", "..",
// "-rf", "*"): NAME_INVALID for a character the prompt refuses, NAME_NOT_ALPHA
// for a first character that is no letter, else naming_check's result.
int16_t naming_check_given(const char* name, FileKind kind);
