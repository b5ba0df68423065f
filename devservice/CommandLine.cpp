/*
 * Runs the service's administration commands and the server itself from a list of argument
 * strings. Run picks the command, ParseOptions turns the remaining arguments into a map checked
 * against the table in Commands, and one function per command does the work from that map. Results
 * go to out and complaints to err. The return value is the exit code: 0 for success, 2 for bad
 * arguments, 1 for failures such as a database that does not open. The command functions read
 * required options with at(), so they must run only after the required ones have been checked.
 */
#include "devservice/CommandLine.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "devservice/DashboardPeriod.h"
#include "devservice/EmailRule.h"
#include "devservice/EventBatch.h"
#include "devservice/OperatorStore.h"
#include "devservice/PasswordHash.h"
#include "devservice/ServiceDatabase.h"
#include "devservice/ServiceServer.h"
#include "devservice/SqlConnection.h"
#include "engine/core/NumberText.h"
#include "platform/Guid.h"
#include "platform/SystemUtcClock.h"
#include "platform/UtcFormat.h"
#include "platform/crypto/Crypto.h"

namespace devservice {

namespace {

// Goes to out when help is asked for and to err when the command is missing or unknown, so that
// piped output stays free of complaints.
constexpr const char* kOverview =
    "usage: waspparty-service COMMAND [OPTIONS]\n"
    "commands:\n"
    "  serve      answer the app's service requests\n"
    "  adduser    add a user account\n"
    "  confirm    mark a user account as confirmed\n"
    "  newclient  make a client id and write its secret to a new file\n"
    "  events     print the stored usage events as JSON lines\n"
    "  import     store a batch file of usage events as if a device had sent it\n"
    "  addoperator add an operator account for the dashboard\n"
    "'waspparty-service COMMAND --help' describes a command.\n";

// Describes one command for ParseOptions and the help text. A name in required must also stand in
// options, or ParseOptions would refuse it as unknown and the command could never run.
struct Command {
    const char* usage;
    std::set<std::string> options;  // take a value
    std::set<std::string> required;
};

// The table is built on the first call and lives until the program ends, so references and
// iterators into it stay valid. A new command needs an entry here, a line in the overview text and
// a branch in Run.
const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> commands = {
        {"serve",
         {"usage: waspparty-service serve --db FILE|postgresql://... --client ID\n"
          "         --client-secret-file F [--listen HOST:PORT] [--translations DIR]\n"
          "         [--tls-cert F --tls-key F] [--skew SECONDS] [--shared-clients ID,ID...]\n"
          "         [--max-connections N] [--max-connections-per-address N] [--config FILE]\n"
          "         [--dashboard-listen HOST:PORT]\n"
          "  Prints the bound base URL on its first line, then one line per request on\n"
          "  standard error. --listen defaults to 127.0.0.1:0 (a free port); --skew, the\n"
          "  allowed distance of a request's timestamp from this clock, to 300.\n"
          "  --shared-clients names credentials that several installations share: they\n"
          "  upload events but may neither sign in nor read user information.\n"
          "  --config reads a JSON object of these options without their dashes\n"
          "  ({\"db\": \"...\", \"listen\": \"0.0.0.0:8443\"}); the command line wins.\n"
          "  The operator dashboard answers under /dashboard/ on the same address, or on\n"
          "  --dashboard-listen (same TLS settings); accounts come from 'addoperator'.\n",
          {"--db", "--client", "--client-secret-file", "--listen", "--translations", "--tls-cert",
           "--tls-key", "--skew", "--shared-clients", "--max-connections",
           "--max-connections-per-address", "--config", "--dashboard-listen"},
          {"--db", "--client", "--client-secret-file"}}},
        {"adduser",
         {"usage: waspparty-service adduser --db FILE --email E --password-file F\n"
          "         [--first NAME] [--last NAME] [--status confirm|wait_confirm|not_confirmed]\n"
          "         [--percent N] [--iterations N]\n"
          "  Stores a salted password hash, never the password; prints the user's id.\n"
          "  --status defaults to confirm, --percent to 0.\n",
          {"--db", "--email", "--password-file", "--first", "--last", "--status", "--percent",
           "--iterations"},
          {"--db", "--email", "--password-file"}}},
        {"confirm",
         {"usage: waspparty-service confirm --db FILE --email E\n",
          {"--db", "--email"},
          {"--db", "--email"}}},
        {"newclient",
         {"usage: waspparty-service newclient --secret-file F [--id ID]\n"
          "  Writes a new random secret to F (created, mode 0600, never overwritten) and\n"
          "  prints the client id (a new GUID unless --id is given).\n",
          {"--secret-file", "--id"},
          {"--secret-file"}}},
        {"events", {"usage: waspparty-service events --db FILE\n", {"--db"}, {"--db"}}},
        {"import",
         {"usage: waspparty-service import --db FILE --batch F [--received-at TIME]\n"
          "  Stores the batch file (a JSON array of usage events, as the app writes them)\n"
          "  once, as an upload would; TIME (yyyy-MM-ddTHH:mm:ss.fffZ) defaults to now.\n",
          {"--db", "--batch", "--received-at"},
          {"--db", "--batch"}}},
        {"addoperator",
         {"usage: waspparty-service addoperator --db FILE --name NAME --password-file F\n"
          "         [--time-zone ZONE] [--iterations N]\n"
          "  Stores a salted password hash, never the password. ZONE is an IANA time zone\n"
          "  (the dashboard's default view), UTC unless given.\n",
          {"--db", "--name", "--password-file", "--time-zone", "--iterations"},
          {"--db", "--name", "--password-file"}}},
    };
    return commands;
}

using Options = std::map<std::string, std::string>;

// Fills out from the arguments after the command name and returns false once it has printed a
// complaint. The value is taken as it stands, even if it begins with dashes: "--first --last"
// stores "--last" as the first name.
bool ParseOptions(const std::string& name, const Command& command,
                  const std::vector<std::string>& args, Options& out, std::ostream& err) {
    // Options come in name/value pairs.
    for (size_t i = 1; i < args.size(); i += 2) {
        const std::string& a = args[i];
        if (command.options.count(a) == 0) {
            err << "waspparty-service " << name << ": unknown option '" << a << "'\n"
                << command.usage;
            return false;
        }
        if (i + 1 >= args.size()) {
            err << "waspparty-service " << name << ": " << a << " needs a value\n";
            return false;
        }
        // emplace does not replace an existing entry, so its false result reveals a repeated
        // option.
        if (!out.emplace(a, args[i + 1]).second) {
            err << "waspparty-service " << name << ": " << a << " given twice\n";
            return false;
        }
    }
    // A config file may hold the required options; they are checked once it is read.
    if (out.count("--config") != 0) return true;
    // Only serve accepts --config, so for the other commands this check is final. For serve with a
    // config file, MergeConfig repeats it on the merged options.
    for (const std::string& r : command.required) {
        if (out.count(r) == 0) {
            err << "waspparty-service " << name << ": " << r << " is required\n" << command.usage;
            return false;
        }
    }
    return true;
}

// Accepts a whole number from low to high, both included. On failure out keeps its value, which
// lets callers preset a default and parse over it.
bool ParseInt(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& out) {
    const engine::Result<long long> n = engine::NumberText::Parse<long long>(text);
    if (!n || *n < low || *n > high) return false;
    out = *n;
    return true;
}

// A secret or password file: its text without one trailing line break.
bool ReadSecretFile(const std::string& path, std::string& out, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "waspparty-service: cannot read " << path << "\n";
        return false;
    }
    // One byte more than the limit is asked for, so a file that is too large shows up as 65537
    // bytes read without the rest being loaded.
    std::string text(64 * 1024 + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > 64 * 1024) {
        err << "waspparty-service: " << path << " is too large for a secret\n";
        return false;
    }
    // The order matters for Windows line ends: "abc\r\n" loses the \n first and then the \r. Only
    // one break goes, so "abc\n\n" keeps a \n as part of the secret.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) {
        err << "waspparty-service: " << path << " is empty\n";
        return false;
    }
    // The mask 077 covers the group and other permission bits: mode 0600 leaves 0, mode 0640
    // leaves 040 and draws the warning. The file is still used, and a failed stat only drops the
    // warning.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        err << "waspparty-service: warning: " << path << " can be read by other users\n";
    out = std::move(text);
    return true;
}

