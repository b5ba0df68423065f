/*
 * Runs a private PostgreSQL server in a temporary folder, so tests can use a real one without any
 * setup. Start() finds the programs, creates the data folder and starts the server; Shared() does
 * this once per process, and NewDatabase() gives each caller an empty database of its own. When
 * something is missing, the reason goes into why and the result is null or empty, which lets tests
 * skip. The destructor stops the server and deletes the folder, with folder_ as the sign that
 * there is something to clear away.
 */
#include "tests/devservice/PostgresTestServer.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

namespace devservice::test {

namespace {

namespace fs = std::filesystem;

// Runs a program with an argument vector (no shell); its exit code, or -1.
int Run(std::vector<std::string> args) {
    // The pointers lead into args, which must stay unchanged until the program is spawned. The
    // list ends with a null pointer, as exec requires.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A program ended by a signal has no exit code and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FindBinDir() {
    std::error_code ec;
    const fs::path root = "/usr/lib/postgresql";
    if (!fs::is_directory(root, ec)) return {};
    std::string best;
    for (const auto& e : fs::directory_iterator(root, ec)) {
        const fs::path bin = e.path() / "bin";
        // Only a folder with both programs counts. Paths are compared as text, so with 15 and 16
        // installed, 16 is taken.
        if (fs::exists(bin / "initdb", ec) && fs::exists(bin / "pg_ctl", ec) && bin.string() > best)
            best = bin.string();
    }
    return best;
}

}  // namespace

std::unique_ptr<PostgresTestServer> PostgresTestServer::Start(std::string& why) {
    std::unique_ptr<PostgresTestServer> s(new PostgresTestServer());
    s->binDir_ = FindBinDir();
    if (s->binDir_.empty()) {
        why = "no PostgreSQL server programs under /usr/lib/postgresql";
        return nullptr;
    }
    passwd* pg = nullptr;
    // PostgreSQL refuses to run as root, so under root its programs run as the postgres user, who
    // must also own the folder.
    if (::geteuid() == 0) {
        pg = ::getpwnam("postgres");
        if (pg == nullptr) {
            why = "running as root and there is no postgres user to run the server as";
            return nullptr;
        }
        s->asPostgresUser_ = true;
    }
    char pattern[] = "/tmp/wasp-pg-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        why = "no temporary folder";
        return nullptr;
    }
    s->folder_ = pattern;
    if (pg != nullptr && ::chown(s->folder_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
        why = "cannot hand the temporary folder to the postgres user";
        return nullptr;
    }
    ::chmod(s->folder_.c_str(), 0700);
    auto as = [&](std::vector<std::string> args) {
        if (s->asPostgresUser_) args.insert(args.begin(), {"runuser", "-u", "postgres", "--"});
        return Run(std::move(args));
    };
    const std::string data = s->folder_ + "/data";
    if (as({s->binDir_ + "/initdb", "-D", data, "-A", "trust", "-U", "postgres", "-E", "UTF8",
            "--no-sync", "--no-locale"}) != 0) {
        why = "initdb failed";
        return nullptr;
    }
    // No TCP at all: the socket in the folder is the only way in, so ports never collide.
    s->port_ = 20000 + static_cast<int>(::getpid() % 30000);
    // The port only names the socket file here: process 41234 gets 31234. Without fsync a crash
    // could lose data, which does not matter for a folder that is thrown away.
    const std::string options = "-k " + s->folder_ + " -p " + std::to_string(s->port_) +
                                " -c listen_addresses= -c fsync=off -c max_connections=200";
    // -w waits until the server is ready, for up to 30 seconds, so callers can connect at once.
    if (as({s->binDir_ + "/pg_ctl", "-D", data, "-o", options, "-l", s->folder_ + "/log", "-w",
            "-t", "30", "start"}) != 0) {
        why = "the PostgreSQL server did not start (see its log in " + s->folder_ + ")";
        // An empty folder_ makes the destructor return early, which leaves the log in place.
        s->folder_.clear();  // kept for a look
        return nullptr;
    }
    return s;
}

PostgresTestServer* PostgresTestServer::Shared(std::string& why) {
    // Both statics are set up on the first call only. A failed start is not tried again; later
    // calls return null with the same reason.
    static std::string failure;
    static std::unique_ptr<PostgresTestServer> shared = Start(failure);
    why = failure;
    return shared.get();
}

PostgresTestServer::~PostgresTestServer() {
    if (folder_.empty()) return;
    // An immediate stop does not wait for clients that are still connected, and the data is
    // deleted next anyway.
    std::vector<std::string> stop = {
        binDir_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"};
    if (asPostgresUser_) stop.insert(stop.begin(), {"runuser", "-u", "postgres", "--"});
    Run(stop);
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string PostgresTestServer::Uri(const std::string& database) const {
    // libpq takes a host that begins with a slash as the folder of a Unix socket.
    return "postgresql://postgres@/" + database + "?host=" + folder_ +
           "&port=" + std::to_string(port_);
}

std::string PostgresTestServer::NewDatabase(std::string& why) {
    // Process id and counter keep names apart, as in wasp_4711_1 and wasp_4711_2. They need no
    // quoting in the statement below.
    const std::string name =
        "wasp_" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
    // CREATE DATABASE needs a connection to a database that already exists, and initdb always
    // makes postgres.
    PGconn* conn = PQconnectdb(Uri("postgres").c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        why = PQerrorMessage(conn);
        PQfinish(conn);
        return {};
    }
    PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The message belongs to the result, so it is copied before PQclear frees it.
    if (!ok) why = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    return ok ? Uri(name) : std::string();
}

}  // namespace devservice::test
