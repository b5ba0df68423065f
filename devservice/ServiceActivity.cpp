/*
 * Creates the tables for sign-ins and translation downloads, and adds one row for each event
 * reported to it. Prepare has to succeed first, because the inserts need its tables. Each method
 * holds the connection's lock until it returns, so a statement and the error text read after it
 * belong to the same caller.
 */
#include "devservice/ServiceActivity.h"

namespace devservice {

namespace {

// The same tables in both stores; only the row id differs.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS signins (
  id $ID$,
  at TEXT NOT NULL,
  outcome TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS signins_by_time ON signins(at, outcome);
CREATE TABLE IF NOT EXISTS translation_downloads (
  id $ID$,
  at TEXT NOT NULL,
  language TEXT NOT NULL,
  found INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS translation_downloads_by_time
  ON translation_downloads(found, at, language);
)sql";

// Language names come from the network; a bounded prefix is all a chart needs.
constexpr size_t kMaxLanguageBytes = 64;

}  // namespace

engine::Status ServiceActivity::Prepare() {
    auto lock = db_.Lock();
    std::string schema = kSchema;
    // Each search starts again at the front, which ends only because neither replacement contains
    // `$ID$`.
    for (size_t at = schema.find("$ID$"); at != std::string::npos; at = schema.find("$ID$"))
        schema.replace(at, 4, db_.Postgres() ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY");
    if (db_.Exec(schema)) return engine::Status::Success();
    return engine::Status::Failure("cannot prepare the activity tables: " + db_.ErrorText());
}

bool ServiceActivity::RecordSignIn(const std::string& at, bool accepted) {
    auto lock = db_.Lock();
    auto s = db_.Prepare("INSERT INTO signins (at, outcome) VALUES (?, ?)");
    // The chain stops at the first bind that fails, so the insert runs only with both values in
    // place. An insert gives no rows, which makes Done the sign of success.
    return s->Bind(1, at) && s->Bind(2, std::string(accepted ? "accepted" : "refused")) &&
           s->Next() == SqlStatement::Step::Done;
}

bool ServiceActivity::RecordTranslation(const std::string& at, const std::string& language,
                                        bool found) {
    auto lock = db_.Lock();
    auto s =
        db_.Prepare("INSERT INTO translation_downloads (at, language, found) VALUES (?, ?, ?)");
    return s->Bind(1, at) && s->Bind(2, language.substr(0, kMaxLanguageBytes)) &&
           s->Bind(3, std::int64_t{found ? 1 : 0}) && s->Next() == SqlStatement::Step::Done;
}

}  // namespace devservice
