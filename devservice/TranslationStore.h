#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace devservice {

// Menu texts per language from a folder holding <Language>.json files, each a JSON object of
// key -> text. Only the app's language names are looked up, so a query never names a path.
class TranslationStore {
  public:
    enum class Outcome { Found, UnknownLanguage, Broken };

    explicit TranslationStore(std::string folder) : folder_(std::move(folder)) {}

    static bool IsLanguageName(std::string_view name);

    // The "data" object for the language; read fresh on each call so edits show at once.
    Outcome Table(std::string_view language, nlohmann::json& data,
                  std::string* problem = nullptr) const;

  private:
    std::string folder_;
};

}  // namespace devservice
