/*
 * Turns the command line and an optional JSON config file into one PlayerOptions value, or into a
 * one-line failure that names the first problem found. Parse applies the config file, then walks
 * the arguments through a table of handlers that write straight into the options, and last checks
 * the combinations, so those checks see values from both sources. Parse opens no file but the
 * config file. CheckFiles looks at the files and folders that the finished options name, so it has
 * to run on the result of a successful Parse.
 */
#include "app/PlayerOptions.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "app/JsonFile.h"
#include "app/ViewerScript.h"
#include "engine/core/NumberText.h"
#include "service/ServiceSettings.h"
#include "wire/LanguageNames.h"

namespace app {

using engine::Status;

namespace {

// Writes out only when the parse succeeds, so a caller's default survives malformed text. Range
// checks are left to the callers.
bool ToInt(const std::string& s, int& out) {
    const engine::Result<int> n = engine::NumberText::Parse<int>(s);
    if (n) out = *n;
    return n.IsOk();
}

// As a stream read it before: spaces and a '+' are allowed, and only finite numbers.
bool ToDouble(const std::string& s, double& out) {
    const engine::Result<double> n = engine::NumberText::Parse<double>(s, {.lenient = true});
    if (n) out = *n;
    return n.IsOk();
}

// http or https, a host name or address, an optional port and path: what the service client
// can put a request path after.
bool IsServiceUrl(const std::string& url) {
    // Static, so the expression is compiled once and not for each call. The path part excludes
    // '?', '#' and white space, because a query or fragment would end up in front of the request
    // path appended later.
    static const std::regex pattern(
        R"(^https?://([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?(/[^\s?#]*)?$)");
    std::smatch m;
    if (!std::regex_match(url, m, pattern)) return false;
    // Group 5 is the port with its colon; groups 1 to 4 belong to the host. Adding a capturing
    // group before it shifts this index.
    const std::string port = m[5].str();  // ":8080" or empty
    int number = 0;
    // The pattern limits the port only to five digits, so the range is checked here: ":8080" gives
    // 8080 and passes, while ":0" and ":70000" match the pattern but are refused.
    return port.empty() || (ToInt(port.substr(1), number) && number > 0 && number <= 65535);
}

Status ReadableFile(const std::string& path, const std::string& what) {
    // Passing an error code keeps the filesystem calls from throwing; a path that cannot be
    // examined then counts as missing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return Status::Failure(what + " " + path + " does not exist");
    // Tested before the permission, since a folder can pass the read check as well.
    if (std::filesystem::is_directory(path, ec))
        return Status::Failure(what + " " + path + " is a folder, not a file");
    if (::access(path.c_str(), R_OK) != 0)
        return Status::Failure("cannot read " + what + " " + path + " (no permission)");
    return {};
}

}  // namespace

// Checks in a fixed order and stops at the first failure. Options left empty are skipped, and
// nothing loaded here is kept.
Status PlayerOptions::CheckFiles() const {
    // The word "autopilot" is reserved; any other value is a path. The script is loaded in full so
    // that errors in its content show up now, not only a missing file.
    if (viewer != "autopilot")
        if (auto script = ViewerScript::Load(viewer); !script) return script.AsStatus();
    if (!clientSecretFile.empty()) {
        if (Status s = ReadableFile(clientSecretFile, "the client secret file"); !s) return s;
        // Readable is not enough: the secret is read once the way the service settings read it,
        // and only the outcome is used.
        if (auto secret = service::ServiceSettings::ReadSecretFile(clientSecretFile); !secret)
            return secret.AsStatus();
    }
    if (!caFile.empty())
        if (Status s = ReadableFile(caFile, "the CA file"); !s) return s;
    if (!record.empty()) {
        std::error_code ec;
        // Made absolute first because a bare name such as "ride.json" has an empty parent path,
        // which would fail the folder test below; this way its parent is the current directory.
        const auto folder = std::filesystem::absolute(record, ec).parent_path();
        if (std::filesystem::is_directory(record, ec))
            return Status::Failure("--record " + record + " is a folder, not a file");
        // The target file itself need not exist, but its folder must, as nothing here creates it.
        if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
            return Status::Failure("--record " + record + ": cannot write into " + folder.string());
    }
    if (!assetsDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(assetsDir, ec))
            return Status::Failure("--assets " + assetsDir + " is not a folder");
        if (!std::filesystem::exists(std::filesystem::path(assetsDir) / "build.json", ec))
            return Status::Failure("--assets " + assetsDir +
                                   " holds no build.json (the list of scenes)");
    }
    return {};
}

