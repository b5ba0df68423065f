/*
 * Pins the exact JSON text of usage events, alone and in batches, including field order, nulls and
 * string escapes. Expected strings are compared byte for byte, and a JSON parser then confirms
 * that the output is well formed. The last test checks event type numbers and their names.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "events/AppCustomEvent.h"
#include "wire/EventType.h"

namespace events {
namespace {

TEST(AppCustomEvent, SerialisesFieldsInOrderWithNulls) {
    AppCustomEvent e;
    e.eventType = 40;
    e.sessionGuid = "1f0c2a9e-6b3d-4c1e-9a77-0d5e8f3b2c41";
    // An empty string is a value and is written as "", while fields never set are written as null.
    e.advGuid = "";
    e.params[0] = "Complete";
    // The array counts from 0 but the JSON names count from 1, so index 2 becomes param3 and the
    // unset index 1 leaves param2 null.
    e.params[2] = "59";
    e.createdAt = "2017-12-31T23:59:58.042Z";
    EXPECT_EQ(
        e.ToJson(),
        R"({"deviceToken":null,"eventType":40,"sessionGuid":"1f0c2a9e-6b3d-4c1e-9a77-0d5e8f3b2c41",)"
        R"("appId":null,"installationGuid":null,"userGuid":null,"advGuid":"","googleCID":null,)"
        R"("param1":"Complete","param2":null,"param3":"59","param4":null,"param5":null,)"
        R"("param6":null,"param7":null,"param8":null,"param9":null,"param10":null,)"
        R"("createdAt":"2017-12-31T23:59:58.042Z"})");
    AppCustomEvent f = e;
    f.eventType = 5;
    const std::string batch = AppCustomEvent::BatchJson({e, f});
    EXPECT_EQ(batch, "[" + e.ToJson() + "," + f.ToJson() + "]");
    EXPECT_EQ(AppCustomEvent::BatchJson({}), "[]");
    // Valid JSON that an order-keeping writer reproduces byte for byte.
    EXPECT_EQ(nlohmann::ordered_json::parse(batch).dump(), batch);
}

TEST(AppCustomEvent, EscapesStringsAsStandardJson) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"\\", R"("say \"hi\"\\")"},
        {"a\nb\tc\r\b\f", R"("a\nb\tc\r\b\f")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {"Привет", "\"Привет\""},
        {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""},
        {"cut \xD0", "\"cut \xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        std::string out;
        AppCustomEvent::AppendJsonString(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
        // Exceptions are switched off in this parse, so malformed output fails the check for its
        // case instead of throwing out of the loop.
        EXPECT_FALSE(nlohmann::json::parse(out, nullptr, false).is_discarded()) << c.in;
    }
}

TEST(EventType, NamesAndValues) {
    EXPECT_EQ(wire::EventTypeName(static_cast<int>(wire::EventType::AttractionEnd)),
              "AttractionEnd");
    EXPECT_EQ(static_cast<int>(wire::EventType::Gamepad), 26);
    EXPECT_EQ(static_cast<int>(wire::EventType::SkinsChange), 48);
    // A number without a name comes back as its own digits.
    EXPECT_EQ(wire::EventTypeName(24), "24");
}

}  // namespace
}  // namespace events
