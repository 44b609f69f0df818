#ifndef KESTREVANE_STREAMS_SERIAL_H
#define KESTREVANE_STREAMS_SERIAL_H

#include "hal/PinNames.h"
#include "hal/serial_api.h"
#include "rpc/rpc.h"
#include "streams/Stream.h"

namespace kestrevane {

// A stream on the UART that its pins select; 9600 baud 8N1 after construction.
class Serial : public Stream {
public:
    static rpc_class* get_rpc_class() { return &rpc_record; }
    const rpc_method* get_rpc_methods() override { return methods; }
    static rpc_class rpc_record;
    static const rpc_method methods[];

    Serial(PinName tx, PinName rx, const char* name = nullptr);

    void baud(int rate);
    // 1 when a received character waits, else 0.
    int readable();
    // 32 when the transmitter has room, else 0.
    int writeable();

protected:
    int _putc(int c) override;
    int _getc() override;

    serial_t _serial;

private:
    // "new": a port whose stream found no free descriptor is deleted again and answers empty.
    static const char* construct_with_stream(PinName tx, PinName rx, const char* name);
};

}  // namespace kestrevane

#endif
