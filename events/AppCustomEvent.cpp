/*
 * Writes usage events as compact JSON by appending straight to a string. AppendJson walks the
 * fields in the order of EventRecordLayout, takes the key text ready-made from RecordKeys and has
 * AppendJsonString quote and escape the values. ToJson, BatchJson and BatchJsonPieces all build on
 * it, so a record has the same bytes in each of them.
 */
#include "events/AppCustomEvent.h"

#include <array>
#include <string>

#include "wire/EventRecordLayout.h"

namespace events {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    const size_t left = s.size() - i;
    // Tests the bound before reading, so a sequence cut off by the end of the text gives 0. b
    // checks nothing itself: b(1) may be read only after cont(1) has held.
    auto cont = [&](size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2. A
    // continuation byte without a lead matches no range and gives 0.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
        if (c == 0xED && b(1) > 0x9F) return 0;  // surrogate
        return 3;
    }
    // Four bytes cover U+10000 to U+10FFFF: after F0 a second byte below 90 is overlong, after F4
    // one above 8F lies past the end of Unicode.
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;
        if (c == 0xF4 && b(1) > 0x8F) return 0;
        return 4;
    }
    return 0;
}

void AppendText(std::string& out, const AppCustomEvent::Text& text) {
    if (text)
        AppCustomEvent::AppendJsonString(out, *text);
    else
        out += "null";
}

}  // namespace

void AppCustomEvent::AppendJsonString(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        // Runs of plain characters go in at once.
        size_t j = i;
        while (j < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[j]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++j;
        }
        out.append(text.data() + i, j - i);
        i = j;
        if (i >= text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t n = Utf8Length(text, i);
            if (n == 0) {
                // Only the bad byte is replaced and skipped, so the next one is read afresh: C3 41
                // becomes U+FFFD followed by A.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.data() + i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
        ++i;
    }
    out += '"';
}

namespace {

// `{"name":` or `,"name":` for every field in wire order, made once from the layout.
struct RecordKeys {
    std::array<std::string, wire::EventRecordLayout::kTextFields.size()> text;
    std::string eventType;
    RecordKeys() {
        using Layout = wire::EventRecordLayout;
        // The first key carries the opening brace and the others their comma, so AppendJson needs
        // no separator logic.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] =
                std::string(i == 0 ? "{\"" : ",\"") + std::string(Layout::kTextFields[i]) + "\":";
        eventType = ",\"" + std::string(Layout::kEventTypeField) + "\":";
    }
};

// Built on the first call and shared from then on; C++ makes that first construction thread-safe.
const RecordKeys& Keys() {
    static const RecordKeys keys;
    return keys;
}

}  // namespace

void AppCustomEvent::AppendJson(std::string& out) const {
    using Layout = wire::EventRecordLayout;
    const RecordKeys& keys = Keys();
    // Pointers avoid copying the texts. The order must match kTextFields, as key and value are
    // paired by index alone, and each slot must be filled, since the loop below dereferences them
    // all.
    const Text* texts[Layout::kCreatedAt] = {
        &deviceToken, &sessionGuid, &appId, &installationGuid, &userGuid, &advGuid, &googleCID};
    for (size_t i = 0; i < Layout::kParamCount; ++i) texts[Layout::kFirstParam + i] = &params[i];
    for (size_t i = 0; i < Layout::kCreatedAt; ++i) {
        out += keys.text[i];
        AppendText(out, *texts[i]);
        // eventType is the one number, so it is not in texts and is slipped in after the field the
        // layout names.
        if (i == Layout::kEventTypeAfter) {
            out += keys.eventType;
            out += std::to_string(eventType);
        }
    }
    out += keys.text[Layout::kCreatedAt];
    AppendJsonString(out, createdAt);
    out += '}';
}

std::string AppCustomEvent::ToJson() const {
    std::string out;
    AppendJson(out);
    return out;
}

std::string AppCustomEvent::BatchJson(const std::vector<AppCustomEvent>& events) {
    std::string out;
    // Only a reservation; longer events still fit, at the cost of regrowing the string.
    out.reserve(events.size() * 420 + 2);
    out += '[';
    for (size_t i = 0; i < events.size(); ++i) {
        if (i) out += ',';
        events[i].AppendJson(out);
    }
    out += ']';
    return out;
}

std::vector<std::pair<std::string, size_t>> AppCustomEvent::BatchJsonPieces(
    const std::vector<AppCustomEvent>& events, size_t maxBytes) {
    std::vector<std::pair<std::string, size_t>> pieces;
    // No events still give one piece, "[]" with a count of 0.
    std::string piece = "[";
    size_t count = 0;
    std::string one;
    for (const AppCustomEvent& e : events) {
        one.clear();
        e.AppendJson(one);
        // "[" + events + "," between them + "]"
        if (count > 0 && piece.size() + 1 + one.size() + 1 > maxBytes) {
            // With maxBytes 100 and a piece of 60 bytes, an event of 38 still fits (60 + 1 + 38 +
            // 1 = 100) and one of 39 closes the piece. The count test keeps an oversized event
            // from closing an empty piece.
            piece += ']';
            pieces.emplace_back(piece, count);
            piece.resize(1);  // back to "["
            count = 0;
        }
        if (count > 0) piece += ',';
        piece += one;
        ++count;
    }
    piece += ']';
    pieces.emplace_back(std::move(piece), count);
    return pieces;
}

}  // namespace events
