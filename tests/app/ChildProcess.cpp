/*
 * Starts other programs through posix_spawn and gathers their exit through waitpid. Run chains
 * Start and Wait; whoever calls Start alone must hand the pid to Wait, or the ended child is left
 * unreaped.
 */
#include "tests/app/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

pid_t ChildProcess::Start(std::vector<std::string> args, const Options& options) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        // An inherited entry named in options.env is dropped here and added back below only if its
        // value is not empty. So {"A", ""} removes A, and {"A", "1"} replaces it without leaving a
        // duplicate.
        if (!options.env.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
    }
    for (const auto& [k, v] : options.env)
        if (!v.empty()) envText.push_back(k + "=" + v);
    // Pointers are taken only once envText is complete, as growing the vector could move its
    // strings.
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.stdoutPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!options.stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = options.searchPath
                       ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                       : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int ChildProcess::Wait(pid_t pid, int* status) {
    int s = 0;
    if (waitpid(pid, &s, 0) != pid) return -1;
    if (status) *status = s;
    // A child ended by a signal gives -1, just like a failed wait; only the raw status tells them
    // apart.
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
}

int ChildProcess::Run(std::vector<std::string> args, const Options& options, int* status) {
    const pid_t pid = Start(std::move(args), options);
    // A failed start must not reach Wait, because waitpid(-1) would wait for any child.
    return pid < 0 ? -1 : Wait(pid, status);
}

std::string ChildProcess::ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ChildProcess::OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}
