#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/EmailPattern.h"

#include <pcre2.h>

#include <memory>

namespace platform {

namespace {

// \w spelt out as the rule defines it: PCRE2's own \w differs between versions; [0-9] and
// [a-zA-Z] stay ASCII.
#define WORD "\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}"
#define OCTET "([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])"
constexpr const char kPattern[] = "^(([" WORD "-]+\\.)+[" WORD "-]+|([a-zA-Z]{1}|[" WORD
                                  "-]{2,}))@"
                                  "((" OCTET "\\." OCTET "\\." OCTET "\\." OCTET
                                  "){1}|"
                                  "([a-zA-Z0-9]+[" WORD "-]+\\.)+[a-zA-Z]{1}[a-zA-Z0-9-]{1,23})$";
#undef WORD
#undef OCTET

struct DataDeleter {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

}  // namespace

struct EmailPattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

EmailPattern::EmailPattern(std::uint32_t matchLimit, std::optional<std::uint32_t> depthLimit)
    : compiled_(std::make_unique<Compiled>()) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // UTF: the text is UTF-8 and invalid text is an error, not a match. DOLLAR_ENDONLY: "$" is
    // the end of the text, so a trailing line feed does not pass.
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED,
                                    PCRE2_UTF | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
    compiled_->context = pcre2_match_context_create(nullptr);
    if (compiled_->context) {
        pcre2_set_match_limit(compiled_->context, matchLimit);
        if (depthLimit) pcre2_set_depth_limit(compiled_->context, *depthLimit);
    }
}

EmailPattern::~EmailPattern() = default;

EmailPattern::Result EmailPattern::Check(std::string_view text) const {
    if (!compiled_->code || !compiled_->context) return Result::kBadText;
    std::unique_ptr<pcre2_match_data, DataDeleter> data(
        pcre2_match_data_create_from_pattern(compiled_->code, nullptr));
    if (!data) return Result::kBadText;
    const int rc =
        pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data()),
                    text.size(), 0, 0, data.get(), compiled_->context);
    if (rc >= 0) return Result::kAccepted;
    if (rc == PCRE2_ERROR_NOMATCH) return Result::kRejected;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
        return Result::kLimitHit;
    return Result::kBadText;
}

}  // namespace platform
