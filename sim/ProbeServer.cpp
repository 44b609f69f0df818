#include "sim/Board.h"

namespace sim {

struct ProbeServer::Impl {};

ProbeServer::ProbeServer(Board&, const std::string&) : impl_(std::make_unique<Impl>()) {}
ProbeServer::~ProbeServer() = default;

}  // namespace sim
