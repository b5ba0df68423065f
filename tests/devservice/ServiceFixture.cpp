/*
 * Runs the service inside the test process and plays the app's side against it. SetUp picks a
 * store, fills the settings and starts the server; a test may change the settings and call
 * StartServer again. A Call is turned into a signed request by Build, sent by Exchange and
 * returned as a Reply with the body already parsed. Users are added through the admin command on
 * the same database, beside the running server. The server's log callback and the test share log_,
 * guarded by logMutex_.
 */
#include "tests/devservice/ServiceFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "devservice/CommandLine.h"
#include "tests/devservice/PostgresTestServer.h"
#include "wire/RequestSignature.h"

namespace devservice::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wasp-devservice-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in NUL.
    // On failure path_ stays empty, which SetUp checks.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Reply::Message() const {
    // A body that was not JSON leaves a discarded value, which is not an object, so it gives an
    // empty text here instead of an exception.
    if (!envelope.is_object() || !envelope.contains("message") || !envelope["message"].is_string())
        return {};
    return envelope["message"].get<std::string>();
}

bool Reply::Success() const {
    return envelope.is_object() && envelope.value("status", std::string()) == "success";
}

bool ServiceFixture::OnPostgres() {
    const char* store = std::getenv("WASP_TEST_STORE");
    return store != nullptr && std::string(store) == "postgresql";
}

void ServiceFixture::SetUp() {
    ASSERT_FALSE(dir.Path().empty());
    settings.databasePath = dir.File("service.db");
    if (OnPostgres()) {
        std::string why;
        PostgresTestServer* pg = PostgresTestServer::Shared(why);
        // Skipping returns from SetUp before a server exists, and TearDown still runs; that is why
        // it tests server first.
        if (pg == nullptr) GTEST_SKIP() << "no PostgreSQL server here: " << why;
        settings.databasePath = pg->NewDatabase(why);
        ASSERT_FALSE(settings.databasePath.empty()) << why;
    }
    settings.translationsFolder = WASP_DEVSERVICE_TRANSLATIONS;
    settings.clients = {{kClientId, kSecret}};
    settings.clock = clock;
    // The callback points into this object and is called from the server's side while the test
    // reads the log, hence the lock.
    settings.log = [this](const std::string& line) {
        std::lock_guard lock(logMutex_);
        log_.push_back(line);
    };
    ASSERT_TRUE(StartServer());
}

void ServiceFixture::TearDown() {
    // Stopped while the whole fixture is still alive: log_ and logMutex_ are declared after
    // server, so they are destroyed before it, and the log callback uses both.
    if (server) server->Stop();
}

// The old server is stopped before the new one starts on the same database, so a restart keeps the
// stored data. Port 0 lets the system choose a free port, so the address can change and is read
// from BaseUrl() for each request.
bool ServiceFixture::StartServer() {
    if (server) server->Stop();
    server = std::make_unique<ServiceServer>(settings);
    const auto port = server->Start(0);
    EXPECT_TRUE(port) << port.Error();
    return port.IsOk();
}

Reply ServiceFixture::Send(const Call& call, const platform::HttpSettings& http) {
    return SendTo(server->BaseUrl(), call, http);
}

// Signature and request are built from the same fields. A query "x=1" is signed apart from the
// path, without the question mark that joins them in the URL. A given authorization replaces the
// computed header, while extraHeaders are added after it and replace nothing.
platform::HttpRequest ServiceFixture::Build(const std::string& baseUrl, const Call& call) const {
    const std::string verb = call.method == platform::HttpMethod::Get ? "GET" : "POST";
    wire::RequestSignature::Inputs in;
    in.clientId = call.clientId;
    const std::string secret = call.secret.value_or(kSecret);
    in.clientSecret = secret;
    in.body = call.body;
    in.verb = verb;
    in.path = call.path;
    in.query = call.query;
    in.timestamp = static_cast<std::int32_t>(call.timestamp.value_or(Now()));

    platform::HttpRequest request;
    request.method = call.method;
    request.url = baseUrl + call.path + (call.query.empty() ? "" : "?" + call.query);
    request.headers.push_back({"Content-Type", "application/json; charset=UTF-8"});
    request.headers.push_back(
        {"Authorization", call.authorization.value_or(wire::RequestSignature::AuthHeader(in))});
    request.headers.insert(request.headers.end(), call.extraHeaders.begin(),
                           call.extraHeaders.end());
    request.body = call.body;
    return request;
}

namespace {

// Sends everything on one client and pumps it until each request has an outcome or 20 seconds have
// passed. Each callback writes to its own index, so replies keep the order of the requests
// whatever order they finish in.
std::vector<Reply> Exchange(const std::vector<platform::HttpRequest>& requests,
                            const platform::HttpSettings& http) {
    platform::HttpClient client(http);
    std::vector<Reply> replies(requests.size());
    size_t done = 0;
    for (size_t i = 0; i < requests.size(); ++i) {
        client.Send(requests[i], [&replies, &done, i](const platform::HttpResponse& r) {
            replies[i].http = r;
            ++done;
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (done < requests.size() && std::chrono::steady_clock::now() < deadline) {
        client.WaitForActivity(20);
        client.Pump();
    }
    EXPECT_EQ(done, requests.size()) << "exchanges without an outcome";
    // Parsing without exceptions marks a body that is not JSON as discarded; a reply that never
    // came has an empty body and ends the same way.
    for (Reply& r : replies) r.envelope = nlohmann::json::parse(r.http.body, nullptr, false);
    return replies;
}

}  // namespace

Reply ServiceFixture::SendTo(const std::string& baseUrl, const Call& call,
                             const platform::HttpSettings& http) {
    return Exchange({Build(baseUrl, call)}, http).front();
}

std::vector<Reply> ServiceFixture::SendTogether(const std::vector<Call>& calls) {
    std::vector<platform::HttpRequest> requests;
    for (const Call& c : calls) requests.push_back(Build(server->BaseUrl(), c));
    return Exchange(requests, {});
}

std::string ServiceFixture::AddUser(const std::string& email, const std::string& password,
                                    const std::vector<std::string>& extra) {
    // Gives each password file of the process a new name.
    static int counter = 0;
    const std::string passwordFile = dir.File("password" + std::to_string(++counter));
    WriteWholeFile(passwordFile, password + "\n");
    std::vector<std::string> args = {"adduser",    "--db",         settings.databasePath,
                                     "--email",    email,          "--password-file",
                                     passwordFile, "--iterations", "1000"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    EXPECT_EQ(CommandLine::Run(args, out, err), 0) << err.str();
    std::filesystem::remove(passwordFile);
    // The command prints the new id, so its output without the line ends is the result.
    std::string id = out.str();
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
}

std::vector<std::string> ServiceFixture::LogLines() {
    std::lock_guard lock(logMutex_);
    return log_;
}

}  // namespace devservice::test

namespace devservice::test {

// Looks every 5 ms for at most 10 seconds. After that it returns what there is, which may be fewer
// lines than asked for, so the caller checks the size.
std::vector<std::string> ServiceFixture::LogLinesOnceThereAre(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        auto lines = LogLines();
        if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace devservice::test
