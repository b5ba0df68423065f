#pragma once

#include <string>
#include <string_view>

namespace devservice {

// PostgreSQL text holds no NUL character, though an event's text may carry one (SQLite keeps
// it). Such a text is stored escaped, with a flag beside it saying so; every other text is
// stored as it is, so readers of ordinary rows see nothing new.
class PostgresText {
  public:
    // Whether the text cannot be stored as it is.
    static bool NeedsEscape(std::string_view text);
    // NUL as "\0" and backslash as "\\": the result holds no NUL.
    static std::string Escape(std::string_view text);
    // The text Escape was given; a stray backslash is kept as it is.
    static std::string Unescape(std::string_view stored);
};

}  // namespace devservice
