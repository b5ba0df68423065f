/*
 * Loads one language's text table from disk: the name is checked against the known languages, then
 * the file is read up to a size limit, parsed and checked value by value. A name or file that is
 * not there gives UnknownLanguage, unusable content gives Broken.
 */
#include "devservice/TranslationStore.h"

#include <array>
#include <fstream>
#include <sstream>

#include "wire/LanguageNames.h"

namespace devservice {

namespace {

constexpr std::streamsize kMaxTableBytes = 4 * 1024 * 1024;

}  // namespace

bool TranslationStore::IsLanguageName(std::string_view name) {
    return wire::LanguageNames::Contains(name);
}

TranslationStore::Outcome TranslationStore::Table(std::string_view language, nlohmann::json& data,
                                                  std::string* problem) const {
    if (!IsLanguageName(language) || folder_.empty()) return Outcome::UnknownLanguage;
    const std::string path = folder_ + "/" + std::string(language) + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in) return Outcome::UnknownLanguage;
    // One byte beyond the limit tells a file of exactly 4194304 bytes, which passes, from a longer
    // one.
    std::string text(static_cast<size_t>(kMaxTableBytes) + 1, '\0');
    in.read(text.data(), kMaxTableBytes + 1);
    const std::streamsize got = in.gcount();
    auto broken = [&](const std::string& why) {
        if (problem != nullptr) *problem = path + ": " + why;
        return Outcome::Broken;
    };
    if (got > kMaxTableBytes) return broken("too large");
    text.resize(static_cast<size_t>(got));
    // With exceptions off, a syntax error yields a discarded value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return broken("not a JSON object");
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string() && !value.is_number() && !value.is_boolean())
            return broken("the text of \"" + key + "\" is not a text");
    }
    // Assigned last, so a Broken table leaves the caller's data untouched.
    data = std::move(doc);
    return Outcome::Found;
}

}  // namespace devservice
