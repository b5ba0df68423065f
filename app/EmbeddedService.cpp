#include "app/EmbeddedService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "devservice/ServiceServer.h"
#include "platform/Guid.h"

namespace app {

namespace {

constexpr const char* kFolder = "EmbeddedService";
constexpr const char* kIdFile = "client-id";
constexpr const char* kSecretFile = "client-secret";

bool ReadWhole(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return true;
}

// Writes a new file that only the owner can read; fails if it already exists.
bool WritePrivate(const std::filesystem::path& path, const std::string& text, std::string& error) {
    const std::string temp = path.string() + ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temp;
        return false;
    }
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // link() refuses to replace: a credential that appeared meanwhile is kept.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0) ok = false;
    ::unlink(temp.c_str());
    if (!ok) error = "cannot write " + path.string();
    return ok;
}

}  // namespace

EmbeddedService::EmbeddedService() = default;
EmbeddedService::~EmbeddedService() { Stop(); }

bool EmbeddedService::LoadOrCreateCredential(const std::string& folder, std::string& clientId,
                                             std::string& secret, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    const fs::path idPath = fs::path(folder) / kIdFile;
    const fs::path secretPath = fs::path(folder) / kSecretFile;
    if (!fs::exists(secretPath)) {
        auto a = platform::Guid::NewText(), b = platform::Guid::NewText();
        if (!a || !b) {
            error = "no random numbers for the embedded service's secret";
            return false;
        }
        const std::string newSecret = *a + *b;
        if (!WritePrivate(secretPath, newSecret + "\n", error) && !fs::exists(secretPath))
            return false;
        fs::remove(idPath, ec);
    }
    if (!fs::exists(idPath)) {
        std::string e;
        if (auto id = platform::Guid::NewText())
            WritePrivate(idPath, "waspparty-local-" + *id + "\n", e);
    }
    if (!ReadWhole(idPath, clientId) || clientId.empty()) {
        error = "cannot read the embedded service's client id in " + folder;
        return false;
    }
    struct stat st {};
    if (::stat(secretPath.c_str(), &st) != 0 || (st.st_mode & 077) != 0) {
        error = "the embedded service's secret file " + secretPath.string() +
                " must be readable by its owner only";
        return false;
    }
    if (!ReadWhole(secretPath, secret) || secret.empty()) {
        error = "cannot read the embedded service's secret in " + folder;
        return false;
    }
    return true;
}

bool EmbeddedService::Start(const std::string& dataDir, const std::string& translationsFolder,
                            service::ServiceSettings& settings, std::string& error) {
    const std::string folder = (std::filesystem::path(dataDir) / kFolder).string();
    std::string clientId, secret;
    if (!LoadOrCreateCredential(folder, clientId, secret, error)) return false;
    devservice::ServiceServer::Settings s;
    s.databasePath = (std::filesystem::path(folder) / "service.db").string();
    s.translationsFolder = translationsFolder;
    s.clients[clientId] = secret;
    s.log = [](const std::string&) {};  // requests show in the app's own log
    server_ = std::make_unique<devservice::ServiceServer>(std::move(s));
    std::string why;
    if (!server_->Start(0, &why)) {
        error = "the embedded service did not start: " + why;
        server_.reset();
        return false;
    }
    settings.serviceUrl = server_->BaseUrl();
    settings.clientId = clientId;
    settings.clientSecret = secret;
    return true;
}

void EmbeddedService::Stop() {
    if (server_) server_->Stop();
    server_.reset();
}

std::string EmbeddedService::BaseUrl() const { return server_ ? server_->BaseUrl() : ""; }

}  // namespace app
