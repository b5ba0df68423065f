#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devservice/DashboardPeriod.h"
#include "devservice/SqlConnection.h"
#include "engine/core/Status.h"

namespace devservice {

// The dashboard's numbers, each one SQL aggregate over the stored events and the service's
// own activity tables. A session belongs to the period its SessionStart falls in; its other
// events count with it wherever they fall (a ride that ends after midnight still ends the
// ride). An event's time is its device's createdAt unless that lies after the moment the
// service received it (a device clock running ahead): then the receipt time.
class UsageReport {
  public:
    struct Count {
        std::string label;
        std::int64_t value = 0;
    };
    struct Funnel {
        std::int64_t sessions = 0;
        std::int64_t ridesStarted = 0;
        std::int64_t ridesFinished = 0;
    };
    struct EventRow {
        std::int64_t id = 0;
        std::string time;
        std::string receivedAt;
        std::int32_t eventType = 0;
        // The wire text fields in wire order (deviceToken ... createdAt).
        std::vector<std::optional<std::string>> texts;
    };
    struct EventFilter {
        std::optional<std::int32_t> eventType;
        std::string sessionGuid;
        int limit = 100;
    };

    // The session-length buckets, in seconds: [0,30), [30,60), ... [600, inf).
    static const std::vector<std::pair<std::int64_t, std::string>>& LengthBuckets();

    explicit UsageReport(SqlConnection& db) : db_(db) {}

    // Makes the indexes the queries need; false with `error` set.
    engine::Status Prepare();

    // Each returns empty on a storage error (LastError() says which).
    std::optional<std::vector<Count>> SessionsPerDay(const DashboardPeriod& period);
    std::optional<Funnel> RideFunnel(const DashboardPeriod& period);
    std::optional<std::vector<Count>> SessionLengths(const DashboardPeriod& period);
    // "Yes" and "No" answers of the sessions' gamepad check.
    std::optional<std::vector<Count>> GamepadShare(const DashboardPeriod& period);
    // "Button: <name>" per button and "Form: <step>" per form step; typed texts are not shown.
    std::optional<std::vector<Count>> RegistrationSteps(const DashboardPeriod& period);
    // Translation downloads per language served in the period.
    std::optional<std::vector<Count>> Languages(const DashboardPeriod& period);
    // "accepted" and "refused" sign-ins in the period.
    std::optional<std::vector<Count>> SignIns(const DashboardPeriod& period);
    // Newest first.
    std::optional<std::vector<EventRow>> NewestEvents(const EventFilter& filter);

    std::string LastError() const;

  private:
    std::optional<std::vector<Count>> Counts(const std::string& sql, const DashboardPeriod& period);
    // Brings the session summary up to the newest stored event; call while holding the lock.
    bool Fold();
    // Steps `s` through its rows, calling `row` for each; false, with the database's error kept,
    // when `bound` is false or a step fails. Call while holding the lock.
    template <class RowFn>
    bool EachRow(SqlStatement& s, bool bound, RowFn&& row);

    SqlConnection& db_;
    std::string lastError_;
};

}  // namespace devservice