// This text is kept by hand, apart from the table in Parse, so a new option has to be added in
// both places.
std::string PlayerOptions::Usage() {
    return "usage: waspparty [--headless|--window] [--data-dir DIR] [--assets DIR]\n"
           "                 [--service-url URL --client-id ID --client-secret-file FILE]\n"
           "                 [--ca-file FILE] [--config FILE] [--viewer autopilot|FILE]\n"
           "                 [--rides N] [--max-seconds S] [--language NAME]\n"
           "                 [--width W] [--height H] [--dpi D] [--no-gyro] [--gamepad NAME]\n"
           "                 [--diagnostics] [--multisample 0|2|4]\n"
           "                 [--shadows on|off] [--normal-maps on|off]\n"
           "                 [--fixed-step S] [--seed N] [--out DIR] [--frame-every S]\n"
           "                 [--imu-trace FILE | --imu-udp PORT | --head gamepad]\n"
           "                 [--record-imu FILE] [--record FILE]\n";
}

// Writes into the options as it goes, so a failure can leave some fields already set. Parse copes
// by dropping the whole object when this fails.
Status PlayerOptions::ApplyConfigFile(const std::string& path, PlayerOptions& o) {
    std::string text;
    const auto parsed = JsonFile::Read(path, "the config file", &text);
    if (!parsed) return parsed.AsStatus();
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object())
        return Status::Failure(path +
                               ": is not a JSON object (settings are {\"name\": value, ...})");
    // Each key is paired with the address of the member it fills; the unknown-key check below uses
    // the same list, so a new service setting needs only one entry here.
    const std::pair<const char*, std::string*> fields[] = {
        {"service_url", &o.serviceUrl},
        {"client_id", &o.clientId},
        {"client_secret_file", &o.clientSecretFile},
        {"ca_file", &o.caFile},
    };
    // An absent key leaves its member as it was. A key that is present must hold a string, so null
    // or a number is an error.
    for (const auto& [key, target] : fields) {
        auto it = doc.find(key);
        if (it == doc.end()) continue;
        if (!it->is_string())
            return Status::Failure(std::string("the config file's \"") + key + "\" must be text");
        *target = it->get<std::string>();
    }
    o.configText = text;
    // The menus' installation settings share the file; they are read by the player.
    static const char* const kMenuKeys[] = {
        "registerUrl",    "supportAddress", "advertGameIdAndroid", "advertGameIdIos",
        "advertTestMode", "deviceModel",    "operatingSystem"};
    // Unknown names are refused, so a misspelt "servce_url" stops the start instead of being
    // ignored. For the menu keys only the name is checked here, not the value.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = false;
        for (const auto& f : fields) known |= it.key() == f.first;
        for (const char* k : kMenuKeys) known |= it.key() == k;
        if (!known)
            return Status::Failure("the config file names an unknown setting \"" + it.key() + "\"");
    }
    return {};
}

