/*
 * Codes NUL characters out of a text and back in; the coded text does not show that it was coded,
 * so the caller must keep that fact beside it.
 */
#include "devservice/PostgresText.h"

namespace devservice {

bool PostgresText::NeedsEscape(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

std::string PostgresText::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\0') {
            out += "\\0";
        } else if (c == '\\') {
            // Doubled so that a backslash followed by 0 in the original does not come back as NUL.
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

std::string PostgresText::Unescape(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '\\' && i + 1 < stored.size() && (stored[i + 1] == '0' || stored[i + 1] == '\\')) {
            out += stored[i + 1] == '0' ? '\0' : '\\';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace devservice
