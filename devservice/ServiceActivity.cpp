#include "devservice/ServiceActivity.h"

#include <sqlite3.h>

#include "devservice/SqliteStatement.h"

namespace devservice {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS signins (
  id INTEGER PRIMARY KEY,
  at TEXT NOT NULL,
  outcome TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS signins_by_time ON signins(at, outcome);
CREATE TABLE IF NOT EXISTS translation_downloads (
  id INTEGER PRIMARY KEY,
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

bool ServiceActivity::Prepare(std::string& error) {
    auto lock = db_.Lock();
    if (db_.Exec(kSchema)) return true;
    error = "cannot prepare the activity tables: " + db_.ErrorText();
    return false;
}

bool ServiceActivity::RecordSignIn(const std::string& at, bool accepted) {
    auto lock = db_.Lock();
    SqliteStatement s(db_.Handle(), "INSERT INTO signins (at, outcome) VALUES (?, ?)");
    return s.Bind(1, at) && s.Bind(2, std::string(accepted ? "accepted" : "refused")) &&
           s.Step() == SQLITE_DONE;
}

bool ServiceActivity::RecordTranslation(const std::string& at, const std::string& language,
                                        bool found) {
    auto lock = db_.Lock();
    SqliteStatement s(db_.Handle(),
                      "INSERT INTO translation_downloads (at, language, found) VALUES (?, ?, ?)");
    return s.Bind(1, at) && s.Bind(2, language.substr(0, kMaxLanguageBytes)) &&
           s.Bind(3, std::int64_t{found ? 1 : 0}) && s.Step() == SQLITE_DONE;
}

}  // namespace devservice
