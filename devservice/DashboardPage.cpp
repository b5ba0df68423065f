/*
 * Builds the dashboard's HTML, CSV and stylesheet as strings, without touching the database or the
 * request. Main lays out a filled View: controls, one BarChart per report, then the event table.
 * Texts that come from outside go through HtmlText::Escape, Query's percent-encoding or CsvField,
 * depending on where they land, and new output must do the same. The event columns follow the
 * field order of EventRecord, so the two change together.
 */
#include "devservice/DashboardPage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "devservice/EventRecord.h"
#include "devservice/HtmlText.h"
#include "wire/EventType.h"

namespace devservice {

namespace {

using Count = UsageReport::Count;

// Leaves main's parent, the body, open. A page that starts with this has to end with the closing
// body and html tags.
constexpr const char* kHead =
    "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<title>Wasp Party operator dashboard</title>"
    "<link rel=\"stylesheet\" href=\"/dashboard/style.css\"></head><body>";

// Gives one decimal, so 1 of 8 is "12.5%". A whole of zero gives "-" where a division would have
// no meaning.
std::string Percent(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return "-";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f%%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return buffer;
}

// A horizontal bar chart: one row per count, the number written beside its bar. The numbers
// also sit in data attributes for people (and tests) who read the page by machine.
std::string BarChart(const std::string& id, const std::string& title,
                     const std::vector<Count>& counts, const std::string& note = {}) {
    // Starts at 1 so that a chart whose counts are all zero does not divide by zero.
    std::int64_t max = 1;
    for (const Count& c : counts) max = std::max(max, c.value);
    // The drawing is 190 for labels, 420 for bars and 80 for the number after the longest bar, 690
    // pixels wide in all.
    constexpr int kRow = 26, kLabelWidth = 190, kBarWidth = 420;
    // Three counts give 3 * 26 + 8 = 86 pixels. The extra 8 are the margin of 4 above the first
    // row, where y starts, and 4 below the last.
    const int height = std::max<int>(1, static_cast<int>(counts.size())) * kRow + 8;
    std::string out =
        "<section class=\"chart\" id=\"chart-" + id + "\"><h2>" + HtmlText::Escape(title) + "</h2>";
    if (!note.empty()) out += "<p class=\"note\">" + HtmlText::Escape(note) + "</p>";
    if (counts.empty()) return out + "<p class=\"empty\">No data in this period.</p></section>";
    out += "<svg role=\"img\" aria-label=\"" + HtmlText::Escape(title) + "\" width=\"" +
           std::to_string(kLabelWidth + kBarWidth + 80) + "\" height=\"" + std::to_string(height) +
           "\">";
    int y = 4;
    for (const Count& c : counts) {
        // The largest count fills the 420 pixels: with a maximum of 50, a count of 20 is 168 wide
        // and its number starts at 190 + 168 + 6 = 364. A width of 0 is drawn as 1 so the row
        // still shows a bar. Working in double avoids an overflow of the product.
        const int width =
            static_cast<int>(static_cast<double>(c.value) * kBarWidth / static_cast<double>(max));
        // Used both inside an attribute and as text, so the escaping has to hold for both places.
        const std::string label = HtmlText::Escape(c.label);
        out += "<g class=\"bar\" data-label=\"" + label + "\" data-value=\"" +
               std::to_string(c.value) + "\"><text x=\"" + std::to_string(kLabelWidth - 8) +
               "\" y=\"" + std::to_string(y + 17) + "\" text-anchor=\"end\">" + label +
               "</text><rect x=\"" + std::to_string(kLabelWidth) + "\" y=\"" +
               std::to_string(y + 3) + "\" width=\"" + std::to_string(std::max(width, 1)) +
               "\" height=\"18\" rx=\"3\"></rect><text class=\"value\" x=\"" +
               std::to_string(kLabelWidth + std::max(width, 1) + 6) + "\" y=\"" +
               std::to_string(y + 17) + "\">" + std::to_string(c.value) + "</text></g>";
        y += kRow;
    }
    return out + "</svg></section>";
}

std::string Option(const std::string& value, const std::string& label, bool selected) {
    return "<option value=\"" + HtmlText::Escape(value) + "\"" + (selected ? " selected" : "") +
           ">" + HtmlText::Escape(label) + "</option>";
}

// A missing text shows as a dash in its own style, which tells it apart from an empty text and
// from a stored "-".
std::string Text(const std::optional<std::string>& text) {
    return text ? HtmlText::Escape(*text) : std::string("<span class=\"null\">-</span>");
}

// Carries the current view into the export link. The separators are written as &amp; because the
// result goes into an href attribute, where the browser turns them back into a plain &.
std::string Query(const DashboardPage::View& v) {
    // Only our own values and escaped texts: the link is built for the page, not parsed.
    auto encode = [](const std::string& s) {
        std::string out;
        static constexpr char kHex[] = "0123456789ABCDEF";
        // The type must be unsigned: a negative char would be an invalid argument to isalnum and a
        // wrong index into kHex. Bytes of a UTF-8 character are encoded one by one.
        for (unsigned char c : s) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                // "Europe/Berlin" becomes "Europe%2FBerlin". An & typed into the session filter is
                // encoded too, so it cannot begin another parameter.
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        return out;
    };
    return "period=" + encode(v.period.Kind()) + "&amp;date=" + encode(v.period.LastDay()) +
           "&amp;tz=" + encode(v.period.TimeZone()) + "&amp;type=" + encode(v.typeFilter) +
           "&amp;session=" + encode(v.sessionFilter);
}

}  // namespace

// Quotes each field, so commas and line breaks in a text stay inside it, and doubles inner quotes:
// a"b becomes "a""b". A text that a spreadsheet could run as a formula gets a leading apostrophe,
// so =1+1 is written as "'=1+1". A program reading the file sees that apostrophe as part of the
// value.
std::string DashboardPage::CsvField(std::string_view text) {
    std::string out = "\"";
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                          text[0] == '\t' || text[0] == '\r'))
        out += '\'';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string DashboardPage::TypeName(std::int32_t type) { return wire::EventTypeName(type); }

