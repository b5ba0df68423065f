// What a person sees when they run the player: the exit code and the line that explains it,
// for each way a run can end or be refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/app/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// What one finished run leaves behind, as whole text for Check to search. The code starts at -1,
// which no case expects, so a Ran never filled in cannot pass.
struct Ran {
    int code = -1;
    std::string out, err, log;
};

// Launches the real player binary as a child process in a folder made for the test. Several runs
// inside one test share root_, and with it the data and out folders, so what one run leaves there
// meets the next.
class PlayerMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep tests in separate processes out of each other's
        // folder; remove_all then clears leftovers from an earlier process that had the same id.
        root_ = fs::temp_directory_path() /
                ("wasp-msg-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // "{root}" in an argument stands for the test's folder.
    Ran Run(std::vector<std::string> extra, const std::map<std::string, std::string>& env = {}) {
        // The shared options come first and the test's own are appended, so a test can override
        // one by giving it again. At a step of 0.05, 20 frames make one second.
        std::vector<std::string> args = {WASP_PLAYER_BIN, "--headless", "--data-dir", "{root}/data",
                                         "--width",       "64",         "--height",   "36",
                                         "--fixed-step",  "0.05",       "--out",      "{root}/out"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The inner loop searches from the start again after a replacement, so an argument may
        // hold the placeholder more than once; 6 is the length of "{root}". The folder's own path
        // must not contain that text, or the search would never end.
        for (auto& a : args)
            for (size_t at; (at = a.find("{root}")) != std::string::npos;)
                a.replace(at, 6, root_.string());
        // The captures lie beside the out folder, not in it: inside, they would count as files the
        // player did not write, and the run would be refused.
        const fs::path outPath = root_ / "stdout.txt", errPath = root_ / "stderr.txt";
        ChildProcess::Options o;
        o.stdoutPath = outPath.string();
        o.stderrPath = errPath.string();
        o.env = env;
        Ran ran;
        ran.code = ChildProcess::Run(std::move(args), o);
        ran.out = ChildProcess::ReadAll(outPath);
        ran.err = ChildProcess::ReadAll(errPath);
        ran.log = ChildProcess::ReadAll(root_ / "out" / "engine.log");
        return ran;
    }
    // The parent folder must exist already. The temporary stream closes at the end of the
    // statement, so the text is in the file before a later Run starts the child.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / name, std::ios::binary) << text;
    }

    fs::path root_;
};

// One case: the files it writes first, the options, the exit code and the lines it must show.
struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    int code;
    // Pieces of text to look for. A list left empty asserts nothing about its stream; it does not
    // mean that the stream must be empty.
    std::vector<std::string> out = {}, err = {}, log = {};
};

// Compares the exit code exactly but looks for the pieces as substrings, so their order and any
// extra output go unchecked. EXPECT lets one call report several missing pieces.
void Check(const Ran& ran, const Case& c) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ran.code, c.code) << "stdout:\n" << ran.out << "stderr:\n" << ran.err;
    for (const auto& line : c.out)
        EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\nin stdout:\n" << ran.out;
    for (const auto& line : c.err)
        EXPECT_NE(ran.err.find(line), std::string::npos) << line << "\nin stderr:\n" << ran.err;
    for (const auto& line : c.log)
        EXPECT_NE(ran.log.find(line), std::string::npos) << line << "\nin engine.log:\n"
                                                         << ran.log.substr(0, 4000);
}

