/*
 * Puts a Stream on a UART: character transfer, baud rate and status queries pass straight to the
 * serial_api calls on _serial, and the tables at the end expose the port to RPC commands.
 */
#include "streams/Serial.h"

namespace kestrevane {

Serial::Serial(PinName tx, PinName rx, const char* name) : Stream(name), _serial(serial_init(tx, rx)) {}

void Serial::baud(int rate) { serial_baud(_serial, rate); }

int Serial::readable() { return serial_readable(_serial); }

int Serial::writeable() { return serial_writable(_serial); }

int Serial::_putc(int c) {
    serial_putc(_serial, c);
    return c;
}

int Serial::_getc() { return serial_getc(_serial); }

const char* Serial::construct_with_stream(PinName tx, PinName rx, const char* name) {
    Serial* port = Base::construct_object<Serial, PinName, PinName, const char*>(tx, rx, name);
    // The constructor returns no status, so a null _file is the sign of failure; the port is then
    // deleted before the empty answer, which gives the caller no name to delete it by.
    if (port->_file != nullptr) {
        return port->name();
    }
    port->delete_self();
    return "";
}

const rpc_method Serial::methods[] = {
    {"baud", &rpc_method_caller<Serial, int, &Serial::baud>},
    {"readable", &rpc_method_caller<int, Serial, &Serial::readable>},
    {"writeable", &rpc_method_caller<int, Serial, &Serial::writeable>},
    rpc_method_end(&rpc_super<Stream>),
};

rpc_class Serial::rpc_record = rpc_class_with_new<
    &rpc_function_caller<const char*, PinName, PinName, const char*, &Serial::construct_with_stream>>("Serial");

}  // namespace kestrevane
