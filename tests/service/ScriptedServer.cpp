/*
 * Runs an HTTP server on a background thread and answers each GET or POST from a table of handlers
 * keyed by path. Requests arrive on the library's own threads, so the handlers, the request record
 * and the in-flight counts share one mutex with the test thread that scripts and queries them.
 * Listen binds before it starts the thread, and Stop joins that thread before the server object is
 * destroyed.
 */
#include "tests/service/ScriptedServer.h"

#include <chrono>
#include <thread>

namespace service::test {

ScriptedServer::ScriptedServer() { Listen(0); }

ScriptedServer::~ScriptedServer() { Stop(); }

bool ScriptedServer::Listen(int port) {
    server_ = std::make_unique<httplib::Server>();
    // One request per connection: a stopped server then leaves no idle connection that the
    // client would try to reuse, and stopping never waits out a keep-alive.
    server_->set_keep_alive_max_count(1);
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Received r;
        r.method = req.method;
        r.path = req.path;
        // The raw target is cut at the first "?", so "/a?x=1&y=2" records "x=1&y=2"; without one
        // the query stays empty.
        if (auto q = req.target.find('?'); q != std::string::npos)
            r.query = req.target.substr(q + 1);
        r.body = req.body;
        r.contentType = req.get_header_value("Content-Type");
        r.authorization = req.get_header_value("Authorization");
        const Reply reply = Handle(r);
        res.status = reply.status;
        res.set_content(reply.body, "application/json");
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    if (port == 0) {
        // The port the system picks is kept in port_, which lets Start bind the same one again
        // after a Stop.
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
    } else if (!server_->bind_to_port("127.0.0.1", port)) {
        return false;
    }
    // listen_after_bind blocks until the server stops, hence the thread; the loop below waits up
    // to five seconds for it to accept connections.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running_ = server_->is_running();
    return running_;
}

void ScriptedServer::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    running_ = false;
}

bool ScriptedServer::Start() {
    if (running_) return true;
    if (port_ <= 0) return false;
    // Clears what a failed earlier Listen may have left before a new server is made.
    Stop();
    return Listen(port_);
}

std::string ScriptedServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void ScriptedServer::Script(const std::string& path, Reply reply) {
    Script(path, [reply](const Received&) { return reply; });
}

void ScriptedServer::Script(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
}

Reply ScriptedServer::Handle(const Received& r) {
    // Copied under the lock but called outside it, so a handler may itself call Script or Count,
    // and slow replies can overlap.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(r);
        // Two overlapping requests raise the peak to 1, then 2; it stays 2 once both are done.
        maxInFlight_[r.path] = std::max(maxInFlight_[r.path], ++inFlight_[r.path]);
        if (auto it = handlers_.find(r.path); it != handlers_.end()) handler = it->second;
    }
    Reply reply{404, "{\"status\":\"error\",\"message\":\"NotFound\"}"};
    if (handler) reply = handler(r);
    if (reply.delayMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMilliseconds));
    // The request counts as in flight until its delay is over.
    std::lock_guard lock(mutex_);
    --inFlight_[r.path];
    return reply;
}

std::vector<Received> ScriptedServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t ScriptedServer::Count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& r : requests_)
        if (r.path == path) ++n;
    return n;
}

int ScriptedServer::MaxInFlight(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = maxInFlight_.find(path);
    return it == maxInFlight_.end() ? 0 : it->second;
}

}  // namespace service::test
