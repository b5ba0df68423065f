/*
 * Checks an uploaded JSON body and turns it into event records, all or nothing: the first bad
 * record ends the parse and its reason goes to the caller's problem text. The time check behind
 * each record's createdAt also serves callers directly through IsTimestamp. The SHA-256 helper
 * works on raw bytes and needs no parse.
 */
#include "devservice/EventBatch.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace devservice {

namespace {

// Returns false so that a caller can give its reason and leave in one statement; a null problem
// drops the reason.
bool Fail(std::string* problem, std::string text) {
    if (problem != nullptr) *problem = std::move(text);
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "yyyy-MM-ddTHH:mm:ss.fffZ"
bool IsStampText(const std::string& s) {
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (s.size() != kShape.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        // A 'd' in the shape stands for a digit, and every other character must match exactly. The
        // arithmetic below relies on this, as it subtracts '0' unchecked.
        if (kShape[i] == 'd' ? !IsDigit(s[i]) : s[i] != kShape[i]) return false;
    }
    auto two = [&](size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); };
    const int year = two(0) * 100 + two(2);
    const int month = two(5), day = two(8), hour = two(11), minute = two(14), second = two(17);
    // A real calendar day: 2024-02-31 is no time at all.
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // Second 60 is let through, as UTC leap seconds use it; hour 24 is not.
    return date.ok() && hour <= 23 && minute <= 59 && second <= 60;
}

bool ReadRecord(const nlohmann::json& item, size_t index, EventRecord& out, std::string* problem) {
    const std::string where = "record " + std::to_string(index) + ": ";
    if (!item.is_object()) return Fail(problem, where + "not an object");
    // With the count right and each expected name found below, there is no room for an unknown
    // field.
    if (item.size() != EventRecord::kTextFields.size() + 1)
        return Fail(problem, where + "wrong number of fields");
    auto type = item.find("eventType");
    if (type == item.end() || !type->is_number_integer())
        return Fail(problem, where + "eventType is not an integer");
    // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed number would
    // become -1 and pass the range check.
    if (type->is_number_unsigned()) {
        if (type->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return Fail(problem, where + "eventType out of range");
    } else {
        const auto v = type->get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max())
            return Fail(problem, where + "eventType out of range");
    }
    out.eventType = static_cast<std::int32_t>(type->get<std::int64_t>());
    for (size_t i = 0; i < EventRecord::kTextFields.size(); ++i) {
        const std::string name(EventRecord::kTextFields[i]);
        auto it = item.find(name);
        if (it == item.end()) return Fail(problem, where + "missing " + name);
        if (it->is_null()) {
            out.texts[i].reset();
        } else if (it->is_string()) {
            out.texts[i] = it->get<std::string>();
        } else {
            return Fail(problem, where + name + " is neither text nor null");
        }
    }
    // createdAt is taken as the last text slot, so it must stay last in the wire layout. Unlike
    // the other texts it may not be null.
    const auto& created = out.texts.back();
    if (!created || !IsStampText(*created))
        return Fail(problem, where + "createdAt is not a UTC time text");
    return true;
}

}  // namespace

std::optional<std::vector<EventRecord>> EventBatch::Parse(std::string_view body,
                                                          std::string* problem) {
    // The false turns exceptions off; bad input comes back as a discarded value instead.
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded()) {
        Fail(problem, "not JSON");
        return std::nullopt;
    }
    if (!doc.is_array()) {
        Fail(problem, "not a JSON array");
        return std::nullopt;
    }
    // An empty array yields an empty vector, which is a success and differs from nullopt.
    std::vector<EventRecord> records(doc.size());
    for (size_t i = 0; i < doc.size(); ++i) {
        if (!ReadRecord(doc[i], i, records[i], problem)) return std::nullopt;
    }
    return records;
}

bool EventBatch::IsTimestamp(const std::string& text) { return IsStampText(text); }

std::string EventBatch::Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0x3f becomes "3f".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

}  // namespace devservice