// Returns null after printing the reason, so callers just return 1. Needs --db in the map, since
// at() throws when the key is absent.
std::unique_ptr<ServiceDatabase> OpenDb(const Options& o, std::ostream& err) {
    auto db = ServiceDatabase::Open(o.at("--db"));
    if (!db) {
        err << "waspparty-service: " << db.Error() << "\n";
        return nullptr;
    }
    return db.TakeValue();
}

// Splits at the last colon because an IPv6 host has colons of its own: "[::1]:8080" gives host
// ::1, without its brackets, and port 8080. Port 0 is accepted. The host may already be
// overwritten when a bad port makes this return false, so callers must give up on failure.
bool SplitListen(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::int64_t p = 0;
    if (!ParseInt(text.substr(colon + 1), 0, 65535, p)) return false;
    port = static_cast<int>(p);
    return !host.empty();
}

// Compares the text alone and looks up no names. Serve uses the answer only to decide whether to
// warn about plain HTTP.
bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Options missing from the command line taken from a JSON config file.
bool MergeConfig(const Command& command, Options& o, std::ostream& err) {
    auto at = o.find("--config");
    if (at == o.end()) return true;
    // A copy of the path, for the messages below.
    const std::string path = at->second;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "waspparty-service serve: cannot read " << path << "\n";
        return false;
    }
    // Reads up to one byte past 1 MiB, so that the size check below can tell a file over the limit
    // from one that just fits.
    std::string text(1024 * 1024 + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    // With exceptions turned off, broken JSON gives a discarded value. That is no object either,
    // so the test below catches both cases.
    const nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
    if (text.size() > 1024 * 1024 || !config.is_object()) {
        err << "waspparty-service serve: " << path << " is not a JSON object of options\n";
        return false;
    }
    for (const auto& [key, value] : config.items()) {
        const std::string option = "--" + key;
        // The keys are checked against the same list as the command line. A nested "config" key is
        // refused, since only one file is read.
        if (option == "--config" || command.options.count(option) == 0) {
            err << "waspparty-service serve: " << path << ": unknown option '" << key << "'\n";
            return false;
        }
        std::string v;
        if (value.is_string()) {
            v = value.get<std::string>();
        } else if (value.is_number_integer()) {
            // Numbers become text so that they pass through the same range checks as command line
            // values: a skew of 300 and one of "300" end up alike. Fractions, booleans, nulls,
            // arrays and objects are refused.
            v = std::to_string(value.get<std::int64_t>());
        } else {
            err << "waspparty-service serve: " << path << ": " << key
                << " wants a text or a whole number\n";
            return false;
        }
        o.emplace(option, v);  // the command line wins
    }
    // This is the check ParseOptions left out. After it, Serve can use at() on the required
    // options.
    for (const std::string& r : command.required) {
        if (o.count(r) == 0) {
            err << "waspparty-service serve: " << r << " is required\n" << command.usage;
            return false;
        }
    }
    return true;
}

