#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Opens web pages and mail links with the desktop's opener. The URL goes to the opener as one
// argument of an argument vector, never through a shell.
class UrlHandler {
  public:
    using Launcher = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;

    UrlHandler();

    // Only http, https and mailto links without control characters or blanks are opened.
    bool Open(const std::string& url, std::string& error);
    static bool IsOpenable(const std::string& url);

    void SetOpener(std::string program) { opener_ = std::move(program); }
    // Tests: replace the process launch.
    void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

    static bool Spawn(const std::vector<std::string>& argv, std::string& error);

  private:
    std::string opener_ = "xdg-open";
    Launcher launcher_;
};

}  // namespace platform
