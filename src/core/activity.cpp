// activity.cpp: the activity-word table.
#include "core/activity.h"

// Entries stand in the order of the Activity values, because activity_word uses the value itself
// as the index.
static const char* const g_activity_words[] = {
    "Receiving      ", "Sending        ", "Grouping       ",
    "Ungrouping     ", "Storing        ", "Printing       ",
};

const char* activity_word(Activity activity) {
    if (activity < ACTIVITY_RECEIVING || activity > ACTIVITY_PRINTING) return "               ";
    return g_activity_words[activity];
}
