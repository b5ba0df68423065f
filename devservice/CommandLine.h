#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace devservice {

// The commands of waspparty-service: serve, adduser, confirm, newclient, events.
class CommandLine {
  public:
    // args without the program name; returns the exit code. "serve" runs until SIGINT or
    // SIGTERM.
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

}  // namespace devservice
