#pragma once

#include <string>

#include "engine/core/Result.h"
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
    static engine::Status LoadConfigFile(const std::string& path, ServiceSettings& out);
    // The secret is the file's text without trailing line breaks or blanks; an empty file is an
    // error. Errors never quote the content.
    static engine::Result<std::string> ReadSecretFile(const std::string& path);
    // Drops trailing slashes.
    static std::string NormalizeServiceUrl(std::string url);
};

}  // namespace service
