// net_port_none.cpp: network ports in a program built without them
// (-DZEVO_NETWORK=OFF): a network address is recognised and refused with
// its reason, so it is never taken for a file name.
#include "platform/net_port.h"

SerialPort* net_port_open(const char*, SerialFault* fault) {
    serial_fault_set(fault, SERIAL_FAULT_NET_UNSUPPORTED);
    return nullptr;
}

bool net_port_is_device(const SerialPort*, const char*) { return false; }
