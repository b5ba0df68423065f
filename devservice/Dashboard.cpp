/*
 * Turns one dashboard request into a finished response. Handle picks a route by method and path,
 * finds the operator's session from the cookie, and adds the protective headers to whatever the
 * route returns. The views pass the request through Select, which settles period and filters, then
 * query the report and hand the rows to DashboardPage or to JSON. The stores share the single
 * connection in db_, and Open prepares their tables before a request can reach them.
 */
#include "devservice/Dashboard.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include "devservice/DashboardPage.h"
#include "devservice/DashboardPeriod.h"
#include "devservice/EventRecord.h"
#include "devservice/HtmlText.h"
#include "engine/core/NumberText.h"

namespace devservice {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";
// Param cuts a parameter to this many bytes, which bounds what reaches the queries and is echoed
// into the page.
constexpr size_t kMaxFieldBytes = 256;
constexpr int kEventRows = 100;
// The CSV export stops at this many newest rows, because the whole file is built in memory before
// it is sent.
constexpr int kCsvRows = 100000;

// A missing parameter and an empty one both come back as an empty string, so callers treat them
// alike.
std::string Param(const Dashboard::Request& r, const std::string& name) {
    auto it = r.params.find(name);
    if (it == r.params.end()) return {};
    return it->second.substr(0, kMaxFieldBytes);
}

// Walks the header one ';' part at a time and returns the first part with exactly this name. From
// "a=1; wp_signin=b=c" the name wp_signin gives "b=c", since only the first '=' splits. A missing
// cookie gives an empty string.
std::string CookieValue(const std::string& header, const std::string& name) {
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::string_view part(header.data() + at, end - at);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        const size_t eq = part.find('=');
        if (eq != std::string_view::npos && part.substr(0, eq) == name)
            return std::string(part.substr(eq + 1));
        // This steps past the ';'. After the last part it lands beyond the header's end and stops
        // the loop.
        at = end + 1;
    }
    return {};
}

// Two empty strings do not match, or a request with neither field nor cookie would pass. The sizes
// must be equal before CRYPTO_memcmp reads both buffers, and its time does not depend on where
// they differ.
bool SameSecret(const std::string& a, const std::string& b) {
    return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Gives 64 hex digits from 32 random bytes, or nothing when the generator fails, in which case the
// caller must not go on with a weaker token.
std::optional<std::string> RandomHex() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // The high half comes first: byte 0xa3 becomes "a3". The bytes are unsigned, so both
        // indexes stay within 0 to 15.
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

Dashboard::Response Plain(int status, const std::string& contentType, std::string body) {
    Dashboard::Response r;
    r.status = status;
    r.contentType = contentType;
    r.body = std::move(body);
    return r;
}

// Status 303 makes the browser follow with a GET, so reloading the page after a sign-in does not
// post the form again.
Dashboard::Response Redirect(const std::string& to) {
    Dashboard::Response r = Plain(303, "text/plain; charset=utf-8", "See " + to + "\n");
    r.headers.emplace_back("Location", to);
    return r;
}

Dashboard::Response JsonError(int status, const std::string& message) {
    return Plain(status, kJson, json{{"error", message}}.dump());
}

// What a view asks for: the period, with the operator's own zone where none is given, and
// the table's filters. A bad value falls back and says so instead of failing the page.
struct Selection {
    // Stays empty only when not even the UTC week could be made, so a view that uses it must test
    // it first.
    std::optional<DashboardPeriod> period;
    std::optional<std::int32_t> type;
    // The filter as typed, for showing it again in the form. It is cleared when type is refused,
    // so the form and the query agree.
    std::string typeText;
    std::string session;
    std::string message;
};

Selection Select(const Dashboard::Request& r, const OperatorStore::Session& s, std::int64_t now) {
    Selection out;
    std::string zone = Param(r, "tz");
    if (zone.empty()) zone = s.timeZone;
    std::string kind = Param(r, "period");
    if (kind.empty()) kind = "week";
    // The operator's week, else the week in UTC; none only without time zone data.
    auto make = [&](const std::string& z, const std::string& k, const std::string& day) {
        // The period is replaced only on success, so a failed attempt leaves it empty for the next
        // one to fill.
        engine::Result<DashboardPeriod> p = DashboardPeriod::Make(z, k, day, now);
        if (p) out.period = p.TakeValue();
        return p.AsStatus();
    };
    // Tries what was asked, then the week in the operator's zone, then the week in UTC. An unknown
    // zone in the link therefore still gives charts, with a message saying why they differ from
    // the request.
    if (engine::Status asked = make(zone, kind, Param(r, "date")); !asked) {
        out.message = "Showing this week in " + s.timeZone + ": " + asked.Error() + ".";
        if (!make(s.timeZone, "week", "")) (void)make("UTC", "week", "");
    }
    out.typeText = Param(r, "type");
    if (!out.typeText.empty()) {
        const engine::Result<int> type = engine::NumberText::Parse<int>(out.typeText);
        // "3" filters on type 3. "0" is refused along with text that is no number, and the view
        // then goes on unfiltered.
        if (type && *type > 0) {
            out.type = *type;
        } else {
            // A period message may already be there, so this one is joined to it with a space and
            // both are shown.
            out.message += (out.message.empty() ? "" : " ") +
                           std::string("The event type filter is a type number; ignored.");
            out.typeText.clear();
        }
    }
    out.session = Param(r, "session");
    return out;
}

// Takes the first of p.Days(), so the period must hold at least one day.
json PeriodJson(const DashboardPeriod& p) {
    return {
        {"kind", p.Kind()},       {"timeZone", p.TimeZone()}, {"firstDay", p.Days().front().label},
        {"lastDay", p.LastDay()}, {"utcStart", p.Start()},    {"utcEnd", p.End()}};
}

json CountsJson(const std::vector<UsageReport::Count>& counts) {
    // Starting from an explicit array makes an empty result "[]"; a default json value would be
    // written as null.
    json out = json::array();
    for (const auto& c : counts) out.push_back({{"label", c.label}, {"value", c.value}});
    return out;
}

}  // namespace

