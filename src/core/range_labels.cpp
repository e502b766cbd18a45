// range_labels.cpp: the names of a range's values (see range_labels.h).
#include "core/range_labels.h"

static const char* const g_range_labels[RANGE_LABEL_COUNT] = {
    "\xC1" "Min", "\xC1" "Max", "\xC1" "Step", "tMin", "tMax", "tStep", "tPlot",
    "xMin",       "xMax",       "xScl",        "yMin", "yMax", "yScl",  "difTol",
};

const char* range_labels_name(int label) {
    return label >= 0 && label < RANGE_LABEL_COUNT ? g_range_labels[label] : "";
}