// Takes the options by value because MergeConfig adds entries to them. It then checks the settings
// one by one, starts the server and blocks until a stop signal arrives. Bad settings return 2
// before the server exists; a failed start returns 1.
int Serve(Options o, std::ostream& out, std::ostream& err) {
    if (!MergeConfig(Commands().at("serve"), o, err)) return 2;
    ServiceServer::Settings s;
    s.databasePath = o.at("--db");
    std::string secret;
    if (!ReadSecretFile(o.at("--client-secret-file"), secret, err)) return 2;
    s.clients[o.at("--client")] = secret;
    int port = 0;
    // SplitListen writes straight into s.host and port. Without --listen the host keeps the
    // default from Settings and port stays 0.
    if (auto it = o.find("--listen"); it != o.end() && !SplitListen(it->second, s.host, port)) {
        err << "waspparty-service serve: --listen wants HOST:PORT, not '" << it->second << "'\n";
        return 2;
    }
    if (auto it = o.find("--skew"); it != o.end()) {
        std::int64_t skew = 0;
        if (!ParseInt(it->second, 0, 1'000'000'000, skew)) {
            err << "waspparty-service serve: --skew wants whole seconds, not '" << it->second
                << "'\n";
            return 2;
        }
        s.skewSeconds = skew;
    }
    if (auto it = o.find("--shared-clients"); it != o.end()) {
        // The list is cut at commas and empty parts are dropped, so "a,,b," gives a and b. For the
        // last id comma is npos, which makes substr take all that is left.
        std::string_view rest = it->second;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string id(rest.substr(0, comma));
            if (!id.empty()) s.sharedClients.insert(id);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    // Each pair joins an option name to a pointer to its field in s.limits, so both limits share
    // one check and one message. A limit that is not given keeps its default.
    for (const auto& [option, field] :
         {std::pair{"--max-connections", &s.limits.maxConnections},
          std::pair{"--max-connections-per-address", &s.limits.maxConnectionsPerAddress}}) {
        auto it = o.find(option);
        if (it == o.end()) continue;
        std::int64_t n = 0;
        if (!ParseInt(it->second, 1, 100'000, n)) {
            err << "waspparty-service serve: " << option << " wants a count from 1 to 100000, not '"
                << it->second << "'\n";
            return 2;
        }
        *field = static_cast<size_t>(n);
    }
    if (auto it = o.find("--translations"); it != o.end()) s.translationsFolder = it->second;
    if (auto it = o.find("--tls-cert"); it != o.end()) s.tlsCertPath = it->second;
    if (auto it = o.find("--tls-key"); it != o.end()) s.tlsKeyPath = it->second;
    // The two sides differ exactly when one path is set and the other is not. Neither means plain
    // HTTP, both mean TLS.
    if (s.tlsCertPath.empty() != s.tlsKeyPath.empty()) {
        err << "waspparty-service serve: --tls-cert and --tls-key go together\n";
        return 2;
    }
    // The dashboard is always switched on here. The option below only gives it a host and port of
    // its own.
    s.dashboard = true;
    if (auto it = o.find("--dashboard-listen");
        it != o.end() && !SplitListen(it->second, s.dashboardHost, s.dashboardPort)) {
        err << "waspparty-service serve: --dashboard-listen wants HOST:PORT, not '" << it->second
            << "'\n";
        return 2;
    }
    if (!IsLoopback(s.host) && s.tlsCertPath.empty())
        err << "waspparty-service: warning: plain HTTP on " << s.host
            << " sends sign-in passwords unencrypted; use --tls-cert/--tls-key\n";

    // Signals are taken by sigwait below, so the server's threads must not get them.
    sigset_t stopSignals;
    // The set serves twice: blocking keeps a signal from ending the process at once, and sigwait
    // later takes it from the pending ones. New threads inherit the mask of the thread that
    // creates them, so the block has to come before the server starts.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The settings are moved away here, so s must not be read after this line.
    ServiceServer server(std::move(s));
    if (const auto started = server.Start(port); !started) {
        err << "waspparty-service serve: " << started.Error() << "\n";
        return 1;
    }
    // The address is read after Start because port 0 leaves the choice to the system. std::endl
    // flushes, so a script waiting for the first line gets it before this thread goes to sleep in
    // sigwait.
    out << server.BaseUrl() << std::endl;
    if (!server.DashboardUrl().empty())
        err << "waspparty-service: dashboard at " << server.DashboardUrl() << std::endl;
    int signal = 0;
    // Sleeps until SIGINT or SIGTERM comes in, even one that arrived since the block above. Stop
    // then runs as ordinary code on this thread, free of the limits of a signal handler.
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}

// Checks each option before it hashes the password or opens the database, so a mistyped call
// stores nothing. Prints the new user's id alone on out, ready for a script to take.
int AddUser(const Options& o, std::ostream& out, std::ostream& err) {
    ServiceDatabase::User user;
    user.email = o.at("--email");
    if (!EmailRule::IsValidEmail(user.email)) {
        err << "waspparty-service adduser: the app would refuse the e-mail '" << user.email
            << "'\n";
        return 2;
    }
    std::string password;
    if (!ReadSecretFile(o.at("--password-file"), password, err)) return 2;
    // Counts UTF-8 characters, not bytes, by skipping continuation bytes, which have the form
    // 10xxxxxx. The letter é is C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, so
    // six such letters are enough although they take 12 bytes.
    size_t codePoints = 0;
    for (char c : password)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++codePoints;
    if (codePoints < 6) {
        err << "waspparty-service adduser: the password needs at least 6 characters\n";
        return 2;
    }
    // An account made here can count as confirmed from the start; the other two states must be
    // asked for.
    user.status = "confirm";
    if (auto it = o.find("--status"); it != o.end()) {
        if (it->second != "confirm" && it->second != "wait_confirm" &&
            it->second != "not_confirmed") {
            err << "waspparty-service adduser: --status is confirm, wait_confirm or "
                   "not_confirmed\n";
            return 2;
        }
        user.status = it->second;
    }
    if (auto it = o.find("--percent"); it != o.end()) {
        std::int64_t percent = 0;
        if (!ParseInt(it->second, 0, 100, percent)) {
            err << "waspparty-service adduser: --percent is a whole number from 0 to 100\n";
            return 2;
        }
        user.percentFillProfile = static_cast<int>(percent);
    }
    // The default stands unless --iterations is given and passes the check. The upper bound of
    // 10000000 also keeps the later cast to int from losing digits.
    std::int64_t iterations = PasswordHash::kDefaultIterations;
    if (auto it = o.find("--iterations");
        it != o.end() &&
        !ParseInt(it->second, PasswordHash::kMinIterations, 10'000'000, iterations)) {
        err << "waspparty-service adduser: --iterations is a whole number from "
            << PasswordHash::kMinIterations << " to 10000000\n";
        return 2;
    }
    if (auto it = o.find("--first"); it != o.end()) user.firstName = it->second;
    if (auto it = o.find("--last"); it != o.end()) user.lastName = it->second;
    // Both the salted hash and the id need random numbers, so a failure of either ends the command
    // before the database is opened.
    auto record = PasswordHash::Make(password, static_cast<int>(iterations));
    auto guid = platform::Guid::NewText();
    if (!record || !guid) {
        err << "waspparty-service adduser: no random numbers for the salt or id\n";
        return 1;
    }
    user.passwordRecord = *record;
    user.guid = *guid;
    auto db = OpenDb(o, err);
    if (!db) return 1;
    // Done and AlreadyThere have their own messages; any other outcome reports the database's last
    // error.
    switch (db->AddUser(user)) {
        case ServiceDatabase::Outcome::Done:
            out << user.guid << "\n";
            return 0;
        case ServiceDatabase::Outcome::AlreadyThere:
            err << "waspparty-service adduser: a user with e-mail '" << user.email << "' exists\n";
            return 1;
        default:
            err << "waspparty-service adduser: " << db->LastError() << "\n";
            return 1;
    }
}

// Sets the status to "confirm", the same text that adduser stores by default. An unknown e-mail is
// an error with exit code 1.
int Confirm(const Options& o, std::ostream& out, std::ostream& err) {
    auto db = OpenDb(o, err);
    if (!db) return 1;
    switch (db->SetUserStatus(o.at("--email"), "confirm")) {
        case ServiceDatabase::Outcome::Done:
            out << "confirmed " << o.at("--email") << "\n";
            return 0;
        case ServiceDatabase::Outcome::NotFound:
            err << "waspparty-service confirm: no user with e-mail '" << o.at("--email") << "'\n";
            return 1;
        default:
            err << "waspparty-service confirm: " << db->LastError() << "\n";
            return 1;
    }
}

// Prints only the client id; the secret goes to the file and never to the terminal. The id is
// settled before the file is created, so a refused --id leaves no file behind.
int NewClient(const Options& o, std::ostream& out, std::ostream& err) {
    std::string id;
    if (auto it = o.find("--id"); it != o.end()) {
        id = it->second;
        // The cast to unsigned matters where char is signed: without it the bytes of non-ASCII
        // letters would be negative, fall below 0x21 and be refused. The bound 0x21 shuts out the
        // blank, 0x20, with the control characters.
        for (char c : id) {
            // It sits inside a quoted header field.
            if (c == '"' || static_cast<unsigned char>(c) < 0x21 || c == 0x7F) {
                err << "waspparty-service newclient: --id holds a quote, blank or control "
                       "character\n";
                return 2;
            }
        }
        if (id.empty()) {
            err << "waspparty-service newclient: --id is empty\n";
            return 2;
        }
    } else if (auto guid = platform::Guid::NewText()) {
        id = *guid;
    }
    unsigned char bytes[32];
    // An empty id at this point means that no GUID could be made, since an empty --id has already
    // been refused.
    if (id.empty() || RAND_bytes(bytes, sizeof bytes) != 1) {
        err << "waspparty-service newclient: no random numbers\n";
        return 1;
    }
    // The 32 random bytes become 44 characters of Base64, which keeps the secret printable and on
    // one line.
    const std::string secret = platform::Crypto::Base64Encode(
        std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
    const std::string& path = o.at("--secret-file");
    // O_EXCL makes the call fail if the path exists, so a secret in use is never overwritten. Mode
    // 0600 applies from creation on, leaving no moment in which other users could open the file,
    // and it passes ReadSecretFile without a warning.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        err << "waspparty-service newclient: cannot create " << path
            << " (it must not exist yet)\n";
        return 1;
    }
    // ReadSecretFile drops this line break again, so serve sees just the secret.
    const std::string text = secret + "\n";
    // A short write counts as a failure. The result of close is checked too, because some file
    // systems report a write error only then. Removing the file afterwards is right because O_EXCL
    // proved that this call created it.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        err << "waspparty-service newclient: cannot write " << path << "\n";
        return 1;
    }
    out << id << "\n";
    return 0;
}

// Loads the stored events into memory, then prints one JSON object per line.
int Events(const Options& o, std::ostream& out, std::ostream& err) {
    auto db = OpenDb(o, err);
    if (!db) return 1;
    std::vector<ServiceDatabase::StoredEvent> events;
    if (db->Events(events) != ServiceDatabase::Outcome::Done) {
        err << "waspparty-service events: " << db->LastError() << "\n";
        return 1;
    }
    for (const auto& e : events) {
        // ordered_json keeps the order of insertion, so id, batch and receivedAt lead each line
        // and the fields of the record follow. A record field with one of these three names would
        // replace the value in place.
        nlohmann::ordered_json line = {
            {"id", e.id}, {"batch", e.batchSha256}, {"receivedAt", e.receivedAt}};
        const nlohmann::ordered_json record = e.record.ToJson();
        for (auto it = record.begin(); it != record.end(); ++it) line[it.key()] = it.value();
        out << line.dump() << "\n";
    }
    return 0;
}

// Parses and checks the whole batch before opening the database, so a bad file stores nothing.
int Import(const Options& o, std::ostream& out, std::ostream& err) {
    std::ifstream in(o.at("--batch"), std::ios::binary);
    if (!in) {
        err << "waspparty-service import: cannot read " << o.at("--batch") << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    const auto records = EventBatch::Parse(text.str(), &problem);
    if (!records) {
        err << "waspparty-service import: " << o.at("--batch") << " is no event batch: " << problem
            << "\n";
        return 2;
    }
    // The current time is the default; --received-at replaces it only after its form has been
    // checked.
    std::string receivedAt =
        platform::UtcFormat::W3CDateMilliseconds(platform::SystemUtcClock().Now());
    if (auto it = o.find("--received-at"); it != o.end()) {
        if (!EventBatch::IsTimestamp(it->second)) {
            err << "waspparty-service import: --received-at wants yyyy-MM-ddTHH:mm:ss.fffZ, not '"
                << it->second << "'\n";
            return 2;
        }
        receivedAt = it->second;
    }
    auto db = OpenDb(o, err);
    if (!db) return 1;
    // The hash is taken over the file's exact bytes, so importing the same file again is
    // recognized, while the same events with different spacing count as a new batch. A repeat
    // returns 0, which lets a script run the import twice without failing.
    switch (db->StoreBatch(EventBatch::Sha256Hex(text.str()), receivedAt, *records)) {
        case ServiceDatabase::Outcome::Done:
            out << "stored " << records->size() << " events\n";
            return 0;
        case ServiceDatabase::Outcome::AlreadyThere:
            out << "already stored\n";
            return 0;
        default:
            err << "waspparty-service import: " << db->LastError() << "\n";
            return 1;
    }
}

// Follows the order of adduser: options first, then the hash, then the database. The account goes
// in through OperatorStore on a connection of its own.
int AddOperator(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& name = o.at("--name");
    if (name.empty() || name.size() > 64) {
        err << "waspparty-service addoperator: the name has 1 to 64 characters\n";
        return 2;
    }
    std::string password;
    if (!ReadSecretFile(o.at("--password-file"), password, err)) return 2;
    if (password.size() < 10) {
        err << "waspparty-service addoperator: the password needs at least 10 characters\n";
        return 2;
    }
    std::string zone = "UTC";
    if (auto it = o.find("--time-zone"); it != o.end()) zone = it->second;
    // The zone is checked now, so that a misspelled name is refused here and not stored with the
    // account.
    if (!DashboardPeriod::KnownZone(zone)) {
        err << "waspparty-service addoperator: unknown time zone '" << zone
            << "' (an IANA name such as Europe/Berlin)\n";
        return 2;
    }
    std::int64_t iterations = PasswordHash::kDefaultIterations;
    if (auto it = o.find("--iterations");
        it != o.end() &&
        !ParseInt(it->second, PasswordHash::kMinIterations, 10'000'000, iterations)) {
        err << "waspparty-service addoperator: --iterations is a whole number from "
            << PasswordHash::kMinIterations << " to 10000000\n";
        return 2;
    }
    auto record = PasswordHash::Make(password, static_cast<int>(iterations));
    if (!record) {
        err << "waspparty-service addoperator: no random numbers for the salt\n";
        return 1;
    }
    auto db = OpenDb(o, err);
    if (!db) return 1;
    // Declared before store, so it is destroyed after the store built on it.
    auto connection = SqlConnection::Open(o.at("--db"));
    std::optional<OperatorStore> store;
    if (connection) store.emplace(**connection);
    // An empty store means that the connection failed, and then the connection's own error is
    // used. Both failures thus share one message, and store holds a value by the time AddOperator
    // is called.
    if (const engine::Status prepared = store ? store->Prepare() : connection.AsStatus();
        !prepared) {
        err << "waspparty-service addoperator: " << prepared.Error() << "\n";
        return 1;
    }
    switch (store->AddOperator(name, *record, zone)) {
        case OperatorStore::Added::Done:
            out << "added operator " << name << "\n";
            return 0;
        case OperatorStore::Added::AlreadyThere:
            err << "waspparty-service addoperator: an operator named '" << name << "' exists\n";
            return 1;
        default:
            err << "waspparty-service addoperator: cannot store the account\n";
            return 1;
    }
}

}  // namespace

// Returns the exit code and leaves ending the process to the caller.
int CommandLine::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kOverview;
        return 2;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        out << kOverview;
        return 0;
    }
    auto it = Commands().find(name);
    if (it == Commands().end()) {
        err << "waspparty-service: unknown command '" << name << "'\n" << kOverview;
        return 2;
    }
    // Help is looked for before the options are parsed, so "adduser --help" works without the
    // required options. It wins wherever it stands after the command name, even in the place of a
    // value.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            out << it->second.usage;
            return 0;
        }
    }
    Options options;
    if (!ParseOptions(name, it->second, args, options, err)) return 2;
    if (name == "serve") return Serve(options, out, err);
    if (name == "adduser") return AddUser(options, out, err);
    if (name == "confirm") return Confirm(options, out, err);
    if (name == "newclient") return NewClient(options, out, err);
    if (name == "import") return Import(options, out, err);
    if (name == "addoperator") return AddOperator(options, out, err);
    // The name was found in Commands, so "events" is the only one left. A new table entry without
    // its own branch above would end up here and print events.
    return Events(options, out, err);
}

}  // namespace devservice