TEST_F(PlayerMessages, HowARunEnds) {
    // One step without surrounding brackets or commas, to be spliced into the steps array below.
    // The point is in fractions of the screen.
    const std::string openMenu = R"({"at": 0.1, "tapAt": [0.5, 0.93]})";
    // A limit ends with 3, a quit with 0 and a usage error with 2. In the menu case the tap at 0.1
    // s opens the menu, the Esc at 1 s closes it and the one at 2 s quits, which the trailing "2."
    // pins down. In the replay case step 0.05 and width 64 match Run's options, so the seed alone
    // differs, 7 against 1.
    const Case cases[] = {
        {"the time limit says so and exits 3",
         {},
         {"--max-seconds", "1"},
         3,
         {"waspparty: limit: stopped at the --max-seconds limit of 1 s; 0 of 1 ride done"}},
        {"a script's Esc quits a headless run",
         {{"esc.json", R"({"steps": [{"at": 0.5, "key": "escape"}]})"}},
         {"--viewer", "{root}/esc.json", "--max-seconds", "5"},
         0,
         {"waspparty: quit: Esc pressed; 0 of 1 ride done"}},
        {"the first Esc closes the open menu, the second quits",
         {{"menu.json", R"({"steps": [)" + openMenu +
                            R"(, {"at": 1, "key": "escape"}, {"at": 2, "key": "escape"}]})"}},
         {"--viewer", "{root}/menu.json", "--max-seconds", "5"},
         0,
         {"waspparty: quit: Esc pressed; 0 of 1 ride done, 2."},
         {},
         {"Esc: menu closed", "[run] scene start"}},
        {"a recorded session replayed with other settings says so",
         {{"rec.json",
           R"({"recorded": {"seed": 7, "fixedStep": 0.05, "width": 64}, "steps": []})"}},
         {"--viewer", "{root}/rec.json", "--max-seconds", "1"},
         3,
         {},
         {"the viewer script was recorded with --seed 7 --fixed-step 0.05 --width 64; "
          "this run has --seed 1, so what it shows will differ from the session"}},
        {"an unknown option is a usage error",
         {},
         {"--bogus"},
         2,
         {},
         {"unknown option '--bogus'"}},
    };
    // The cases share root_, so from the second on the out folder already holds the previous run's
    // files. This works because the player accepts a folder that holds just its own output.
    for (const Case& c : cases) {
        for (const auto& [name, text] : c.files) Write(name, text);
        Check(Run(c.args), c);
    }
}

// --out holds one run's outputs: an earlier run's frames go, a folder with someone else's files
// is refused and left as it was.
TEST_F(PlayerMessages, TheOutFolderIsEmptiedOfEarlierFramesOrRefused) {
    // A new run numbers its frames from 00000, so a leftover 00099 shows whether old frames are
    // removed and not merely overwritten. The screenshot shows that the clearing spares its
    // folder.
    fs::create_directories(root_ / "out" / "frames");
    fs::create_directories(root_ / "out" / "screenshots");
    Write("out/frames/frame_00099.png", "old");
    Write("out/summary.json", "{}");
    Write("out/screenshots/frame_000010.png", "kept");
    const Ran ran = Run({"--max-seconds", "1", "--frame-every", "0.5"});
    EXPECT_EQ(ran.code, 3) << ran.err;
    EXPECT_FALSE(fs::exists(root_ / "out" / "frames" / "frame_00099.png"));
    EXPECT_TRUE(fs::exists(root_ / "out" / "frames" / "frame_00000.png"));
    EXPECT_TRUE(fs::exists(root_ / "out" / "screenshots" / "frame_000010.png"));
    EXPECT_NE(ChildProcess::ReadAll(root_ / "out" / "summary.json"), "{}");

    // One stranger lies directly in the out folder, the other among the frames, which the player
    // may otherwise clear, so it has to look into that subfolder before deleting anything.
    for (const char* foreign : {"out/notes.txt", "out/frames/holiday.jpg"}) {
        SCOPED_TRACE(foreign);
        Write(foreign, "mine");
        const Ran refused = Run({"--max-seconds", "1"});
        EXPECT_EQ(refused.code, 2);
        EXPECT_NE(refused.err.find(", which the player did not write"), std::string::npos)
            << refused.err;
        EXPECT_EQ(ChildProcess::ReadAll(root_ / foreign), "mine");
        EXPECT_TRUE(fs::exists(root_ / "out" / "engine.log"));  // nothing was removed
        // Without this the second pass would still find notes.txt and could be refused for the
        // wrong file.
        fs::remove(root_ / foreign);
    }
}