// The stores take *db_, so db_ must be set before them. Members are initialised in the order the
// class declares them, not the order written here, and that declaration order has to stay.
Dashboard::Dashboard(Settings settings, std::unique_ptr<SqlConnection> db)
    : settings_(std::move(settings)),
      db_(std::move(db)),
      operators_(*db_),
      activity_(*db_),
      report_(*db_) {}

engine::Result<std::unique_ptr<Dashboard>> Dashboard::Open(Settings settings) {
    auto db = SqlConnection::Open(settings.databasePath);
    if (!db) return db.AsStatus();
    // A clock given by the caller is kept, which lets sessions, lockouts and periods run on a
    // chosen time.
    if (!settings.nowUnixSeconds)
        settings.nowUnixSeconds = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<Dashboard> d(new Dashboard(std::move(settings), db.TakeValue()));
    // Each step runs only if the one before it succeeded. On a failure d goes out of scope, taking
    // the connection with it, and the caller gets the error.
    engine::Status prepared = d->operators_.Prepare();
    if (prepared) prepared = d->activity_.Prepare();
    if (prepared) prepared = d->report_.Prepare();
    if (!prepared) return prepared;
    return d;
}

// Setting and clearing both go through here because a browser removes a cookie only when name and
// path match the stored one. A maxAge of 0 clears it.
std::string Dashboard::Cookie(const std::string& name, const std::string& value, int maxAge) const {
    return name + "=" + value + "; Path=/dashboard/; Max-Age=" + std::to_string(maxAge) +
           "; HttpOnly; SameSite=Strict" + (settings_.tls ? "; Secure" : "");
}

