#include "service/ServiceSettings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace service {

namespace fs = std::filesystem;

std::string ServiceSettings::NormalizeServiceUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

bool ServiceSettings::ReadSecretFile(const std::string& path, std::string& secret,
                                     std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the client secret file " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '\t'))
        text.pop_back();
    if (text.empty()) {
        error = "the client secret file " + path + " is empty";
        return false;
    }
    secret = std::move(text);
    return true;
}

bool ServiceSettings::LoadConfigFile(const std::string& path, ServiceSettings& out,
                                     std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the config file " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "the config file " + path + " is not a JSON object";
        return false;
    }
    const fs::path base = fs::path(path).parent_path();
    auto relative = [&base](const std::string& file) {
        fs::path p(file);
        return (p.is_relative() ? base / p : p).string();
    };
    ServiceSettings s = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        if (key == "serviceUrl" || key == "clientId" || key == "clientSecretFile" ||
            key == "caFile") {
            if (!v.is_string()) {
                error = "config " + path + ": \"" + key + "\" must be text";
                return false;
            }
            const std::string text = v.get<std::string>();
            if (key == "serviceUrl") s.serviceUrl = NormalizeServiceUrl(text);
            if (key == "clientId") s.clientId = text;
            if (key == "caFile") s.http.caBundlePath = relative(text);
            if (key == "clientSecretFile" && !ReadSecretFile(relative(text), s.clientSecret, error))
                return false;
        } else if (key == "connectTimeoutSeconds" || key == "totalTimeoutSeconds") {
            if (!v.is_number() || v.get<double>() <= 0.0) {
                error = "config " + path + ": \"" + key + "\" must be a positive number";
                return false;
            }
            (key == "connectTimeoutSeconds" ? s.http.connectTimeoutSeconds
                                            : s.http.totalTimeoutSeconds) = v.get<double>();
        } else if (key == "clientSecret") {
            // Secrets live in their own file, never in a config that gets shared or logged.
            error = "config " + path + ": put the secret in a file named by \"clientSecretFile\"";
            return false;
        } else {
            error = "config " + path + ": unknown key \"" + key + "\"";
            return false;
        }
    }
    out = std::move(s);
    return true;
}

}  // namespace service
