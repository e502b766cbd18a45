// printer_sink.cpp: the sink in use (see printer_sink.h).
#include "core/printer_sink.h"

static const PrinterSink* g_printer_sink = nullptr;

void printer_set_sink(const PrinterSink* sink) { g_printer_sink = sink; }

const PrinterSink* printer_sink() { return g_printer_sink; }
