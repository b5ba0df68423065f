#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What the app tests need of the programs they run: the player and the tools beside it.
class ChildProcess {
  public:
    struct Options {
        // Where the child's output goes; empty leaves it on the test's own.
        std::string stdoutPath;
        std::string stderrPath;
        // Set in the child's environment on top of the test's; an empty value removes it.
        std::map<std::string, std::string> env;
        // Looks the program up on PATH instead of taking args[0] as its path.
        bool searchPath = false;
    };

    // The child's id, or -1 when it could not start.
    static pid_t Start(std::vector<std::string> args, const Options& options);
    // Waits for it: its exit code, or -1 when it did not exit by itself. `status` gets what
    // waitpid said.
    static int Wait(pid_t pid, int* status = nullptr);
    // Start, then Wait; -1 when it could not start.
    static int Run(std::vector<std::string> args, const Options& options, int* status = nullptr);

    static std::string ReadAll(const std::filesystem::path& path);
    static bool OnPath(const std::string& program);
};