// A port on loopback that nothing listens on.
int ClosedPort() {
    // The zeroed sin_port makes bind pick a free port, and getsockname reads back which one. The
    // socket never listens and is closed again, so a connection to that port finds nobody there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Bad options and files: one line naming the problem, exit 2, and nothing started (no data
// folder, so no embedded service; no output folder).
TEST_F(PlayerMessages, BadOptionsAndFilesAreRefusedBeforeAnythingStarts) {
    // Positions are line:column, counted from 1, at the last character of the token that did not
    // fit: 2:22 is the brace after the trailing comma, 1:23 the closing quote of "a". In the
    // malformed address case the secret file does exist, so that the address is the one thing
    // wrong.
    const Case cases[] = {
        {"a viewer script with a syntax error names its line and column",
         {{"v.json", "{\"steps\": [\n  {\"at\": 1, \"yaw\": 3,}\n]}"}},
         {"--viewer", "{root}/v.json"},
         2,
         {},
         {"/v.json:2:22: syntax error while parsing object key"}},
        {"a viewer script that is no object",
         {{"list.json", "[1, 2]"}},
         {"--viewer", "{root}/list.json"},
         2,
         {},
         {"/list.json: is not a JSON object"}},
        {"a missing viewer script",
         {},
         {"--viewer", "{root}/nosuch.json"},
         2,
         {},
         {"the viewer script " + root_.string() + "/nosuch.json does not exist"}},
        {"a config file with a syntax error",
         {{"c.json", "{\"service_url\": \"x\" \"a\": 1}"}},
         {"--config", "{root}/c.json"},
         2,
         {},
         {"/c.json:1:23: syntax error while parsing object"}},
        {"a missing secret file",
         {},
         {"--service-url", "http://127.0.0.1:9", "--client-id", "a", "--client-secret-file",
          "{root}/nosuch.secret"},
         2,
         {},
         {"the client secret file " + root_.string() + "/nosuch.secret does not exist"}},
        {"an assets folder without a build list",
         {{"empty/.keep", ""}},
         {"--assets", "{root}/empty"},
         2,
         {},
         {"holds no build.json"}},
        {"a language that is not one of the names",
         {},
         {"--language", "Klingon"},
         2,
         {},
         {"--language 'Klingon' is not a language name; use one of: Afrikaans, Arabic",
          "Russian, SerboCroatian", "ChineseTraditional, Unknown"}},
        {"a malformed service address",
         {{"s.secret", "x"}},
         {"--service-url", "notaurl", "--client-id", "a", "--client-secret-file",
          "{root}/s.secret"},
         2,
         {},
         {"--service-url takes an http:// or https:// address such as https://api.example.com, "
          "not 'notaurl'"}},
        {"recording a headless run",
         {},
         {"--record", "{root}/session.json"},
         2,
         {},
         {"--record writes what a person does in the window; a headless run already follows "
          "its --viewer script"}},
        {"recording into a folder that is not there",
         {},
         {"--window", "--record", "{root}/nosuch/session.json"},
         2,
         {},
         {"--record " + root_.string() + "/nosuch/session.json: cannot write into " +
          root_.string() + "/nosuch"}},
        {"a recorded script whose input is not input",
         {{"r.json", R"({"steps": [{"frame": 3, "input": {"keys": {"hyper": true}}}]})"}},
         {"--viewer", "{root}/r.json"},
         2,
         {},
         {"/r.json: step 0: \"input\" unknown key \"hyper\""}},
    };
    for (const Case& c : cases) {
        for (const auto& [name, text] : c.files) {
            fs::create_directories((root_ / name).parent_path());
            Write(name, text);
        }
        Check(Run(c.args), c);
        // These two checks rely on no earlier case having made either folder. If one case does
        // start the player, later ones can fail here too, so look at the first failure.
        EXPECT_FALSE(fs::exists(root_ / "data")) << c.name << ": the embedded service started";
        EXPECT_FALSE(fs::exists(root_ / "out")) << c.name;
    }
    // Kept out of the table because it needs its own environment: both display variables are
    // emptied, so the case also holds on a machine with a desktop.
    const Case noDisplay{"--window with no display suggests --headless",
                         {},
                         {"--window"},
                         2,
                         {},
                         {"--window needs a display", "use --headless to run without one"}};
    // The fixture's --headless comes first; the later --window wins.
    Check(Run(noDisplay.args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}), noDisplay);
    EXPECT_FALSE(fs::exists(root_ / "data"));
}

