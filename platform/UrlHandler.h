#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Status.h"

namespace platform {

// Opens web pages and mail links with the desktop's opener. The URL goes to the opener as one
// argument of an argument vector, never through a shell.
class UrlHandler {
  public:
    using Launcher = std::function<engine::Status(const std::vector<std::string>& argv)>;

    UrlHandler();

    // Only http, https and mailto links without control characters or blanks are opened.
    engine::Status Open(const std::string& url);
    static bool IsOpenable(const std::string& url);

    void SetOpener(std::string program) { opener_ = std::move(program); }
    // Tests: replace the process launch.
    void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

    static engine::Status Spawn(const std::vector<std::string>& argv);

  private:
    std::string opener_ = "xdg-open";
    Launcher launcher_;
};

}  // namespace platform
