#pragma once

#include <string>

#include "platform/http/HttpSettings.h"

namespace service {

// Settings of the installation for the service client (one per Runtime; the app fills it from
// its config file and command line before the start scene loads). Nothing is built in.
struct ServiceSettings {
    std::string serviceUrl;  // origin without a trailing slash
    std::string clientId;
    std::string clientSecret;  // key material only: never logged, never stored in settings
    platform::HttpSettings http;

    bool Configured() const { return !serviceUrl.empty() && !clientId.empty(); }

    // JSON: {"serviceUrl": .., "clientId": .., "clientSecretFile": .., "caFile": ..,
    //        "connectTimeoutSeconds": .., "totalTimeoutSeconds": ..}; relative file names are
    // taken from the config file's folder. False with a one-line reason.
    static bool LoadConfigFile(const std::string& path, ServiceSettings& out, std::string& error);
    // The secret is the file's text without trailing line breaks or blanks; an empty file is an
    // error. Errors never quote the content.
    static bool ReadSecretFile(const std::string& path, std::string& secret, std::string& error);
    // Drops trailing slashes.
    static std::string NormalizeServiceUrl(std::string url);
};

}  // namespace service
