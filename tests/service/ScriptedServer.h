#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/LocalServer.h"

namespace service::test {

// One request as the scripted server saw it.
struct Received {
    std::string method;
    std::string path;
    std::string query;  // raw, without "?"
    std::string body;
    std::string contentType;
    std::string authorization;
};

struct Reply {
    int status = 200;
    std::string body;
    int delayMilliseconds = 0;
};

// The maker's service as a script on 127.0.0.1: per-path replies, every request recorded.
// Paths without a script answer 404 {"status":"error","message":"NotFound"}.
class ScriptedServer {
  public:
    using Handler = std::function<Reply(const Received&)>;

    ScriptedServer();
    ~ScriptedServer();

    bool Ok() const { return port_ > 0 && running_; }
    std::string Url() const;

    // Takes the service down (nothing listens on its port) and back up on the same port, with
    // the same scripts and the request record kept. Start is false when the port is taken.
    void Stop();
    bool Start();

    void Script(const std::string& path, Reply reply);
    void Script(const std::string& path, Handler handler);

    std::vector<Received> Requests() const;
    size_t Count(const std::string& path) const;
    // The most requests for the path the server held at once.
    int MaxInFlight(const std::string& path) const;

    static std::string PingReply(int ping = 1) {
        return "{\"status\":\"success\",\"data\":{\"ping\":" + std::to_string(ping) + "}}";
    }

  private:
    Reply Handle(const Received& r);
    bool Listen(int port);

    mutable std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
    std::vector<Received> requests_;
    std::map<std::string, int> inFlight_;
    std::map<std::string, int> maxInFlight_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
    bool running_ = false;
};

}  // namespace service::test