Dashboard::Response Dashboard::Handle(const Request& request) {
    // The routes run inside a lambda so that each of their returns comes back here and gets the
    // headers below.
    Response response = [&]() -> Response {
        const std::string& path = request.path;
        const bool get = request.method == "GET" || request.method == "HEAD";
        const bool post = request.method == "POST";
        // The cookies' path is /dashboard/, which does not cover the bare /dashboard, so a
        // signed-in browser would look signed out here. The redirect comes before the session
        // lookup for that reason.
        if (path == "/dashboard") return Redirect("/dashboard/");
        if (get && path == "/dashboard/style.css")
            return Plain(200, "text/css; charset=utf-8", DashboardPage::Stylesheet());
        if (get && path == "/dashboard/signin") return SignInPage({}, 200);
        if (post && path == "/dashboard/signin") return SignIn(request);

        const std::string token = CookieValue(request.cookieHeader, kSessionCookie);
        const auto session = operators_.FindSession(token, settings_.nowUnixSeconds());
        // These paths are fetched as data, so they get a status and a JSON error where a page
        // would get a redirect to the sign-in form.
        const bool api = path.rfind("/dashboard/api/", 0) == 0 || path == "/dashboard/events.csv";
        if (!session) {
            if (api) return JsonError(401, "sign in first");
            return Redirect("/dashboard/signin");
        }
        if (post && path == "/dashboard/signout") return SignOut(request, *session, token);
        if (get && path == "/dashboard/") return MainPage(request, *session);
        if (get && path == "/dashboard/events.csv") return CsvExport(request, *session);
        if (get && api) return Api(request, *session);
        // Reached by an API path with another method: a signed-in POST to /dashboard/api/funnel
        // gets 405, while without a session it has already got 401.
        if (api) return JsonError(405, "not allowed");
        return Plain(404, kHtml, "<!DOCTYPE html><title>Not found</title><p>Not found.</p>");
    }();
    // No page of the dashboard runs a script, is framed or is kept by a cache.
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; style-src 'self'; img-src 'self'; "
                                  "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    // Keeps a browser from guessing another type for the CSV or JSON, which carry text received
    // with the events.
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("X-Frame-Options", "DENY");
    // The address holds the session filter, and this keeps it out of requests to other sites.
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

// Puts one fresh token both in the form and in a cookie that lasts an hour. Opening the form in a
// second tab replaces the cookie, so posting the first tab's form gives 403 and a new form.
Dashboard::Response Dashboard::SignInPage(const std::string& message, int status) {
    auto csrf = RandomHex();
    if (!csrf) return Plain(500, kHtml, "<!DOCTYPE html><p>No random numbers.</p>");
    Response r = Plain(status, kHtml, DashboardPage::SignIn(*csrf, message));
    r.headers.emplace_back("Set-Cookie", Cookie(kSignInCookie, *csrf, 3600));
    return r;
}

Dashboard::Response Dashboard::SignIn(const Request& request) {
    // The form's token must match the cookie this dashboard set with the form: another site
    // can make a browser post here, but cannot read or set that cookie.
    if (!SameSecret(Param(request, "csrf"), CookieValue(request.cookieHeader, kSignInCookie)))
        return SignInPage("The sign-in form has expired; please sign in again.", 403);
    const std::string name = Param(request, "name");
    // Read without Param, so a password longer than 256 bytes is checked whole and not as its
    // first part.
    const auto it = request.params.find("password");
    const std::string password = it == request.params.end() ? std::string() : it->second;
    const std::int64_t now = settings_.nowUnixSeconds();
    // Runs only after the form token matched, so a post from another site does not count as a
    // failed sign-in. The same now is used for the check and for the new session.
    switch (operators_.CheckSignIn(name, password, request.remoteAddress, now)) {
        case OperatorStore::SignIn::Accepted:
            break;
        case OperatorStore::SignIn::Refused:
            // One text covers a wrong name and a wrong password, so the reply does not tell which
            // names exist.
            return SignInPage("Wrong name or password.", 401);
        case OperatorStore::SignIn::LockedOut:
            return SignInPage("Too many failed sign-ins; try again in " +
                                  std::to_string(OperatorStore::kLockSeconds / 60) + " minutes.",
                              429);
        case OperatorStore::SignIn::Failed:
            return SignInPage("The database cannot be read; see the service log.", 500);
    }
    OperatorStore::Session session;
    const auto token = operators_.StartSession(name, now, session);
    if (!token) return SignInPage("The session cannot be stored; see the service log.", 500);
    Response r = Redirect("/dashboard/");
    // The cookie lasts as long as kSessionSeconds, the session length the store declares.
    r.headers.emplace_back("Set-Cookie", Cookie(kSessionCookie, *token,
                                                static_cast<int>(OperatorStore::kSessionSeconds)));
    r.headers.emplace_back("Set-Cookie", Cookie(kSignInCookie, "", 0));
    return r;
}

// The form token is compared with the one kept in the session, not with a cookie as at sign-in.
// The session is ended in the store as well as in the browser, so a copied cookie stops working
// too.
Dashboard::Response Dashboard::SignOut(const Request& request,
                                       const OperatorStore::Session& session,
                                       const std::string& token) {
    if (!SameSecret(Param(request, "csrf"), session.csrfToken))
        return Plain(403, kHtml,
                     "<!DOCTYPE html><title>Refused</title><p>This form was not sent from "
                     "the dashboard.</p>");
    operators_.EndSession(token);
    Response r = Redirect("/dashboard/signin");
    r.headers.emplace_back("Set-Cookie", Cookie(kSessionCookie, "", 0));
    return r;
}

Dashboard::Response Dashboard::MainPage(const Request& request,
                                        const OperatorStore::Session& session) {
    Selection sel = Select(request, session, settings_.nowUnixSeconds());
    if (!sel.period) return Plain(500, kHtml, "<!DOCTYPE html><p>No time zone data.</p>");
    DashboardPage::View v;
    v.operatorName = session.operatorName;
    v.csrfToken = session.csrfToken;
    v.period = *sel.period;
    v.typeFilter = sel.typeText;
    v.sessionFilter = sel.session;
    v.message = sel.message;
    const DashboardPeriod& p = v.period;
    auto sessions = report_.SessionsPerDay(p);
    auto funnel = report_.RideFunnel(p);
    auto lengths = report_.SessionLengths(p);
    auto gamepad = report_.GamepadShare(p);
    auto registration = report_.RegistrationSteps(p);
    auto languages = report_.Languages(p);
    auto signIns = report_.SignIns(p);
    // No period is passed: the table shows the newest events that match the filters, whatever days
    // the charts cover.
    auto events = report_.NewestEvents({sel.type, sel.session, kEventRows});
    // One failed query fails the page, so a chart is not shown as empty when it could not be read.
    // A query that finds nothing still succeeds.
    if (!sessions || !funnel || !lengths || !gamepad || !registration || !languages || !signIns ||
        !events)
        return Plain(500, kHtml,
                     "<!DOCTYPE html><p>The database cannot be read: " +
                         HtmlText::Escape(report_.LastError()) + "</p>");
    v.sessionsPerDay = std::move(*sessions);
    v.funnel = *funnel;
    v.sessionLengths = std::move(*lengths);
    v.gamepad = std::move(*gamepad);
    v.registration = std::move(*registration);
    v.languages = std::move(*languages);
    v.signIns = std::move(*signIns);
    v.events = std::move(*events);
    return Plain(200, kHtml, DashboardPage::Main(v));
}

// Serves one chart per path: /dashboard/api/funnel gives the name "funnel". Handle takes
// events.csv before it calls this, so the path does start with the prefix that is cut off. The
// reply names the period actually used, with a warning when that is not the one asked for.
Dashboard::Response Dashboard::Api(const Request& request, const OperatorStore::Session& session) {
    Selection sel = Select(request, session, settings_.nowUnixSeconds());
    if (!sel.period) return JsonError(500, "no time zone data");
    const DashboardPeriod& p = *sel.period;
    const std::string name = request.path.substr(std::string("/dashboard/api/").size());
    json out = {{"period", PeriodJson(p)}};
    if (!sel.message.empty()) out["warning"] = sel.message;
    // Charts made of label and value pairs set this and share the ending below. The funnel and the
    // events have their own shape and return from their branch.
    std::optional<std::vector<UsageReport::Count>> counts;
    if (name == "sessions") {
        counts = report_.SessionsPerDay(p);
    } else if (name == "funnel") {
        auto f = report_.RideFunnel(p);
        if (!f) return JsonError(500, report_.LastError());
        out["data"] = {{"sessions", f->sessions},
                       {"ridesStarted", f->ridesStarted},
                       {"ridesFinished", f->ridesFinished}};
        return Plain(200, kJson, out.dump());
    } else if (name == "lengths") {
        counts = report_.SessionLengths(p);
    } else if (name == "gamepad") {
        counts = report_.GamepadShare(p);
    } else if (name == "registration") {
        counts = report_.RegistrationSteps(p);
    } else if (name == "languages") {
        counts = report_.Languages(p);
    } else if (name == "signins") {
        counts = report_.SignIns(p);
    } else if (name == "events") {
        auto rows = report_.NewestEvents({sel.type, sel.session, kEventRows});
        if (!rows) return JsonError(500, report_.LastError());
        json list = json::array();
        for (const auto& r : *rows) {
            json e = {{"id", r.id},
                      {"time", r.time},
                      {"receivedAt", r.receivedAt},
                      {"eventType", r.eventType}};
            // texts runs parallel to EventRecord::kTextFields, so the index gives the key. A
            // missing text becomes null and stays distinct from an empty one.
            for (size_t i = 0; i < r.texts.size(); ++i)
                e[std::string(EventRecord::kTextFields[i])] =
                    r.texts[i] ? json(*r.texts[i]) : json(nullptr);
            list.push_back(std::move(e));
        }
        out["data"] = std::move(list);
        return Plain(200, kJson, out.dump());
    } else {
        return JsonError(404, "no such chart");
    }
    if (!counts) return JsonError(500, report_.LastError());
    out["data"] = CountsJson(*counts);
    return Plain(200, kJson, out.dump());
}

// Exports with the same filters as the table but a higher row limit. The period does not narrow
// the rows.
Dashboard::Response Dashboard::CsvExport(const Request& request,
                                         const OperatorStore::Session& session) {
    Selection sel = Select(request, session, settings_.nowUnixSeconds());
    auto rows = report_.NewestEvents({sel.type, sel.session, kCsvRows});
    if (!rows) return JsonError(500, report_.LastError());
    Response r = Plain(200, "text/csv; charset=utf-8", DashboardPage::Csv(*rows));
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"events.csv\"");
    return r;
}

}  // namespace devservice
