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

namespace {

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
    static const std::regex pattern(
        R"(^https?://([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?(/[^\s?#]*)?$)");
    std::smatch m;
    if (!std::regex_match(url, m, pattern)) return false;
    const std::string port = m[5].str();  // ":8080" or empty
    int number = 0;
    return port.empty() || (ToInt(port.substr(1), number) && number > 0 && number <= 65535);
}

bool ReadableFile(const std::string& path, const std::string& what, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = what + " " + path + " does not exist";
        return false;
    }
    if (std::filesystem::is_directory(path, ec)) {
        error = what + " " + path + " is a folder, not a file";
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        error = "cannot read " + what + " " + path + " (no permission)";
        return false;
    }
    return true;
}

}  // namespace

bool PlayerOptions::CheckFiles(std::string& error) const {
    if (viewer != "autopilot" && !ViewerScript::Load(viewer, error)) return false;
    if (!clientSecretFile.empty()) {
        if (!ReadableFile(clientSecretFile, "the client secret file", error)) return false;
        if (auto secret = service::ServiceSettings::ReadSecretFile(clientSecretFile); !secret)
            return error = secret.Error(), false;
    }
    if (!caFile.empty() && !ReadableFile(caFile, "the CA file", error)) return false;
    if (!record.empty()) {
        std::error_code ec;
        const auto folder = std::filesystem::absolute(record, ec).parent_path();
        if (std::filesystem::is_directory(record, ec)) {
            error = "--record " + record + " is a folder, not a file";
            return false;
        }
        if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0) {
            error = "--record " + record + ": cannot write into " + folder.string();
            return false;
        }
    }
    if (!assetsDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(assetsDir, ec)) {
            error = "--assets " + assetsDir + " is not a folder";
            return false;
        }
        if (!std::filesystem::exists(std::filesystem::path(assetsDir) / "build.json", ec)) {
            error = "--assets " + assetsDir + " holds no build.json (the list of scenes)";
            return false;
        }
    }
    return true;
}

std::string PlayerOptions::Usage() {
    return "usage: waspparty [--headless|--window] [--data-dir DIR] [--assets DIR]\n"
           "                 [--service-url URL --client-id ID --client-secret-file FILE]\n"
           "                 [--ca-file FILE] [--config FILE] [--viewer autopilot|FILE]\n"
           "                 [--rides N] [--max-seconds S] [--language NAME]\n"
           "                 [--width W] [--height H] [--dpi D] [--no-gyro] [--gamepad NAME]\n"
           "                 [--diagnostics] [--multisample 0|2|4]\n"
           "                 [--shadows on|off]\n"
           "                 [--fixed-step S] [--seed N] [--out DIR] [--frame-every S]\n"
           "                 [--imu-trace FILE | --imu-udp PORT | --head gamepad]\n"
           "                 [--record-imu FILE] [--record FILE]\n";
}

bool PlayerOptions::ApplyConfigFile(const std::string& path, PlayerOptions& o, std::string& error) {
    std::string text;
    const auto parsed = JsonFile::Read(path, "the config file", &text);
    if (!parsed) return error = parsed.Error(), false;
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        error = path + ": is not a JSON object (settings are {\"name\": value, ...})";
        return false;
    }
    const std::pair<const char*, std::string*> fields[] = {
        {"service_url", &o.serviceUrl},
        {"client_id", &o.clientId},
        {"client_secret_file", &o.clientSecretFile},
        {"ca_file", &o.caFile},
    };
    for (const auto& [key, target] : fields) {
        auto it = doc.find(key);
        if (it == doc.end()) continue;
        if (!it->is_string()) {
            error = std::string("the config file's \"") + key + "\" must be text";
            return false;
        }
        *target = it->get<std::string>();
    }
    o.configText = text;
    // The menus' installation settings share the file; they are read by the player.
    static const char* const kMenuKeys[] = {
        "registerUrl",    "supportAddress", "advertGameIdAndroid", "advertGameIdIos",
        "advertTestMode", "deviceModel",    "operatingSystem"};
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = false;
        for (const auto& f : fields) known |= it.key() == f.first;
        for (const char* k : kMenuKeys) known |= it.key() == k;
        if (!known) {
            error = "the config file names an unknown setting \"" + it.key() + "\"";
            return false;
        }
    }
    return true;
}

