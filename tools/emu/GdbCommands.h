#ifndef KESTREVANE_TOOLS_EMU_GDB_COMMANDS_H
#define KESTREVANE_TOOLS_EMU_GDB_COMMANDS_H

// One debugger's session as the remote protocol sees it: what each packet does to the target
// and the bytes that answer it, and the stop replies. No sockets and no threads here: the
// server (GdbServer) carries the bytes, and calls these on its one thread.

#include <string>

#include "tools/emu/DebugTarget.h"
#include "tools/emu/gdb_packet.h"

namespace emu {

class GdbCommands {
public:
    explicit GdbCommands(DebugTarget& target) : target_(target) {}

    // A debugger has connected and the CPU was asked to stop for it.
    void attached();
    // True until that stop has come: the debugger's packets wait for it.
    bool attaching() const { return attaching_; }

    struct Outcome {
        std::string reply;     // the bytes to send: the acknowledgement and the answer, if any
        bool goes_on = true;   // false: the session ends once `reply` is sent
    };
    // One item from the debugger.
    Outcome take(const gdb::PacketReader::Item& item);
    // The CPU has stopped: the stop reply to send, "" when the debugger is not waiting for one.
    std::string stopped(StopReason reason);

private:
    std::string answer(const std::string& packet);
    std::string all_registers();
    std::string write_all_registers(const std::string& hex);
    std::string one_register(const std::string& number);
    std::string write_one_register(const std::string& assignment);
    std::string read_memory(const std::string& range);
    std::string write_memory(const std::string& packet);
    std::string breakpoint(const std::string& packet);

    DebugTarget& target_;
    bool running_ = false;
    bool attaching_ = false;  // the stop that the connection asked for has not come yet
    StopReason last_stop_{StopReason::kSignal, kSignalTrap};
};

}  // namespace emu

#endif
