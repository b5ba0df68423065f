/*
 * Checks a link, then hands the opener's name and the link to the launcher, which by default is
 * Spawn. Spawn waits for the opener to exit, so Open blocks its caller until then and can report
 * the opener's exit code as a failure.
 */
#include "platform/UrlHandler.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

UrlHandler::UrlHandler() : launcher_(&UrlHandler::Spawn) {}

bool UrlHandler::IsOpenable(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!starts("https://") && !starts("http://") && !starts("mailto:")) return false;
    // Unsigned, because bytes of 0x80 and above could otherwise be negative and be refused as
    // control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

engine::Status UrlHandler::Open(const std::string& url) {
    if (!IsOpenable(url))
        return engine::Status::Failure(
            "refused to open a link that is not a plain http, https or mailto address");
    return launcher_({opener_, url});
}

engine::Status UrlHandler::Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the call; the null added below ends the list.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0)
        return engine::Status::Failure("cannot start " + argv[0] + ": " + std::strerror(rc));
    // The opener hands the link on and exits quickly; reap it so no zombie stays behind.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return engine::Status::Failure(argv[0] + " could not open the link");
    return engine::Status::Success();
}

}  // namespace platform
