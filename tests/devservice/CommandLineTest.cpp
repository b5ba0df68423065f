/*
 * Checks the service's commands, mostly inside the test process: RunTool hands CommandLine::Run an
 * argument list and two string streams, and the tests judge the exit code and the captured texts.
 * The commands work on the database path in the fixture's settings, the one its running server
 * uses, so an account confirmed by a command can sign in with the next Send.
 * ServeRunsTheExecutable is different: it spawns the built program, learns its address from a
 * pipe, sends signed requests and ends it with a signal. Tests that need other settings change
 * them before they call StartServer again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "devservice/CommandLine.h"
#include "tests/devservice/ServiceFixture.h"

// POSIX leaves this declaration to the program; the spawned server inherits the test's environment
// through it.
extern char** environ;

namespace devservice::test {

namespace {

using platform::HttpMethod;

struct Outcome {
    // Not a code that any test here accepts as success.
    int code = -1;
    std::string out;
    std::string err;
};

Outcome RunTool(const std::vector<std::string>& args) {
    // Fresh streams for each run keep one command's messages out of the next command's checks.
    std::ostringstream out, err;
    Outcome o;
    o.code = CommandLine::Run(args, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

class Commands : public ServiceFixture {};

TEST_F(Commands, HelpForTheToolAndEachCommand) {
    Outcome all = RunTool({"--help"});
    EXPECT_EQ(all.code, 0);
    for (const char* name : {"serve", "adduser", "confirm", "newclient", "events"}) {
        EXPECT_NE(all.out.find(name), std::string::npos) << name;
        Outcome one = RunTool({name, "--help"});
        // Help that was asked for is a success and goes to the normal output, unlike the usage
        // message for an empty argument list, which the next test expects among the errors.
        EXPECT_EQ(one.code, 0) << name;
        EXPECT_NE(one.out.find(std::string("waspparty-service ") + name), std::string::npos);
    }
}

TEST_F(Commands, BadArgumentsAreClearErrors) {
    const std::string db = settings.databasePath;
    const std::string pw = dir.File("pw");
    WriteWholeFile(pw, "right-pass\n");
    // Five characters and a newline. The row below expects "at least 6", so the line end must not
    // count towards the length; counted, it would make six.
    WriteWholeFile(dir.File("short"), "12345\n");
    // Each row pairs arguments with a fragment of the expected message, so the wording around it
    // may change. Where a later check is meant, the earlier arguments are valid: the "--color" row
    // gives a database, an e-mail and a readable password file, which leaves the unknown option as
    // the thing to complain about.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "usage"},
        {{"launch"}, "unknown command 'launch'"},
        {{"adduser", "--db", db, "--email", "a@party.example"}, "--password-file is required"},
        {{"adduser", "--db", db, "--email", "a@party.example", "--password-file", pw, "--color",
          "red"},
         "unknown option '--color'"},
        {{"adduser", "--db", db, "--email"}, "--email needs a value"},
        {{"adduser", "--db", db, "--db", db}, "--db given twice"},
        {{"adduser", "--db", db, "--email", "a+b@party.example", "--password-file", pw},
         "refuse the e-mail"},
        {{"adduser", "--db", db, "--email", "a@party.example", "--password-file",
          dir.File("short")},
         "at least 6"},
        {{"adduser", "--db", db, "--email", "a@party.example", "--password-file", dir.File("none")},
         "cannot read"},
        {{"adduser", "--db", db, "--email", "a@party.example", "--password-file", pw, "--status",
          "admin"},
         "--status is"},
        {{"adduser", "--db", db, "--email", "a@party.example", "--password-file", pw, "--percent",
          "101"},
         "--percent"},
        {{"serve", "--db", db, "--client", "c", "--client-secret-file", pw, "--listen",
          "127.0.0.1"},
         "HOST:PORT"},
        {{"serve", "--db", db, "--client", "c", "--client-secret-file", pw, "--skew", "-1"},
         "--skew"},
        {{"serve", "--db", db, "--client", "c", "--client-secret-file", pw, "--tls-cert", pw},
         "go together"},
        {{"events", "--db", dir.File("no-such-dir/x.db")}, "cannot open database"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunTool(c.args);
        EXPECT_NE(o.code, 0) << c.says;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.says << " / got: " << o.err;
    }
}

TEST_F(Commands, AddUserTwiceAndConfirm) {
    // The account starts unconfirmed, so the first sign-in below is refused for its state although
    // the password is right.
    AddUser("ann@party.example", "right-pass", {"--status", "wait_confirm"});
    const std::string pw = dir.File("pw");
    WriteWholeFile(pw, "right-pass");
    // The address differs from the stored one only in case, so the clash shows that addresses are
    // compared without regard to it.
    const Outcome again =
        RunTool({"adduser", "--db", settings.databasePath, "--email", "ANN@party.example",
                 "--password-file", pw, "--iterations", "1000"});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("exists"), std::string::npos) << again.err;

    // The body is identical on both calls; only the clock makes the second request a different
    // one.
    const auto signIn = [&] {
        return Send({HttpMethod::Post, "/v3/users/signin/device", "",
                     R"({"email":"ann@party.example","password":"right-pass","deviceToken":""})"});
    };
    EXPECT_EQ(signIn().Message(), "UserNotConfirmed");
    EXPECT_EQ(
        RunTool({"confirm", "--db", settings.databasePath, "--email", "ann@party.example"}).code,
        0);
    clock->seconds += 1;  // a new attempt is signed afresh; the same one again is a replay
    EXPECT_TRUE(signIn().Success());
    EXPECT_EQ(
        RunTool({"confirm", "--db", settings.databasePath, "--email", "bob@party.example"}).code,
        1);
}

TEST_F(Commands, NewClientWritesAPrivateSecretFileOnce) {
    const std::string file = dir.File("client.secret");
    const Outcome made = RunTool({"newclient", "--secret-file", file});
    ASSERT_EQ(made.code, 0) << made.err;
    // The id is the first line of the output.
    const std::string id = made.out.substr(0, made.out.find('\n'));
    EXPECT_EQ(id.size(), 36u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string secret = ReadWholeFile(file);
    ASSERT_EQ(secret.back(), '\n');
    // The line end belongs to the file, not to the secret, and has to go before the length check
    // and before signing with it.
    secret.pop_back();
    EXPECT_EQ(secret.size(), 44u);
    EXPECT_EQ(made.out.find(secret), std::string::npos);

    // The id is valid, so the failure comes from the file that already exists; its content must
    // survive.
    const Outcome again = RunTool({"newclient", "--secret-file", file, "--id", "mine"});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(ReadWholeFile(file), secret + "\n");
    // The path is new here, so the quote in the id is what is refused, and with 2 instead of 1.
    EXPECT_EQ(RunTool({"newclient", "--secret-file", dir.File("q"), "--id", "a\"b"}).code, 2);

    // The new client works against a server that knows it.
    settings.clients = {{id, secret}};
    ASSERT_TRUE(StartServer());
    Call call{HttpMethod::Get, "/v3/_ping"};
    // The call must name the new client and sign with its secret, as the server is now started
    // with this client alone.
    call.clientId = id;
    call.secret = secret;
    EXPECT_TRUE(Send(call).Success());
}

TEST_F(Commands, NeitherPasswordNorClientSecretReachLogOrDatabase) {
    if (OnPostgres()) GTEST_SKIP() << "reads the SQLite file itself";
    const std::string password = "Pa55-word-unique-7f3";
    AddUser("ann@party.example", password, {"--first", "Ann"});
    ASSERT_TRUE(
        Send({HttpMethod::Post, "/v3/users/signin/device", "",
              nlohmann::json{{"email", "ann@party.example"}, {"password", password}}.dump()})
            .Success());
    // The wrong password contains the right one, so the single search below would find either of
    // them.
    Send({HttpMethod::Post, "/v3/users/signin/device", "",
          nlohmann::json{{"email", "ann@party.example"}, {"password", password + "x"}}.dump()});
    Send({HttpMethod::Get, "/v3/users/"});
    // The server is stopped first, so that the log and the database files no longer change while
    // they are read.
    server->Stop();

    std::string everything;
    for (const auto& line : LogLines()) everything += line + "\n";
    // Without this check, and the one for the address below, an empty text would pass the searches
    // for secrets.
    ASSERT_NE(everything.find("signin/device"), std::string::npos);
    // SQLite may keep recent pages beside the main file, in a rollback journal or a write-ahead
    // log.
    for (const char* suffix : {"", "-journal", "-wal"})
        everything += ReadWholeFile(settings.databasePath + suffix);
    ASSERT_NE(everything.find("ann@party.example"), std::string::npos);
    EXPECT_EQ(everything.find(password), std::string::npos);
    EXPECT_EQ(everything.find(kSecret), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(settings.databasePath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The real executable: first line is the address, it answers, and SIGTERM ends it cleanly.
TEST_F(Commands, ServeRunsTheExecutable) {
    // The spawned process is to serve the same database in place of the fixture's server.
    server->Stop();
    const std::string secretFile = dir.File("secret");
    WriteWholeFile(secretFile, std::string(kSecret) + "\n");
    ::chmod(secretFile.c_str(), 0600);
    const std::string logFile = dir.File("serve.log");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these in order: its standard output becomes the pipe, the unused read end
    // is closed and its standard error goes to the log file.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT, 0600);
    // Port 0 lets the system pick a free port, which is why the address must be read from the
    // child. The strings must outlive argv, which points into them.
    std::vector<std::string> args = {
        WASP_SERVICE_EXE,       "serve",          "--db",
        settings.databasePath,  "--client",       kClientId,
        "--client-secret-file", secretFile,       "--listen",
        "127.0.0.1:0",          "--translations", WASP_DEVSERVICE_TRANSLATIONS};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The argument array has to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, WASP_SERVICE_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);

    // The parent has closed its write end, so a child that exits without printing ends this loop
    // instead of blocking it. Reading byte by byte stops exactly at the line end.
    std::string firstLine;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') firstLine += c;
    ::close(pipeFds[0]);
    // A search from the end limited to position 0 is a test for the prefix; the port after it
    // varies.
    ASSERT_EQ(firstLine.rfind("http://127.0.0.1:", 0), 0u) << firstLine;

    // The executable reads the system clock.
    Call ping{HttpMethod::Get, "/v3/_ping"};
    ping.timestamp = static_cast<std::int64_t>(::time(nullptr));
    const Reply r = SendTo(firstLine, ping);
    EXPECT_TRUE(r.Success()) << r.http.error << r.http.body;
    Call menu{HttpMethod::Get, "/v3/translations/menu", "language=Russian"};
    menu.timestamp = ping.timestamp;
    EXPECT_TRUE(SendTo(firstLine, menu).Success());

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    // Waiting before the log is read makes sure the child has written its last line.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string log = ReadWholeFile(logFile);
    EXPECT_NE(log.find("GET /v3/_ping 200 client=app-1 success"), std::string::npos) << log;
    EXPECT_EQ(log.find(kSecret), std::string::npos);
}

}  // namespace
}  // namespace devservice::test
