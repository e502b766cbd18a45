// activity.h: the words of the status column while a row is being worked
// on (received, sent, grouped, stored, printed). They are not results: a
// row's status (StatusRow::status) only ever holds a result code
// (core/result.h), and the activity word is shown in its place until the
// result is known.
#pragma once
#include <cstdint>

enum Activity : int16_t {
    ACTIVITY_RECEIVING,
    ACTIVITY_SENDING,
    ACTIVITY_GROUPING,
    ACTIVITY_UNGROUPING,
    ACTIVITY_STORING,
    ACTIVITY_PRINTING,
};

// The activity's word, 15 characters with its blanks, as wide as a
// result's status word so that it covers the one before it.
const char* activity_word(Activity activity);
