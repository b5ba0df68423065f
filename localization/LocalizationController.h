#pragma once

#include <optional>
#include <string>

#include "engine/core/Sequence.h"
#include "engine/core/Status.h"

namespace engine {
class Runtime;
}

namespace localization {

class ITranslationSource;

// Picks the device language's table from the cache or the service, falling back to English
// (cached, else the built-in resource). One load per run.
class LocalizationController {
  public:
    explicit LocalizationController(ITranslationSource& source);

    void Init();

    std::string _localizationPath;
    std::string _defaultEngLocalizationPath;
    std::string _startEngLocalizationPath = "Localization/English";
    std::string _filePath;

    // Writes the text through a temporary file outside the folder and a rename. A byte-order
    // mark is put first unless the text has one.
    static engine::Status WriteCacheFile(const std::string& path, std::string_view text);
    // The file's text without a leading byte-order mark; empty when unreadable.
    static std::optional<std::string> ReadCacheFile(const std::string& path);

  private:
    engine::Sequence Run();
    void GetCurrentLocalizationFromFile();
    void OnFail();
    // Whether a downloaded reply is a table that loads; logs why not.
    bool Usable(const std::string& reply, const std::string& language);
    // False (with a line) when the text is no table.
    bool Load(const std::string& text, const std::string& origin);
    engine::Runtime& GetRuntime() const;

    ITranslationSource& source_;
    // The English reply when its cache file could not be written.
    std::optional<std::string> englishInMemory_;
};

}  // namespace localization
