// range_labels.h: the names of the values of a range (xMin, yScl, θStep
// ...), as the listings print them and the export writes them.
//
// A name is calculator text (θ is character 0xC1) of at most
// RANGE_LABEL_WIDTH characters; a range line shows it from column 9,
// padded with blanks to that width. The labels are numbered in one order,
// which the layouts of each graph mode refer to.
#pragma once
#include <cstdint>

enum RangeLabel : uint8_t {
    RANGE_THETA_MIN, RANGE_THETA_MAX, RANGE_THETA_STEP, RANGE_T_MIN, RANGE_T_MAX, RANGE_T_STEP, RANGE_T_PLOT,
    RANGE_X_MIN, RANGE_X_MAX, RANGE_X_SCL, RANGE_Y_MIN, RANGE_Y_MAX, RANGE_Y_SCL, RANGE_DIF_TOL,
    RANGE_LABEL_COUNT,
};
constexpr int RANGE_LABEL_WIDTH = 7;

// The label's name in calculator characters ("" outside the table).
const char* range_labels_name(int label);
