/*
 * Parses numbers with std::from_chars and reports failure as a message that quotes the input. The
 * form decides whether surrounding spaces, a plus sign or non-finite values are let through;
 * everything else must be consumed by the parse.
 */
#include "engine/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The text as a message shows it: quoted, and cut short when long.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() > kShown) return "'" + std::string(text.substr(0, kShown)) + "...'";
    return "'" + std::string(text) + "'";
}

}  // namespace

template <class T>
Result<T> NumberText::Parse(std::string_view text, Form form) {
    // Only s is trimmed; text stays whole so that messages quote what the caller passed.
    std::string_view s = text;
    if (form.lenient) {
        while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
        while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
        // "+-1" stays an error: only one sign, and from_chars reads the minus.
        if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    }
    if (s.empty()) return Status::Failure("no number in " + Quoted(text));
    T value{};
    const char* end = s.data() + s.size();
    // from_chars takes neither leading spaces nor a plus sign, which is why the lenient form
    // strips them first. It stops at the first character that does not fit: for "12abc" ptr is
    // left at the 'a', short of end, and the text is refused below.
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (ec == std::errc::result_out_of_range)
        return Status::Failure(Quoted(text) + " is out of range");
    if (ec != std::errc() || ptr != end) return Status::Failure(Quoted(text) + " is not a number");
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars reads "inf" and "nan" as valid floats, so they can only be turned away after
        // parsing.
        if (form.finite && !std::isfinite(value))
            return Status::Failure(Quoted(text) + " is not a finite number");
    }
    return value;
}

// The template body is in this source file, so a number type needs its own line here before other
// files can link against it.
template Result<int> NumberText::Parse<int>(std::string_view, Form);
template Result<long> NumberText::Parse<long>(std::string_view, Form);
template Result<long long> NumberText::Parse<long long>(std::string_view, Form);
template Result<unsigned> NumberText::Parse<unsigned>(std::string_view, Form);
template Result<unsigned long> NumberText::Parse<unsigned long>(std::string_view, Form);
template Result<unsigned long long> NumberText::Parse<unsigned long long>(std::string_view, Form);
template Result<float> NumberText::Parse<float>(std::string_view, Form);
template Result<double> NumberText::Parse<double>(std::string_view, Form);

}  // namespace engine
