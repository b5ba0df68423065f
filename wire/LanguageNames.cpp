/*
 * Keeps one fixed list of language names and answers membership and listing from it. All builds
 * the list on its first call and returns the same vector afterwards. Contains and List both walk
 * that vector, so a name added there reaches both, and its order is the order List prints.
 */
#include "wire/LanguageNames.h"

namespace wire {

const std::vector<std::string_view>& LanguageNames::All() {
    // A function-local static is built once, even when several threads make the first call
    // together. The views point at string literals, which last for the whole program. The names
    // are alphabetical up to Vietnamese, but nothing here relies on that.
    static const std::vector<std::string_view> names = {"Afrikaans",
                                                        "Arabic",
                                                        "Basque",
                                                        "Belarusian",
                                                        "Bulgarian",
                                                        "Catalan",
                                                        "Chinese",
                                                        "Czech",
                                                        "Danish",
                                                        "Dutch",
                                                        "English",
                                                        "Estonian",
                                                        "Faroese",
                                                        "Finnish",
                                                        "French",
                                                        "German",
                                                        "Greek",
                                                        "Hebrew",
                                                        "Hungarian",
                                                        "Icelandic",
                                                        "Indonesian",
                                                        "Italian",
                                                        "Japanese",
                                                        "Korean",
                                                        "Latvian",
                                                        "Lithuanian",
                                                        "Norwegian",
                                                        "Polish",
                                                        "Portuguese",
                                                        "Romanian",
                                                        "Russian",
                                                        "SerboCroatian",
                                                        "Slovak",
                                                        "Slovenian",
                                                        "Spanish",
                                                        "Swedish",
                                                        "Thai",
                                                        "Turkish",
                                                        "Ukrainian",
                                                        "Vietnamese",
                                                        "ChineseSimplified",
                                                        "ChineseTraditional",
                                                        "Unknown"};
    // The reference refers to the static vector, so callers can hold it between calls without
    // copying the list.
    return names;
}

// Scans from the front and compares whole names byte for byte, so "English" is found but "english"
// and an empty name are not. "Unknown" is an entry like the others and gives true.
bool LanguageNames::Contains(std::string_view name) {
    for (std::string_view known : All())
        if (known == name) return true;
    return false;
}

std::string LanguageNames::List() {
    std::string out;
    for (std::string_view name : All()) {
        // The separator is written only once some text exists, so none comes before the first name
        // or after the last: "Afrikaans" grows to "Afrikaans, Arabic". This relies on the first
        // entry not being empty.
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace wire