std::optional<PlayerOptions> PlayerOptions::Parse(const std::vector<std::string>& args,
                                                  std::string& error) {
    PlayerOptions o;
    // The config file goes first so the command line can override any of its values.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--config") {
            o.configFile = args[i + 1];
            if (!ApplyConfigFile(o.configFile, o, error)) return std::nullopt;
        }

    using Handler = std::function<bool(const std::string&)>;
    auto text = [](std::string& target) {
        return Handler([&target](const std::string& v) {
            target = v;
            return !v.empty();
        });
    };
    auto positive = [](int& target) {
        return Handler([&target](const std::string& v) { return ToInt(v, target) && target > 0; });
    };
    auto positiveReal = [](auto& target) {
        return Handler([&target](const std::string& v) {
            double d = 0;
            if (!ToDouble(v, d) || d <= 0) return false;
            target = static_cast<std::decay_t<decltype(target)>>(d);
            return true;
        });
    };
    double maxSeconds = 0;
    int seed = 0;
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
        {"--shadows",
         {Handler([&o](const std::string& v) {
              if (v != "on" && v != "off") return false;
              o.shadows = v == "on";
              return true;
          }),
          "on or off"}},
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
            o.help = true;
        } else if (auto it = valued.find(a); it != valued.end()) {
            if (i + 1 >= args.size()) {
                error = a + " needs " + it->second.second;
                return std::nullopt;
            }
            const std::string& v = args[++i];
            if (!it->second.first(v)) {
                error = a + " takes " + it->second.second + ", not '" + v + "'";
                return std::nullopt;
            }
            sawMax |= a == "--max-seconds";
            sawSeed |= a == "--seed";
        } else {
            error = "unknown option '" + a + "' (try --help)";
            return std::nullopt;
        }
    }
    if (sawMax) o.maxSeconds = maxSeconds;
    if (sawSeed) o.seed = static_cast<unsigned>(seed);
    if (!wire::LanguageNames::Contains(o.language)) {
        error = "--language '" + o.language +
                "' is not a language name; use one of: " + wire::LanguageNames::List();
        return std::nullopt;
    }
    if (!o.serviceUrl.empty() && !IsServiceUrl(o.serviceUrl)) {
        error =
            "--service-url takes an http:// or https:// address such as "
            "https://api.example.com, not '" +
            o.serviceUrl + "'";
        return std::nullopt;
    }
    if (o.fixedStep > 1.0) {
        error = "--fixed-step must be at most 1 second";
        return std::nullopt;
    }
    if (int(!o.imuTrace.empty()) + int(o.imuUdpPort > 0) + int(o.headGamepad) > 1) {
        error = "--imu-trace, --imu-udp and --head gamepad each drive the head: give one";
        return std::nullopt;
    }
    if (!o.record.empty() && o.mode == Mode::kHeadless) {
        error =
            "--record writes what a person does in the window; a headless run already follows "
            "its --viewer script";
        return std::nullopt;
    }
    if (!o.record.empty() && (!o.imuTrace.empty() || o.imuUdpPort > 0 || o.headGamepad)) {
        error =
            "--record replays the head turned with the mouse; it does not go with --imu-trace, "
            "--imu-udp or --head gamepad";
        return std::nullopt;
    }
    // A half-configured service is a mistake, not a reason to fall back to the embedded one.
    const bool any = !o.serviceUrl.empty() || !o.clientId.empty() || !o.clientSecretFile.empty();
    const bool all = !o.serviceUrl.empty() && !o.clientId.empty() && !o.clientSecretFile.empty();
    if (any && !all) {
        error = "a service needs --service-url, --client-id and --client-secret-file together";
        return std::nullopt;
    }
    if (!o.caFile.empty() && !all) {
        error = "--ca-file only applies with a configured service";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
