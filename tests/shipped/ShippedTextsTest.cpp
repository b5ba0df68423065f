// The texts a rider reads: every literal label of the shipped scenes and templates goes through
// a translation key, and the built-in English table and the service's English and Russian
// tables hold the same keys, in glyphs the font has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "engine/render/Font.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Table = std::map<std::string, std::string>;

fs::path Assets() {
    if (const char* env = std::getenv("WASP_ASSETS")) return env;
    return fs::path(__FILE__).parent_path() / ".." / ".." / "assets";
}

Json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
    return Json::parse(s, nullptr, false);
}

Table ToTable(const Json& data) {
    Table t;
    if (!data.is_object()) return t;
    for (auto it = data.begin(); it != data.end(); ++it)
        t[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
    return t;
}

// The built-in reply and the service's two tables, by name.
std::map<std::string, Table> Tables() {
    std::map<std::string, Table> out;
    const Json builtIn = ReadJson(Assets() / "resources" / "Localization" / "English.txt");
    EXPECT_EQ(builtIn.value("status", ""), "success");
    out["built-in English"] = ToTable(builtIn.value("data", Json::object()));
    for (const char* language : {"English", "Russian"})
        out[std::string("service ") + language] = ToTable(
            ReadJson(Assets() / "devservice" / "translations" / (language + std::string(".json"))));
    return out;
}

// Scene and template files holding objects.
std::vector<fs::path> SceneFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(Assets())) {
        if (e.path().extension() == ".json") {
            const Json j = ReadJson(e.path());
            if (j.is_object() && j.contains("objects")) files.push_back(e.path());
        }
    }
    EXPECT_FALSE(files.empty());
    return files;
}

struct Label {
    std::string where;  // file and object
    std::string text;
    std::string key;
};

std::vector<Label> Labels(const fs::path& file) {
    std::vector<Label> out;
    const Json doc = ReadJson(file);
    for (const Json& o : doc["objects"]) {
        const Json comps = o.value("components", Json::array());
        std::string text, key;
        bool hasText = false;
        for (const Json& c : comps) {
            const Json fields = c.value("fields", Json::object());
            if (c.value("type", "") == "Text") {
                hasText = true;
                text = fields.value("text", "");
            }
            if (c.value("type", "") == "TextLocalization") key = fields.value("Key", "");
        }
        if (hasText)
            out.push_back({fs::relative(file, Assets()).string() + " object " +
                               std::to_string(o.value("id", 0)) + " " + o.value("name", ""),
                           text, key});
    }
    return out;
}

TEST(ShippedTexts, EveryLiteralLabelHasAKeyEveryTableHolds) {
    const auto tables = Tables();
    const Table& english = tables.at("built-in English");
    size_t keyed = 0;
    for (const fs::path& file : SceneFiles()) {
        for (const Label& l : Labels(file)) {
            SCOPED_TRACE(l.where);
            // Empty labels are filled by code: the version, the user's name, input contents.
            if (l.text.empty() && l.key.empty()) continue;
            ASSERT_FALSE(l.key.empty()) << "literal text \"" << l.text << "\" has no key";
            ++keyed;
            for (const auto& [name, table] : tables) {
                EXPECT_TRUE(table.contains(l.key)) << name << " lacks \"" << l.key << "\"";
            }
            // The scene's literal is what shows before a table loads: the same English.
            if (!l.text.empty() && english.contains(l.key)) {
                EXPECT_EQ(l.text, english.at(l.key)) << l.key;
            }
        }
    }
    EXPECT_GT(keyed, 30u);  // the menus, the setup screen, the interlude
}

TEST(ShippedTexts, TablesHoldTheSameKeysInGlyphsTheFontHas) {
    const auto tables = Tables();
    const Table& english = tables.at("built-in English");
    auto font = engine::Font::Load(engine::Font::kDefaultPath, 24.0f);
    ASSERT_TRUE(font.IsOk()) << font.Error();
    for (const auto& [name, table] : tables) {
        SCOPED_TRACE(name);
        std::set<std::string> a, b;
        for (const auto& [k, v] : english) a.insert(k);
        for (const auto& [k, v] : table) b.insert(k);
        EXPECT_EQ(a, b);
        for (const auto& [k, v] : table) {
            EXPECT_FALSE(v.empty()) << k;
            for (char32_t c : engine::Font::DecodeUtf8(v)) {
                if (c == '\n' || c == '\\') continue;
                EXPECT_TRUE(font.Value().HasGlyph(c)) << k << ": U+" << std::hex << +c;
            }
        }
    }
}

}  // namespace
