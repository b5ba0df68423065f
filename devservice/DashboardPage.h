#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devservice/DashboardPeriod.h"
#include "devservice/UsageReport.h"

namespace devservice {

// The dashboard's HTML, drawn on the server: charts are inline SVG, so the page needs no
// script and no outside network. Every text that came from an event or a request is escaped.
class DashboardPage {
  public:
    struct View {
        std::string operatorName;
        std::string csrfToken;
        DashboardPeriod period;
        std::vector<UsageReport::Count> sessionsPerDay;
        UsageReport::Funnel funnel;
        std::vector<UsageReport::Count> sessionLengths;
        std::vector<UsageReport::Count> gamepad;
        std::vector<UsageReport::Count> registration;
        std::vector<UsageReport::Count> languages;
        std::vector<UsageReport::Count> signIns;
        std::vector<UsageReport::EventRow> events;
        std::string typeFilter;     // as given, may be empty
        std::string sessionFilter;  // as given, may be empty
        std::string message;        // a problem with the request, shown above the charts
    };

    // One CSV field: quoted, with a leading = + - @ tab or carriage return neutralised by a
    // quote mark so that a spreadsheet reads it as text.
    static std::string CsvField(std::string_view text);

    static std::string SignIn(const std::string& csrfToken, const std::string& message);
    static std::string Main(const View& view);
    static std::string Csv(const std::vector<UsageReport::EventRow>& rows);
    static const std::string& Stylesheet();
    // The event type's name, or its number for an unassigned value.
    static std::string TypeName(std::int32_t type);
};

}  // namespace devservice
