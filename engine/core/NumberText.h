#pragma once

#include <string_view>

#include "engine/core/Result.h"

namespace engine {

// Numbers read from text (settings, command lines, data files, key names): the whole text must
// be the number, in the C locale whatever the process locale is, so "1,5" or "12abc" is an
// error with a message rather than 1 or 12.
class NumberText {
  public:
    struct Form {
        // Accept spaces around the number and a leading '+' (hand-written or spreadsheet text).
        bool lenient = false;
        // Reject inf and nan (a float that would poison every sum it enters).
        bool finite = true;
    };

    // T: int, long, long long, unsigned, unsigned long, unsigned long long, float or double.
    template <class T>
    static Result<T> Parse(std::string_view text, Form form);
    template <class T>
    static Result<T> Parse(std::string_view text) {
        return Parse<T>(text, Form{});
    }
};

}  // namespace engine
