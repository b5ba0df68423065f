#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform::test {

// An HTTP(S) server on a free port of one loopback address, served from its own thread for the
// lifetime of the object.
class LocalServer {
  public:
    using Routes = std::function<void(httplib::Server&)>;

    explicit LocalServer(const Routes& routes, std::unique_ptr<httplib::Server> server = nullptr,
                         const std::string& host = "127.0.0.1");
    ~LocalServer();

    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool Ok() const { return port_ > 0; }
    int Port() const { return port_; }

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace platform::test
