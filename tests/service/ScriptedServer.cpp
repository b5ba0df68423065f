#include "tests/service/ScriptedServer.h"

#include <chrono>
#include <thread>

namespace service::test {

ScriptedServer::ScriptedServer() {
    server_ = std::make_unique<platform::test::LocalServer>([this](httplib::Server& s) {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Received r;
            r.method = req.method;
            r.path = req.path;
            if (auto q = req.target.find('?'); q != std::string::npos)
                r.query = req.target.substr(q + 1);
            r.body = req.body;
            r.contentType = req.get_header_value("Content-Type");
            r.authorization = req.get_header_value("Authorization");
            const Reply reply = Handle(r);
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        };
        s.Get(".*", handle);
        s.Post(".*", handle);
    });
}

ScriptedServer::~ScriptedServer() { server_.reset(); }

std::string ScriptedServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(server_->Port());
}

void ScriptedServer::Script(const std::string& path, Reply reply) {
    Script(path, [reply](const Received&) { return reply; });
}

void ScriptedServer::Script(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
}

Reply ScriptedServer::Handle(const Received& r) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(r);
        maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
        if (auto it = handlers_.find(r.path); it != handlers_.end()) handler = it->second;
    }
    Reply reply{404, "{\"status\":\"error\",\"message\":\"NotFound\"}"};
    if (handler) reply = handler(r);
    if (reply.delayMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMilliseconds));
    std::lock_guard lock(mutex_);
    --inFlight_;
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

int ScriptedServer::MaxInFlight() const {
    std::lock_guard lock(mutex_);
    return maxInFlight_;
}

}  // namespace service::test
