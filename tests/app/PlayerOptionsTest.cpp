/*
 * Checks how the player's command line, its config file and its viewer scripts are turned into
 * settings and steps, calling the parsers directly without starting the player. A parse gives
 * either a value or an error text, and the refusal tests mostly compare that text in full, so a
 * reworded message has to be changed here too. The option tests go through a small helper that
 * unpacks the result. The script tests go on to draw steps with TakeDue, which remembers what it
 * has handed out, so the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/PlayerOptions.h"
#include "app/ViewerScript.h"

namespace {

using app::PlayerOptions;

// Writes error only on failure; a success leaves whatever text was there. Look at the returned
// optional first, and at error only when it is empty.
std::optional<PlayerOptions> Parse(std::vector<std::string> args, std::string& error) {
    auto parsed = PlayerOptions::Parse(args);
    if (!parsed) {
        error = parsed.Error();
        return std::nullopt;
    }
    return parsed.TakeValue();
}

TEST(PlayerOptions, DefaultsAndValues) {
    std::string error;
    auto o = Parse({}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->mode, PlayerOptions::Mode::kAuto);
    EXPECT_EQ(o->rides, 1);
    EXPECT_EQ(o->viewer, "autopilot");
    EXPECT_FALSE(o->ServiceConfigured());
    EXPECT_DOUBLE_EQ(o->fixedStep, 1.0 / 60.0);
    EXPECT_FALSE(o->diagnostics);

    // Where the defaults are checked above, the values here differ from them, such as 3 rides
    // against 1 and a step of 0.02 against 1/60, so an option that is read but dropped shows up.
    // Shadows and normal maps get opposite values, so swapping the two would show as well.
    o = Parse({"--headless",
               "--rides",
               "3",
               "--max-seconds",
               "90.5",
               "--language",
               "Russian",
               "--width",
               "960",
               "--height",
               "540",
               "--dpi",
               "320",
               "--multisample",
               "4",
               "--shadows",
               "on",
               "--normal-maps",
               "off",
               "--no-gyro",
               "--diagnostics",
               "--gamepad",
               "Pad X",
               "--seed",
               "7",
               "--out",
               "o",
               "--frame-every",
               "0.5",
               "--fixed-step",
               "0.02",
               "--imu-udp",
               "5555",
               "--record-imu",
               "run.csv"},
              error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->mode, PlayerOptions::Mode::kHeadless);
    EXPECT_EQ(o->rides, 3);
    EXPECT_DOUBLE_EQ(*o->maxSeconds, 90.5);
    EXPECT_EQ(o->language, "Russian");
    EXPECT_EQ(o->width, 960);
    EXPECT_EQ(o->dpi, 320.0f);
    EXPECT_EQ(o->multisample, 4);
    EXPECT_TRUE(o->shadows);
    EXPECT_FALSE(o->normalMaps);
    EXPECT_TRUE(o->noGyro);
    EXPECT_TRUE(o->diagnostics);
    EXPECT_EQ(o->gamepad, "Pad X");
    EXPECT_EQ(o->seed, 7u);
    EXPECT_DOUBLE_EQ(o->frameEverySeconds, 0.5);
    EXPECT_DOUBLE_EQ(o->fixedStep, 0.02);
    EXPECT_EQ(o->imuUdpPort, 5555);
    EXPECT_EQ(o->recordImu, "run.csv");
    // Parsed on its own because --head gamepad and the --imu-udp used above both drive the head,
    // and giving the two together is refused.
    o = Parse({"--head", "gamepad"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headGamepad);
}

TEST(PlayerOptions, BadUsageNamesTheProblem) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // A missing value says "needs", a bad one says "takes" and quotes it. Numbers must be used up
    // to the last character, so 2x is refused and not read as 2, and nan is refused although many
    // number parsers accept it. Names are case-sensitive: english is not English. The port 70000
    // is past 65535, the highest a UDP port can be.
    const Case cases[] = {
        {{"--rides"}, "--rides needs a positive whole number"},
        {{"--rides", "0"}, "--rides takes a positive whole number, not '0'"},
        {{"--rides", "2x"}, "--rides takes a positive whole number, not '2x'"},
        {{"--max-seconds", "nan"}, "--max-seconds takes a positive number of seconds, not 'nan'"},
        {{"--bogus"}, "unknown option '--bogus' (try --help)"},
        {{"--service-url", "https://s"},
         "a service needs --service-url, --client-id and --client-secret-file together"},
        {{"--ca-file", "ca.pem"}, "--ca-file only applies with a configured service"},
        {{"--fixed-step", "2"}, "--fixed-step must be at most 1 second"},
        {{"--multisample", "3"}, "--multisample takes 0, 2 or 4, not '3'"},
        {{"--shadows", "yes"}, "--shadows takes on or off, not 'yes'"},
        {{"--normal-maps", "1"}, "--normal-maps takes on or off, not '1'"},
        {{"--config", "/nonexistent/c.json"}, "the config file /nonexistent/c.json does not exist"},
        {{"--language", "english"},
         "--language 'english' is not a language name; use one of: Afrikaans, Arabic, Basque, "
         "Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English, Estonian, "
         "Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian, "
         "Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, "
         "Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, "
         "Vietnamese, ChineseSimplified, ChineseTraditional, Unknown"},
        {{"--imu-udp", "70000"}, "--imu-udp takes a UDP port (1-65535), not '70000'"},
        {{"--head", "mouse"}, "--head takes viewer or gamepad, not 'mouse'"},
        {{"--imu-trace", "t.csv", "--head", "gamepad"},
         "--imu-trace, --imu-udp and --head gamepad each drive the head: give one"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so the message of the case before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(Parse(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(PlayerOptions, AServiceUrlIsAnHttpOrHttpsAddress) {
    const std::pair<const char*, bool> cases[] = {
        {"https://api.example.com", true},
        {"http://127.0.0.1:8080", true},
        {"https://svc/base/", true},
        {"http://[::1]:9000", true},
        {"https://s", true},
        {"notaurl", false},
        {"ftp://files.example.com", false},
        {"http://", false},
        {"https://host:0", false},
        {"https://host:99999", false},
        {"https://ho st", false},
        {"http://host/?x=1", false},
        {"https://-host.example", false},
    };
    for (const auto& [url, ok] : cases) {
        std::string error;
        // The id and secret file are given so that the address alone decides the outcome; without
        // them even a good address is refused, as a service needs all three together.
        const auto o =
            Parse({"--service-url", url, "--client-id", "a", "--client-secret-file", "/s"}, error);
        EXPECT_EQ(o.has_value(), ok) << url << ": " << error;
        if (!ok) {
            // rfind with position 0 tries a match at the start only, so a result of 0 means the
            // error begins with this text.
            EXPECT_EQ(error.rfind("--service-url takes an http:// or https:// address", 0), 0u);
        }
    }
}

TEST(PlayerOptions, ConfigFileSuppliesTheServiceAndTheCommandLineWins) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("wasp-config-" + std::to_string(::getpid()) + ".json");
    // The same file is rewritten for the later parts. Each temporary stream empties it, writes and
    // closes within its statement, so Parse reads the complete new text.
    std::ofstream(path) << R"({"service_url": "https://svc", "client_id": "a",
                              "client_secret_file": "/s"})";
    std::string error;
    // client_id is "a" in the file and "b" on the command line, and "b" must win. The address and
    // secret file come from the file alone, so the rule that all three go together has to be
    // applied after the two sources are merged.
    auto o = Parse({"--config", path.string(), "--client-id", "b"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->serviceUrl, "https://svc");
    EXPECT_EQ(o->clientId, "b");
    EXPECT_TRUE(o->ServiceConfigured());

    // No service is named here, and keys that belong to the menus are accepted; their text is
    // handed on in configText.
    std::ofstream(path) << R"({"supportAddress": "help@example.org", "advertTestMode": 1})";
    o = Parse({"--config", path.string()}, error);
    ASSERT_TRUE(o) << error;  // the menus' settings live in the same file
    EXPECT_NE(o->configText.find("help@example.org"), std::string::npos);

    std::ofstream(path) << R"({"service_url": "https://svc", "secret": "x"})";
    EXPECT_FALSE(Parse({"--config", path.string()}, error));
    EXPECT_EQ(error, "the config file names an unknown setting \"secret\"");
    // The wrong type is reported rather than the missing address and secret file, so types are
    // checked before the rule that the three go together.
    std::ofstream(path) << R"({"client_id": 5})";
    EXPECT_FALSE(Parse({"--config", path.string()}, error));
    EXPECT_EQ(error, "the config file's \"client_id\" must be text");
    std::filesystem::remove(path);
}

TEST(ViewerScript, StepsInTimeOrderAndTakenOnce) {
    auto s = app::ViewerScript::Parse(R"({"steps": [
        {"at": 2, "lookAt": "Candy"}, {"at": 0.5, "yaw": 30, "pitch": -10},
        {"at": 2, "tap": true}, {"at": 4, "key": "escape"}]})");
    ASSERT_TRUE(s) << s.Error();
    // The steps are sorted by time: 0.5, 2, 2, 4. The yaw step, written second, therefore comes
    // first, and the two at 2 s keep their written order, lookAt before tap.
    ASSERT_EQ(s->Steps().size(), 4u);
    EXPECT_EQ(*s->Steps()[0].yaw, 30.0f);
    // A step is due once the clock reaches its time: none at 0.4, one at 0.5. At 3 both steps of 2
    // s come, and not the first one again; the step at 4 is left, so the script is not finished
    // until the last call takes it.
    EXPECT_TRUE(s->TakeDue(0.4).empty());
    EXPECT_EQ(s->TakeDue(0.5).size(), 1u);
    auto due = s->TakeDue(3);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0]->lookAt, "Candy");
    EXPECT_TRUE(due[1]->tap);
    EXPECT_FALSE(s->Finished());
    EXPECT_EQ(s->TakeDue(100).size(), 1u);
    EXPECT_TRUE(s->Finished());
}

TEST(ViewerScript, ARecordedScriptIsTakenByFrameWithItsInputAndSettings) {
    auto s = app::ViewerScript::Parse(R"({"recorded": {"seed": 7, "fixedStep": 0.05,
        "width": 480, "height": 270, "noGyro": true, "language": "Russian"},
      "steps": [
        {"frame": 5, "time": 0.2, "input": {"mouse": {"position": [10, 20]}}},
        {"frame": 3, "time": 0.1, "yaw": 12.5, "pitch": -3},
        {"frame": 5, "time": 0.2, "recentre": true}]})");
    ASSERT_TRUE(s) << s.Error();
    ASSERT_TRUE(s->CountsFrames());
    ASSERT_TRUE(s->RecordedWith());
    EXPECT_EQ(*s->RecordedWith()->seed, 7u);
    EXPECT_EQ(*s->RecordedWith()->fixedStep, 0.05);
    EXPECT_EQ(*s->RecordedWith()->height, 270);
    EXPECT_TRUE(*s->RecordedWith()->noGyro);
    EXPECT_EQ(*s->RecordedWith()->language, "Russian");
    // Frames, not the time: a late game clock does not hold a step back, nor an early one on.
    EXPECT_TRUE(s->TakeDue(100.0, 2).empty());
    // Frame 3 is written after a step for frame 5 but comes out first. The two steps for frame 5
    // then come together in written order, the input before the recentre.
    auto due = s->TakeDue(0.0, 3);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(*due[0]->yaw, 12.5f);
    due = s->TakeDue(0.0, 5);
    ASSERT_EQ(due.size(), 2u);
    // The input is kept as JSON text. Parsing both sides compares the content, so spacing and key
    // order do not matter.
    EXPECT_EQ(nlohmann::json::parse(due[0]->input),
              nlohmann::json::parse(R"({"mouse": {"position": [10, 20]}})"));
    EXPECT_TRUE(due[1]->recentre);
    EXPECT_TRUE(s->Finished());
}

TEST(ViewerScript, ControlStepsKeepTheirNamesTextAndPoint) {
    auto s = app::ViewerScript::Parse(R"({"steps": [
        {"at": 1, "press": "SendButton"}, {"at": 2, "type": "", "into": "EmailInputField"},
        {"at": 3, "tapAt": [0.25, 1]}]})");
    ASSERT_TRUE(s) << s.Error();
    ASSERT_EQ(s->Steps().size(), 3u);
    EXPECT_EQ(s->Steps()[0].press, "SendButton");
    EXPECT_EQ(s->Steps()[1].into, "EmailInputField");
    // An empty text to type is valid and must be kept, unlike an empty lookAt name, which the
    // refusal test below expects to fail.
    EXPECT_EQ(s->Steps()[1].typeText, "");
    ASSERT_TRUE(s->Steps()[2].tapAt);
    // Both fractions are exact in a float, so plain equality works. The 1 shows that the edge of
    // the screen is allowed; 1.5 is refused below.
    EXPECT_EQ((*s->Steps()[2].tapAt)[0], 0.25f);
    EXPECT_EQ((*s->Steps()[2].tapAt)[1], 1.0f);
}

TEST(ViewerScript, BadScriptsAreRefusedClearly) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[",
         "v.json:1:2: syntax error while parsing value - unexpected end of input; expected "
         "'[', '{', or a literal"},
        {"{\n \"steps\": [\n  {\"at\": 1 \"yaw\": 2}]}",
         "v.json:3:16: syntax error while parsing object - unexpected string literal; expected "
         "'}'"},
        {"[]", "v.json: is not a JSON object (a script is {\"steps\": [...]})"},
        {"{}", "v.json: has no \"steps\" array"},
        {R"({"steps": [5]})", "v.json: step 0 is not an object"},
        {R"({"steps": [{"yaw": 1}]})",
         "v.json: step 0: \"at\" must be a time in seconds, 0 or more"},
        {R"({"steps": [{"at": -1, "yaw": 1}]})",
         "v.json: step 0: \"at\" must be a time in seconds, 0 or more"},
        {R"({"steps": [{"at": 1, "yaw": "left"}]})",
         "v.json: step 0: \"yaw\" must be a number of degrees"},
        {R"({"steps": [{"at": 1, "lookAt": ""}]})", "v.json: step 0: \"lookAt\" must be a name"},
        {R"({"steps": [{"at": 1, "fly": true}]})", "v.json: step 0: unknown field \"fly\""},
        {R"({"steps": [{"at": 1}]})", "v.json: step 0 does nothing"},
        {R"({"steps": [{"at": 1, "press": 3}]})", "v.json: step 0: \"press\" must be a name"},
        {R"({"steps": [{"at": 1, "type": "ann"}]})",
         "v.json: step 0: \"type\" and \"into\" go together"},
        {R"({"steps": [{"at": 1, "into": "Email"}]})",
         "v.json: step 0: \"type\" and \"into\" go together"},
        {R"({"steps": [{"at": 1, "type": 5, "into": "Email"}]})",
         "v.json: step 0: \"type\" must be text"},
        {R"({"steps": [{"at": 1, "tapAt": [0.5, 1.5]}]})",
         "v.json: step 0: \"tapAt\" must be [x, y], fractions of the screen"},
        {R"({"steps": [{"at": 1, "tapAt": [0.5]}]})",
         "v.json: step 0: \"tapAt\" must be [x, y], fractions of the screen"},
        {R"({"steps": [{"frame": 0, "yaw": 1}]})",
         "v.json: step 0: \"frame\" must be a frame number, 1 or more"},
        {R"({"steps": [{"frame": 2, "at": 1, "yaw": 1}]})",
         "v.json: step 0: has both \"at\" and \"frame\"; give one"},
        {R"({"steps": [{"frame": 2, "yaw": 1}, {"at": 1, "yaw": 2}]})",
         "v.json: step 1: a script counts in seconds (\"at\") or in frames (\"frame\"), not "
         "both"},
        {R"({"steps": [{"frame": 2, "input": {"mouse": {"buttons": {"4": true}}}}]})",
         "v.json: step 0: \"input\" mouse button \"4\" is not 0, 1 or 2"},
        {R"({"steps": [{"frame": 2, "input": {"frame": 3}}]})",
         "v.json: step 0: \"input\" unknown field \"frame\""},
        {R"({"steps": [{"frame": 2, "reply": 0}]})",
         "v.json: step 0: \"reply\" must be a request number, 1 or more"},
        {R"({"steps": [{"frame": 2, "recentre": 1}]})",
         "v.json: step 0: \"recentre\" must be true or false"},
        {R"({"recorded": {"fixedStep": 0}, "steps": []})",
         "v.json: \"recorded\": \"fixedStep\" must be a step of seconds, at most 1"},
        {R"({"recorded": {"seed": -1}, "steps": []})",
         "v.json: \"recorded\": \"seed\" must be a whole number, 0 or more"},
    };
    for (const auto& c : cases) {
        // The second argument is just a label put in front of the messages; the script itself is
        // the text in the table.
        auto s = app::ViewerScript::Parse(c.text, "v.json");
        EXPECT_FALSE(s) << c.text;
        EXPECT_EQ(s.Error(), c.error);
    }
}

}  // namespace
