#pragma once

#include <string>

#include "devservice/SqlConnection.h"
#include "engine/core/Status.h"

namespace devservice {

// What the service itself did that no usage event tells: sign-ins and translation downloads,
// kept for the operator's dashboard. A failed write is only logged by the caller: the app's
// request is answered either way.
class ServiceActivity {
  public:
    explicit ServiceActivity(SqlConnection& db) : db_(db) {}

    // Makes the tables; false with `error` set.
    engine::Status Prepare();

    // `at` in the events' UTC text form.
    bool RecordSignIn(const std::string& at, bool accepted);
    bool RecordTranslation(const std::string& at, const std::string& language, bool found);

  private:
    SqlConnection& db_;
};

}  // namespace devservice
