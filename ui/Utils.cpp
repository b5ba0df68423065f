#define PCRE2_CODE_UNIT_WIDTH 8
#include "ui/Utils.h"

#include <pcre2.h>

#include <memory>

namespace ui {

namespace {

// \w spelt out as the rule defines it: PCRE2's own \w differs between versions.
#define WORD "\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}"
#define OCTET "([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])"
constexpr const char kPattern[] = "^(([" WORD "-]+\\.)+[" WORD "-]+|([a-zA-Z]{1}|[" WORD
                                  "-]{2,}))@"
                                  "((" OCTET "\\." OCTET "\\." OCTET "\\." OCTET
                                  "){1}|"
                                  "([a-zA-Z0-9]+[" WORD "-]+\\.)+[a-zA-Z]{1}[a-zA-Z0-9-]{1,23})$";
#undef WORD
#undef OCTET

struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct ContextDeleter {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
struct DataDeleter {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

struct Compiled {
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    std::unique_ptr<pcre2_match_context, ContextDeleter> context;

    Compiled() {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // UTF: the text is UTF-8 and invalid text is an error, not a match. DOLLAR_ENDONLY:
        // "$" is the end of the text, so a trailing line feed does not pass.
        code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED,
                                 PCRE2_UTF | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr));
        context.reset(pcre2_match_context_create(nullptr));
        if (context) {
            pcre2_set_match_limit(context.get(), Utils::kMatchLimit);
            pcre2_set_depth_limit(context.get(), Utils::kDepthLimit);
        }
    }
};

const Compiled& Pattern() {
    static const Compiled compiled;
    return compiled;
}

}  // namespace

Utils::EmailCheck Utils::CheckEmail(std::string_view email) {
    const Compiled& p = Pattern();
    if (!p.code || !p.context) return EmailCheck::kBadText;
    std::unique_ptr<pcre2_match_data, DataDeleter> data(
        pcre2_match_data_create_from_pattern(p.code.get(), nullptr));
    if (!data) return EmailCheck::kBadText;
    const int rc =
        pcre2_match(p.code.get(), reinterpret_cast<PCRE2_SPTR>(email.empty() ? "" : email.data()),
                    email.size(), 0, 0, data.get(), p.context.get());
    if (rc >= 0) return EmailCheck::kAccepted;
    if (rc == PCRE2_ERROR_NOMATCH) return EmailCheck::kRejected;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
        return EmailCheck::kLimitHit;
    return EmailCheck::kBadText;
}

bool Utils::IsValidEmail(std::string_view email) {
    return CheckEmail(email) == EmailCheck::kAccepted;
}

bool Utils::IsValidEmail(const std::optional<std::string>& email) {
    return email && IsValidEmail(std::string_view(*email));
}

}  // namespace ui
