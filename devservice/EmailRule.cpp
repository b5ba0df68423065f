#include "devservice/EmailRule.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace devservice {

namespace {

// Word characters as the app counts them: letters and decimal digits of any script, connector
// punctuation and non-spacing marks; [0-9] and [a-zA-Z] stay ASCII.
#define WORD "\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}"
#define OCTET "([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])"
constexpr const char* kPattern = "^(([" WORD "-]+\\.)+[" WORD "-]+|([a-zA-Z]{1}|[" WORD
                                 "-]{2,}))@"
                                 "((" OCTET "\\." OCTET "\\." OCTET "\\." OCTET
                                 "){1}|"
                                 "([a-zA-Z0-9]+[" WORD "-]+\\.)+[a-zA-Z]{1}[a-zA-Z0-9-]{1,23})$";
#undef WORD
#undef OCTET

struct Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    Compiled() {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // DOLLAR_ENDONLY: a trailing line break is not part of any address.
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED,
                             PCRE2_UTF | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
        context = pcre2_match_context_create(nullptr);
        // A second guard on the domain's overlapping runs.
        if (context != nullptr) pcre2_set_match_limit(context, 1'000'000);
    }
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

struct MatchDataFree {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

}  // namespace

bool EmailRule::IsValidEmail(std::string_view email) {
    if (email.size() > kMaxBytes) return false;
    static const Compiled compiled;
    if (compiled.code == nullptr || compiled.context == nullptr) return false;
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(compiled.code, nullptr));
    if (!data) return false;
    const int rc = pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(email.data()),
                               email.size(), 0, 0, data.get(), compiled.context);
    return rc > 0;
}

}  // namespace devservice