// The hidden csrf field must hold the same token as the cookie sent with this page, or the post is
// refused. Dashboard::SignInPage makes both from one value.
std::string DashboardPage::SignIn(const std::string& csrfToken, const std::string& message) {
    std::string out = kHead;
    out +=
        "<main class=\"signin\"><h1>Wasp Party</h1><p>Operator sign-in</p>"
        "<form method=\"post\" action=\"/dashboard/signin\">"
        "<input type=\"hidden\" name=\"csrf\" value=\"" +
        HtmlText::Escape(csrfToken) +
        "\"><label>Name <input name=\"name\" id=\"name\" autocomplete=\"username\" "
        "required></label><label>Password <input type=\"password\" name=\"password\" "
        "id=\"password\" autocomplete=\"current-password\" required></label>"
        "<button type=\"submit\" id=\"signin\">Sign in</button></form>";
    if (!message.empty())
        out += "<p class=\"error\" id=\"message\">" + HtmlText::Escape(message) + "</p>";
    return out + "</main></body></html>";
}

// v.period must hold at least one day, as the range line takes the first. The filters in v are
// shown back in the forms as they are, so they should be the ones the events were queried with.
std::string DashboardPage::Main(const View& v) {
    std::string out = kHead;
    // Signing out is a POST with the session's token, so a plain link on another site cannot
    // trigger it.
    out += "<header><h1>Wasp Party operator dashboard</h1><span class=\"who\">" +
           HtmlText::Escape(v.operatorName) +
           "</span><form method=\"post\" action=\"/dashboard/signout\" class=\"inline\">"
           "<input type=\"hidden\" name=\"csrf\" value=\"" +
           HtmlText::Escape(v.csrfToken) +
           "\"><button type=\"submit\" id=\"signout\">Sign out</button></form></header><main>";

    // The form uses GET, so the chosen view stands in the address and can be reloaded. The hidden
    // type and session fields keep the table's filter when the period changes; the filter form
    // further down carries the period in the same way.
    out +=
        "<form method=\"get\" action=\"/dashboard/\" id=\"period\" class=\"controls\">"
        "<label>Period <select name=\"period\" id=\"period-kind\">" +
        Option("day", "Day", v.period.Kind() == "day") +
        Option("week", "Week", v.period.Kind() == "week") +
        Option("month", "Month (30 days)", v.period.Kind() == "month") +
        "</select></label><label>Ending <input type=\"date\" name=\"date\" id=\"period-date\" "
        "value=\"" +
        HtmlText::Escape(v.period.LastDay()) +
        "\"></label><label>Time zone <input name=\"tz\" id=\"period-tz\" value=\"" +
        HtmlText::Escape(v.period.TimeZone()) +
        "\"></label><input type=\"hidden\" name=\"type\" value=\"" +
        HtmlText::Escape(v.typeFilter) + "\"><input type=\"hidden\" name=\"session\" value=\"" +
        HtmlText::Escape(v.sessionFilter) +
        "\"><button type=\"submit\" id=\"show\">Show</button></form>";
    if (!v.message.empty())
        out += "<p class=\"error\" id=\"message\">" + HtmlText::Escape(v.message) + "</p>";
    out += "<p class=\"range\" id=\"range\">" + HtmlText::Escape(v.period.Days().front().label) +
           " to " + HtmlText::Escape(v.period.LastDay()) + " (" +
           HtmlText::Escape(v.period.TimeZone()) + ")</p>";

    out += "<div class=\"grid\">";
    out += BarChart("sessions", "Sessions per day", v.sessionsPerDay);
    const auto& f = v.funnel;
    // The two percentages have different bases. With 200 sessions, 50 rides started and 40
    // finished, the note says 25.0% rode and 80.0% finished.
    out += BarChart("funnel", "Ride funnel (sessions)",
                    {{"session started", f.sessions},
                     {"ride started", f.ridesStarted},
                     {"ride finished", f.ridesFinished}},
                    "Rode: " + Percent(f.ridesStarted, f.sessions) + " of sessions; finished: " +
                        Percent(f.ridesFinished, f.ridesStarted) + " of rides started.");
    out += BarChart("lengths", "Session length", v.sessionLengths);
    std::int64_t pads = 0, answered = 0;
    // The share is taken over the sum of the counts, so "Yes" 30 and "No" 70 give 30.0%. The label
    // must match the report's spelling exactly, or the share falls to 0.0%.
    for (const Count& c : v.gamepad) {
        answered += c.value;
        if (c.label == "Yes") pads = c.value;
    }
    out += BarChart("gamepad", "Gamepad connected", v.gamepad,
                    "Share with a gamepad: " + Percent(pads, answered) + ".");
    out += BarChart("registration", "Registration and form steps", v.registration);
    out += BarChart("languages", "Translation downloads by language", v.languages);
    out += BarChart("signins", "Sign-ins", v.signIns);
    out += "</div>";

    out +=
        "<section id=\"events\"><h2>Newest events</h2>"
        "<form method=\"get\" action=\"/dashboard/\" id=\"filter\" class=\"controls\">"
        "<input type=\"hidden\" name=\"period\" value=\"" +
        HtmlText::Escape(v.period.Kind()) + "\"><input type=\"hidden\" name=\"date\" value=\"" +
        HtmlText::Escape(v.period.LastDay()) + "\"><input type=\"hidden\" name=\"tz\" value=\"" +
        HtmlText::Escape(v.period.TimeZone()) +
        "\"><label>Type <select name=\"type\" id=\"filter-type\">" +
        Option("", "any", v.typeFilter.empty());
    // An event type above this bound is not offered in the list, so the bound has to grow with the
    // types.
    for (int t = 1; t <= 48; ++t) {
        const std::string name = TypeName(t);
        // A type whose name is just its own number has no name, and is left out of the list.
        if (name == std::to_string(t)) continue;
        out += Option(std::to_string(t), name, v.typeFilter == std::to_string(t));
    }
    out +=
        "</select></label><label>Session <input name=\"session\" id=\"filter-session\" "
        "value=\"" +
        HtmlText::Escape(v.sessionFilter) +
        "\"></label><button type=\"submit\" id=\"filter-apply\">Filter</button>"
        "<a id=\"export\" href=\"/dashboard/events.csv?" +
        Query(v) + "\">Export CSV</a></form>";
    out +=
        "<table id=\"event-table\"><thead><tr><th>id</th><th>time (UTC)</th><th>type</th>"
        "<th>session</th><th>param1</th><th>param2</th><th>param3</th><th>user</th>"
        "</tr></thead><tbody>";
    // The indexes into texts have to match the column heads above: 1 is the session, 7 to 9 are
    // the three params and 4 is the user. Moving a field in EventRecord would put values under the
    // wrong head without an error.
    for (const auto& e : v.events) {
        out += "<tr data-id=\"" + std::to_string(e.id) + "\"><td>" + std::to_string(e.id) +
               "</td><td>" + HtmlText::Escape(e.time) + "</td><td>" +
               HtmlText::Escape(TypeName(e.eventType)) + "</td><td>" + Text(e.texts[1]) +
               "</td><td>" + Text(e.texts[7]) + "</td><td>" + Text(e.texts[8]) + "</td><td>" +
               Text(e.texts[9]) + "</td><td>" + Text(e.texts[4]) + "</td></tr>";
    }
    // The span equals the eight columns of the head and changes with them.
    if (v.events.empty()) out += "<tr><td colspan=\"8\">No events match.</td></tr>";
    return out + "</tbody></table></section></main></body></html>";
}

