/*
 * Reads JSON text from disk and turns failures into a Status with a readable place or path. Read
 * checks the path and loads the bytes, Parse runs the library and converts its exceptions, and
 * Where turns a byte offset into a line and column.
 */
#include "app/JsonFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {

// With the text a, newline, b, c and offset 3, the loop passes three bytes and gives 2:2, the
// place of c. An offset past the end stops at the end.
std::string JsonFile::Where(const std::string& text, size_t offset, const std::string& name) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;  // a UTF-8 character counts once
        }
    }
    return name + ":" + std::to_string(line) + ":" + std::to_string(column);
}

engine::Result<nlohmann::json> JsonFile::Parse(const std::string& text, const std::string& name) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message reads "[json.exception.parse_error.101] parse error at line 3,
        // column 14: syntax error while parsing ..."; keep only its reason.
        std::string reason = e.what();
        if (auto colon = reason.find(": "); colon != std::string::npos)
            reason = reason.substr(colon + 2);
        // The byte the parser stopped at is one past the offending character.
        const size_t at = e.byte > 0 ? e.byte - 1 : 0;
        return engine::Status::Failure(Where(text, at, name) + ": " + reason);
    } catch (const nlohmann::json::exception& e) {
        return engine::Status::Failure(name + ": " + e.what());
    }
}

engine::Result<nlohmann::json> JsonFile::Read(const std::string& path, const std::string& what,
                                              std::string* textOut) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return engine::Status::Failure(what + " " + path + " does not exist");
    }
    // Opening a folder for reading can succeed on Linux, so it is ruled out before the stream is
    // tried.
    if (std::filesystem::is_directory(path, ec)) {
        return engine::Status::Failure(what + " " + path + " is a folder, not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return engine::Status::Failure("cannot read " + what + " " + path);
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return engine::Status::Failure("cannot read " + what + " " + path);
    }
    // Filled before parsing, so the caller has the text even when Parse fails.
    if (textOut) *textOut = text.str();
    return Parse(text.str(), path);
}

}  // namespace app