// Trouble with the service is a warning: the ride goes on, and the line says what happens.
TEST_F(PlayerMessages, ServiceTroubleIsAWarningThatSaysWhatHappens) {
    Write("s.secret", "x");
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort());
    // The exit code stays 3, that of the time limit, since the service trouble does not end the
    // run. The data folder is still new, hence 0 waiting in 0 files.
    const Case away{"an unreachable service keeps the events on disk",
                    {},
                    {"--service-url", url, "--client-id", "a", "--client-secret-file",
                     "{root}/s.secret", "--max-seconds", "3"},
                    3,
                    {"limit: stopped at the --max-seconds limit"},
                    {"[warning] the service at " + url +
                     " cannot be reached: usage events are kept on disk in " + root_.string() +
                     "/data/Cache (0 waiting in 0 files"}};
    Check(Run(away.args), away);
    // The first run's quit batch now waits; the next run counts it.
    const Case again{"the next run counts what waits",
                     {},
                     away.args,
                     3,
                     {},
                     {"cannot be reached: usage events are kept on disk", "(1 waiting in 1 file,"}};
    const Ran second = Run(again.args);
    Check(second, again);
    // Looks for a second match from one past the first. With no first match, npos + 1 wraps to 0
    // and this passes, but Check has then already reported the missing line.
    EXPECT_EQ(second.err.find("cannot be reached", second.err.find("cannot be reached") + 1),
              std::string::npos)
        << "said once";

    const Case german{"a listed language the service has no table for",
                      {},
                      {"--language", "German", "--max-seconds", "6"},
                      3,
                      {},
                      {"[warning] no German translations from the service: English serves"}};
    Check(Run(german.args), german);
}

// A whole ride: progress with game times on stdout, the end block naming every file.
TEST_F(PlayerMessages, ACompletedRideNamesItsFiles) {
    // The 400 s are a cap: reaching it would give exit 3, so the expected 0 shows that the ride
    // ended by itself.
    const Ran ran = Run({"--frame-every", "20", "--max-seconds", "400"});
    const Case c{"completed",
                 {},
                 {},
                 0,
                 {"s  scene start", "s  stage 1 of 5", "s  ride 1 of 1 done",
                  "waspparty: completed: the rides asked for are done; 1 of 1 ride done",
                  "frames         " + (root_ / "out" / "frames").string(),
                  "contact sheet  " + (root_ / "out" / "contact-sheet.png").string(),
                  "audio          " + (root_ / "out" / "audio.wav").string(),
                  "summary        " + (root_ / "out" / "summary.json").string(),
                  "log            " + (root_ / "out" / "engine.log").string()},
                 {},
                 {"[run] scene party", "[run] stage 5 of 5", "frame "}};
    Check(ran, c);
    EXPECT_EQ(ran.err.find("[info]"), std::string::npos) << "info lines stay in the log file";
    // The false turns parse exceptions off: a broken file gives a discarded value, and value()
    // below then throws, which still fails the test.
    const auto summary = nlohmann::json::parse(
        ChildProcess::ReadAll(root_ / "out" / "summary.json"), nullptr, false);
    EXPECT_EQ(summary.value("exitReason", ""), "completed");
}

}  // namespace