std::string DashboardPage::Csv(const std::vector<UsageReport::EventRow>& rows) {
    std::string out = "id,time,receivedAt,eventType";
    // The heads come from the same list that orders r.texts, so a field added there gets its
    // column in both places.
    for (std::string_view name : EventRecord::kTextFields) out += "," + std::string(name);
    out += "\r\n";
    for (const auto& r : rows) {
        // The type is written by name here, while the JSON endpoint gives its number. The id stays
        // unquoted, as it is a plain number.
        out += std::to_string(r.id) + "," + CsvField(r.time) + "," + CsvField(r.receivedAt) + "," +
               CsvField(TypeName(r.eventType));
        // A missing text leaves the field blank and an empty one is written as "", so the two can
        // still be told apart in the file.
        for (const auto& t : r.texts) out += "," + (t ? CsvField(*t) : std::string());
        out += "\r\n";
    }
    return out;
}

// Built on the first call and kept, so the returned reference stays valid. The styles have their
// own address because the policy set in Dashboard::Handle allows styles from this site only and
// blocks inline ones; a style attribute in the markup would have no effect.
const std::string& DashboardPage::Stylesheet() {
    static const std::string css =
        "body{font-family:system-ui,sans-serif;margin:0;background:#f6f4ef;color:#222}"
        "header{display:flex;align-items:center;gap:1em;background:#2b2118;color:#ffd34d;"
        "padding:.6em 1.2em}header h1{font-size:1.2em;margin:0;flex:1}.who{color:#fff}"
        "main{padding:1em 1.2em}.controls{display:flex;gap:1em;align-items:end;flex-wrap:wrap;"
        "margin:.5em 0}label{display:flex;flex-direction:column;font-size:.85em}"
        ".grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(700px,1fr));gap:1em}"
        ".chart{background:#fff;border-radius:8px;padding:.6em 1em;box-shadow:0 1px 3px #0002}"
        ".chart h2{font-size:1em;margin:.2em 0}.chart rect{fill:#e0a526}"
        ".chart text{font-size:13px;fill:#333}.note{font-size:.85em;color:#555;margin:.2em 0}"
        "table{border-collapse:collapse;width:100%;background:#fff;font-size:.85em}"
        "td,th{border-bottom:1px solid #ddd;padding:.3em .5em;text-align:left;"
        "word-break:break-all}.error{color:#a00}.null{color:#aaa}"
        ".signin{max-width:22em;margin:4em auto;background:#fff;padding:1.5em;border-radius:8px}"
        ".signin form{display:flex;flex-direction:column;gap:.8em}.inline{margin:0}";
    return css;
}

}  // namespace devservice
