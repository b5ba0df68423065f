#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Status.h"

namespace localization {

// The process-wide key-to-text table (one per Runtime) and its change notification.
class ZelkorLocalization {
  public:
    using Localize = std::function<void()>;
    // The built-in English table reply, a resource of the application.
    static constexpr const char* kBuiltInTable = "Localization/English";

    // Loads a table reply. A failure, with the reason, for text that is not JSON, a reply
    // without "status", a "success" reply without "data", or a key already in the table (pairs
    // before it stay). A reply whose status is not "success" is not an error: it only notifies.
    static engine::Status SetLanguage(std::string_view localizationJson);
    // Whether SetLanguage would take the reply (keys already in the table aside); a failure
    // with the reason. Nothing is loaded.
    static engine::Status IsTable(std::string_view localizationJson);
    // The text for the key. A key the table lacks takes the built-in English text (one warning
    // per key once a table has loaded); a key missing there too logs a warning each time and
    // comes back unchanged.
    static std::string Get(std::string_view key);
    // The text for the key, or empty when it is missing (no warning).
    static std::optional<std::string> GetAll(std::string_view key);
    static bool Exists(std::string_view key);
    // A copy of all keys.
    static std::vector<std::string> Keys();

    // Listeners of LocalizationChanged are called in subscription order.
    static int SubscribeLocalizationChanged(Localize listener);
    static void UnsubscribeLocalizationChanged(int id);
    static size_t LocalizationChangedListeners();

    // Every backslash followed by the letter n becomes a line break.
    static std::string TurnBackslashN(std::string_view text);
};

}  // namespace localization
