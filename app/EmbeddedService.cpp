/*
 * Runs the local service inside the player's process, with a client id, a secret and a database
 * kept in one folder under the data directory. Start first loads or makes the credential, then
 * checks the database, then starts the server and copies its address and the credential into the
 * client's settings. What fails its check is moved aside and made again once; a second credential
 * failure ends Start. Stop, also called by the destructor, may be called repeatedly.
 */
#include "app/EmbeddedService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "devservice/ServiceDatabase.h"
#include "devservice/ServiceServer.h"
#include "platform/DataFile.h"
#include "platform/Guid.h"

namespace app {

using engine::Status;

namespace {

constexpr const char* kFolder = "EmbeddedService";
constexpr const char* kIdFile = "client-id";
constexpr const char* kSecretFile = "client-secret";

// Trailing line ends and spaces go, so the newline that the writer adds is not part of the value.
// An empty file still returns true; the Usable checks refuse it.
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
Status WritePrivate(const std::filesystem::path& path, const std::string& text) {
    // A leftover temporary file from a broken run would make O_EXCL fail, so it goes first. The
    // text is written and synced under that name and linked into place last, so the final name
    // never shows half a file.
    const std::string temp = path.string() + ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Status::Failure("cannot create " + temp);
    // A short write counts as a failure rather than being continued.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // link() refuses to replace: a credential that appeared meanwhile is kept.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0) ok = false;
    ::unlink(temp.c_str());
    if (!ok) return Status::Failure("cannot write " + path.string());
    return {};
}

// The id goes into every Authorization header between double quotes.
bool UsableClientId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    for (char c : id) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == '\\' || c == ',') return false;
    }
    return true;
}

// 1 to 1024 bytes without control characters; unlike the id, spaces and bytes above 0x7F pass.
bool UsableSecret(const std::string& secret) {
    if (secret.empty() || secret.size() > 1024) return false;
    for (char c : secret)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

EmbeddedService::EmbeddedService() = default;
EmbeddedService::~EmbeddedService() { Stop(); }

Status EmbeddedService::LoadOrCreateCredential(const std::string& folder, std::string& clientId,
                                               std::string& secret) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    const fs::path idPath = fs::path(folder) / kIdFile;
    const fs::path secretPath = fs::path(folder) / kSecretFile;
    if (!fs::exists(secretPath)) {
        auto a = platform::Guid::NewText(), b = platform::Guid::NewText();
        if (!a || !b) return Status::Failure("no random numbers for the embedded service's secret");
        const std::string newSecret = *a + *b;
        // Another run that made the file meanwhile wins; its secret is read below.
        if (Status written = WritePrivate(secretPath, newSecret + "\n");
            !written && !fs::exists(secretPath))
            return written;
        // An id that outlived its secret is dropped, so a new pair is made. The other way round, a
        // lost id alone is renewed below and the secret kept.
        fs::remove(idPath, ec);
    }
    // A failed write shows as an unreadable id just below.
    if (!fs::exists(idPath))
        if (auto id = platform::Guid::NewText())
            (void)WritePrivate(idPath, "waspparty-local-" + *id + "\n");
    if (!ReadWhole(idPath, clientId) || !UsableClientId(clientId))
        return Status::Failure("cannot read the embedded service's client id in " + folder);
    struct stat st {};
    // Mode 0640 & 077 leaves 040, so a file its group can read is refused; Start then treats it
    // like a damaged one.
    if (::stat(secretPath.c_str(), &st) != 0 || (st.st_mode & 077) != 0)
        return Status::Failure("the embedded service's secret file " + secretPath.string() +
                               " must be readable by its owner only");
    if (!ReadWhole(secretPath, secret) || !UsableSecret(secret))
        return Status::Failure("cannot read the embedded service's secret in " + folder);
    return {};
}

Status EmbeddedService::Start(const std::string& dataDir, const std::string& translationsFolder,
                              service::ServiceSettings& settings,
                              std::vector<std::string>* repairs) {
    namespace fs = std::filesystem;
    const std::string folder = (fs::path(dataDir) / kFolder).string();
    auto note = [repairs](const std::string& line) {
        if (repairs) repairs->push_back(line);
    };
    // What cannot be read is kept for a look, under a name with the time, and made again.
    auto moveAside = [&](const fs::path& path) -> std::string {
        std::error_code ec;
        // A file that is not there gives an empty text, and a failed move gives its reason in
        // brackets, so the repair line tells the two apart.
        if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) return {};
        auto aside = platform::DataFile::MoveAside(path);
        return aside ? aside->string() : "(" + aside.Error() + ")";
    };
    std::string clientId, secret;
    if (Status damage = LoadOrCreateCredential(folder, clientId, secret); !damage) {
        std::string moved;
        // Both files move even if only one was bad, since the second load makes a fresh pair only
        // when the secret is gone.
        for (const char* name : {kIdFile, kSecretFile})
            if (auto to = moveAside(fs::path(folder) / name); !to.empty())
                moved += (moved.empty() ? "" : ", ") + to;
        if (Status again = LoadOrCreateCredential(folder, clientId, secret); !again) return again;
        note("the embedded service's credential was damaged (" + damage.Error() +
             "): moved aside to " + (moved.empty() ? std::string("nowhere") : moved) +
             " and a new one made");
    }
    const fs::path dbPath = fs::path(folder) / "service.db";
    {
        // The scope closes this trial connection before the server opens the same file.
        auto opened = devservice::ServiceDatabase::Open(dbPath.string());
        const Status damage = opened ? (*opened)->Check() : opened.AsStatus();
        if (!damage) {
            if (opened) opened->reset();  // closed before its files move
            std::string moved = moveAside(dbPath);
            // These are SQLite's companion files: a write-ahead log left behind would belong to
            // the old database, not to the new one under the same name.
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                moveAside(dbPath.string() + suffix);
            note("the embedded service's database was damaged (" + damage.Error() +
                 "): moved aside to " + (moved.empty() ? std::string("nowhere") : moved) +
                 " and a new one made");
        }
    }
    devservice::ServiceServer::Settings s;
    s.databasePath = dbPath.string();
    s.translationsFolder = translationsFolder;
    s.clients[clientId] = secret;
    s.log = [](const std::string&) {};  // requests show in the app's own log
    server_ = std::make_unique<devservice::ServiceServer>(std::move(s));
    // Port 0 lets the system pick a free port, so the address is known only after a successful
    // start. On failure the settings stay untouched.
    if (const auto started = server_->Start(0); !started) {
        server_.reset();
        return started.AsStatus().WithContext("the embedded service did not start");
    }
    settings.serviceUrl = server_->BaseUrl();
    settings.clientId = clientId;
    settings.clientSecret = secret;
    return {};
}

void EmbeddedService::Stop() {
    if (server_) server_->Stop();
    server_.reset();
}

std::string EmbeddedService::BaseUrl() const { return server_ ? server_->BaseUrl() : ""; }

}  // namespace app
