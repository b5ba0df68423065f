/*
 * Runs an HTTP server on its own thread: the constructor adds the routes, binds a port and starts
 * listening, and the destructor stops the server and joins the thread.
 */
#include "tests/platform/LocalServer.h"

#include <chrono>

namespace platform::test {

LocalServer::LocalServer(const Routes& routes, std::unique_ptr<httplib::Server> server,
                         const std::string& host)
    : server_(server ? std::move(server) : std::make_unique<httplib::Server>()) {
    // Leaving here keeps port_ at -1, so Ok() reports false.
    if (!server_->is_valid()) return;
    routes(*server_);
    port_ = server_->bind_to_any_port(host);
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The caller gets a server that is already running, unless five seconds pass first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalServer::~LocalServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace platform::test
