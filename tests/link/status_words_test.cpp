// The words of the status column: a result's status word, and the activity
// word a row shows while it is worked on. Both are shown as they are, so
// every byte counts; codes that name no result show blanks.
#include <gtest/gtest.h>

#include <string>

#include "core/activity.h"
#include "core/result.h"

namespace {

TEST(StatusWords, ResultsAroundTheEndsAndTheGap) {
    const std::string blank(15, ' ');
    struct Case {
        int16_t code;
        std::string word;
    } cases[] = {
        {-11, blank},           {RES_PRINTER, "Printer error  "}, {RES_CANNOT_OPEN, "Cannot open file"},
        {RES_OK, "Done           "}, {RES_BLANK, blank},               {RES_DISK_ERROR, "Disk error     "},
        {6, blank},             {11, blank},                    {RES_SYNTAX, "Syntax error   "},
        {RES_DIMENSION, "Dimension error"}, {RES_RECEIVE_FAIL, "Receive error  "}, {15, blank},
    };
    for (const Case& c : cases) EXPECT_EQ(result_word(c.code), c.word) << c.code;
}

TEST(StatusWords, ActivityWords) {
    struct Case {
        Activity activity;
        const char* word;
    } cases[] = {
        {ACTIVITY_RECEIVING, "Receiving      "}, {ACTIVITY_SENDING, "Sending        "},
        {ACTIVITY_GROUPING, "Grouping       "},  {ACTIVITY_UNGROUPING, "Ungrouping     "},
        {ACTIVITY_STORING, "Storing        "},   {ACTIVITY_PRINTING, "Printing       "},
    };
    for (const Case& c : cases) EXPECT_STREQ(activity_word(c.activity), c.word) << c.activity;
}

}  // namespace