engine::Result<PlayerOptions> PlayerOptions::Parse(const std::vector<std::string>& args) {
    PlayerOptions o;
    // The config file goes first so the command line can override any of its values.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--config") {
            // With several --config options the files apply in order, and a later one replaces
            // only the service settings it names. A --config at the very end has no value and is
            // skipped here; the main loop reports it.
            o.configFile = args[i + 1];
            if (Status applied = ApplyConfigFile(o.configFile, o); !applied) return applied;
        }

    using Handler = std::function<bool(const std::string&)>;
    // The helpers from here on build handlers that hold a reference to their target, so the target
    // must outlive the table. A handler may store a value before rejecting it, which does no harm
    // because Parse then returns a failure and not the options.
    auto text = [](std::string& target) {
        return Handler([&target](const std::string& v) {
            target = v;
            return !v.empty();
        });
    };
    auto positive = [](int& target) {
        return Handler([&target](const std::string& v) { return ToInt(v, target) && target > 0; });
    };
    // Takes both float and double targets: the text is parsed as a double and converted to the
    // target's own type.
    auto positiveReal = [](auto& target) {
        return Handler([&target](const std::string& v) {
            double d = 0;
            if (!ToDouble(v, d) || d <= 0) return false;
            target = static_cast<std::decay_t<decltype(target)>>(d);
            return true;
        });
    };
    auto onOff = [](bool& target) {
        return Handler([&target](const std::string& v) {
            if (v != "on" && v != "off") return false;
            target = v == "on";
            return true;
        });
    };
    // These two go through locals because their members have other types: maxSeconds is optional
    // and seed is unsigned. They are copied over after the loop.
    double maxSeconds = 0;
    int seed = 0;
    // Maps each option that takes a value to its handler and to the words that complete both error
    // messages, "needs ..." and "takes ..., not ...". It is built anew on each call since the
    // handlers point into this call's options.
    const std::map<std::string, std::pair<Handler, const char*>> valued = {
        {"--data-dir", {text(o.dataDir), "a folder"}},
        {"--assets", {text(o.assetsDir), "a folder"}},
        {"--service-url", {text(o.serviceUrl), "a URL"}},
        {"--client-id", {text(o.clientId), "an identifier"}},
        {"--client-secret-file", {text(o.clientSecretFile), "a file"}},
        {"--ca-file", {text(o.caFile), "a file"}},
        {"--config", {text(o.configFile), "a file"}},
        {"--viewer", {text(o.viewer), "autopilot or a file"}},
        {"--rides", {positive(o.rides), "a positive whole number"}},
        {"--max-seconds", {positiveReal(maxSeconds), "a positive number of seconds"}},
        {"--language", {text(o.language), "a language name"}},
        {"--width", {positive(o.width), "a positive whole number"}},
        {"--height", {positive(o.height), "a positive whole number"}},
        {"--dpi", {positiveReal(o.dpi), "a positive number"}},
        {"--multisample",
         {Handler([&o](const std::string& v) {
              return ToInt(v, o.multisample) &&
                     (o.multisample == 0 || o.multisample == 2 || o.multisample == 4);
          }),
          "0, 2 or 4"}},
        {"--shadows", {onOff(o.shadows), "on or off"}},
        {"--normal-maps", {onOff(o.normalMaps), "on or off"}},
        {"--gamepad", {text(o.gamepad), "a joystick name"}},
        {"--fixed-step", {positiveReal(o.fixedStep), "a positive number of seconds"}},
        {"--seed",
         {Handler([&](const std::string& v) { return ToInt(v, seed) && seed >= 0; }),
          "a whole number"}},
        {"--out", {text(o.outDir), "a folder"}},
        {"--frame-every", {positiveReal(o.frameEverySeconds), "a positive number of seconds"}},
        {"--imu-trace", {text(o.imuTrace), "a trace file"}},
        {"--imu-udp",
         {Handler([&](const std::string& v) {
              return ToInt(v, o.imuUdpPort) && o.imuUdpPort > 0 && o.imuUdpPort <= 65535;
          }),
          "a UDP port (1-65535)"}},
        {"--record-imu", {text(o.recordImu), "a file"}},
        {"--record", {text(o.record), "a file"}},
        {"--head",
         {Handler([&](const std::string& v) {
              if (v == "viewer")
                  o.headGamepad = false;
              else if (v == "gamepad")
                  o.headGamepad = true;
              else
                  return false;
              return true;
          }),
          "viewer or gamepad"}},
    };
    bool sawMax = false, sawSeed = false;
    // Options apply from left to right, so a repeated one ends with its last value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.mode = Mode::kHeadless;
        } else if (a == "--window") {
            o.mode = Mode::kWindow;
        } else if (a == "--no-gyro") {
            o.noGyro = true;
        } else if (a == "--diagnostics") {
            o.diagnostics = true;
        } else if (a == "--help" || a == "-h") {
            // Only sets the flag; parsing goes on, so a bad option elsewhere on the line still
            // makes the call fail.
            o.help = true;
        } else if (auto it = valued.find(a); it != valued.end()) {
            if (i + 1 >= args.size()) return Status::Failure(a + " needs " + it->second.second);
            // Steps over the value as well, so the next turn starts at the following option.
            const std::string& v = args[++i];
            if (!it->second.first(v))
                return Status::Failure(a + " takes " + it->second.second + ", not '" + v + "'");
            sawMax |= a == "--max-seconds";
            sawSeed |= a == "--seed";
        } else {
            return Status::Failure("unknown option '" + a + "' (try --help)");
        }
    }
    // Copied only when the option was given; otherwise maxSeconds stays unset and seed keeps its
    // default of 1 rather than the local's 0.
    if (sawMax) o.maxSeconds = maxSeconds;
    if (sawSeed) o.seed = static_cast<unsigned>(seed);
    if (!wire::LanguageNames::Contains(o.language)) {
        return Status::Failure(
            "--language '" + o.language +
            "' is not a language name; use one of: " + wire::LanguageNames::List());
    }
    // Checked after the loop so that a URL from the config file is held to the same form as one
    // from the command line.
    if (!o.serviceUrl.empty() && !IsServiceUrl(o.serviceUrl)) {
        return Status::Failure(
            "--service-url takes an http:// or https:// address such as "
            "https://api.example.com, not '" +
            o.serviceUrl + "'");
    }
    if (o.fixedStep > 1.0) return Status::Failure("--fixed-step must be at most 1 second");
    // Counts the head sources asked for: a trace together with --head gamepad gives 2 and is
    // refused. The port's default of -1 counts as not given.
    if (int(!o.imuTrace.empty()) + int(o.imuUdpPort > 0) + int(o.headGamepad) > 1)
        return Status::Failure(
            "--imu-trace, --imu-udp and --head gamepad each drive the head: give one");
    // Refuses only an explicit --headless; with the mode left at kAuto, --record passes this
    // check.
    if (!o.record.empty() && o.mode == Mode::kHeadless) {
        return Status::Failure(
            "--record writes what a person does in the window; a headless run already follows "
            "its --viewer script");
    }
    if (!o.record.empty() && (!o.imuTrace.empty() || o.imuUdpPort > 0 || o.headGamepad)) {
        return Status::Failure(
            "--record replays the head turned with the mouse; it does not go with --imu-trace, "
            "--imu-udp or --head gamepad");
    }
    // A half-configured service is a mistake, not a reason to fall back to the embedded one.
    const bool any = !o.serviceUrl.empty() || !o.clientId.empty() || !o.clientSecretFile.empty();
    // After this check the three are either all set or all empty, which is why ServiceConfigured
    // can look at the URL alone. A URL from the config file with the id and secret file from the
    // command line counts as complete.
    const bool all = !o.serviceUrl.empty() && !o.clientId.empty() && !o.clientSecretFile.empty();
    if (any && !all)
        return Status::Failure(
            "a service needs --service-url, --client-id and --client-secret-file together");
    if (!o.caFile.empty() && !all)
        return Status::Failure("--ca-file only applies with a configured service");
    return o;
}

}  // namespace app
