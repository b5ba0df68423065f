#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Status.h"
#include "service/ServiceSettings.h"

namespace devservice {
class ServiceServer;
}

namespace app {

// The local service the player starts when none is configured: on 127.0.0.1, its database in
// the data directory, and a client credential made on first use and kept there (mode 0600).
class EmbeddedService {
  public:
    EmbeddedService();
    ~EmbeddedService();

    // Starts the server; fills the client's settings. A damaged database or credential is
    // moved aside and made afresh, with a line in `repairs` for each. A failure has a one-line
    // reason.
    engine::Status Start(const std::string& dataDir, const std::string& translationsFolder,
                         service::ServiceSettings& settings,
                         std::vector<std::string>* repairs = nullptr);
    void Stop();
    std::string BaseUrl() const;

    // Reads the kept credential or makes a new one. The secret file is created 0600 and never
    // rewritten once it exists.
    static engine::Status LoadOrCreateCredential(const std::string& folder, std::string& clientId,
                                                 std::string& secret);

  private:
    std::unique_ptr<devservice::ServiceServer> server_;
};

}  // namespace app
