/*
 * Loads the client's settings from a JSON file and its secret from a separate text file.
 * LoadConfigFile works on a copy and hands it over after every key has passed, so a failure leaves
 * the caller's settings untouched.
 */
#include "service/ServiceSettings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace service {

namespace fs = std::filesystem;

// Request paths begin with a slash, so one left here would be doubled in the URL. A bare "/"
// becomes empty, which Configured() counts as not set.
std::string ServiceSettings::NormalizeServiceUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

engine::Result<std::string> ServiceSettings::ReadSecretFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return engine::Status::Failure("cannot read the client secret file " + path);
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Editors often end a file with a line break, which would change the key. Blanks at the front
    // are kept.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '\t'))
        text.pop_back();
    if (text.empty()) {
        return engine::Status::Failure("the client secret file " + path + " is empty");
    }
    return text;
}

engine::Status ServiceSettings::LoadConfigFile(const std::string& path, ServiceSettings& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return engine::Status::Failure("cannot read the config file " + path);
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // With exceptions off, malformed JSON comes back as a discarded value, tested next.
    const nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return engine::Status::Failure("the config file " + path + " is not a JSON object");
    }
    const fs::path base = fs::path(path).parent_path();
    // In a config at "cfg/app.json", "ca.pem" becomes "cfg/ca.pem"; an absolute name stays as it
    // is.
    auto relative = [&base](const std::string& file) {
        fs::path p(file);
        return (p.is_relative() ? base / p : p).string();
    };
    // Starting from out keeps the present value for each key the file does not give.
    ServiceSettings s = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        if (key == "serviceUrl" || key == "clientId" || key == "clientSecretFile" ||
            key == "caFile") {
            if (!v.is_string()) {
                return engine::Status::Failure("config " + path + ": \"" + key + "\" must be text");
            }
            const std::string text = v.get<std::string>();
            if (key == "serviceUrl") s.serviceUrl = NormalizeServiceUrl(text);
            if (key == "clientId") s.clientId = text;
            if (key == "caFile") s.http.caBundlePath = relative(text);
            if (key == "clientSecretFile") {
                // The secret file is read during the load, so a missing or empty one fails the
                // whole load.
                engine::Result<std::string> secret = ReadSecretFile(relative(text));
                if (!secret) return secret.AsStatus();
                s.clientSecret = secret.TakeValue();
            }
        } else if (key == "connectTimeoutSeconds" || key == "totalTimeoutSeconds") {
            // Zero is refused as well as negatives and text; 0.5 is accepted.
            if (!v.is_number() || v.get<double>() <= 0.0) {
                return engine::Status::Failure("config " + path + ": \"" + key +
                                               "\" must be a positive number");
            }
            (key == "connectTimeoutSeconds" ? s.http.connectTimeoutSeconds
                                            : s.http.totalTimeoutSeconds) = v.get<double>();
        } else if (key == "clientSecret") {
            // Secrets live in their own file, never in a config that gets shared or logged.
            return engine::Status::Failure(
                "config " + path + ": put the secret in a file named by \"clientSecretFile\"");
        } else {
            // An unknown key is an error, so a misspelt one is noticed rather than ignored.
            return engine::Status::Failure("config " + path + ": unknown key \"" + key + "\"");
        }
    }
    // Reached only when no key has failed.
    out = std::move(s);
    return engine::Status::Success();
}

}  // namespace service
