/*
 * Keeps settings in a map in memory and mirrors it in a text file: a header line, then one line
 * per key with a type letter, the escaped key and the escaped value, parted by tabs. The
 * constructor loads the file through Read, which takes over everything or nothing. Getters look
 * only at the map; a change goes to the map first, and then Write stores the whole map again.
 * Escape and Unescape must stay inverse to each other, since tabs and newlines serve as separators
 * in the file.
 */
#include "engine/core/SettingsStore.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"

namespace engine {

namespace {

// Read compares the first line with this exactly, so changing it makes existing files count as
// damaged.
constexpr const char* kHeader = "waspparty-settings 1";
constexpr const char* kFileName = "settings.txt";

}  // namespace

SettingsStore::SettingsStore(Log& log, std::string dataDir) : log_(log) {
    path_ = (std::filesystem::path(dataDir) / kFileName).string();
    Read();
}

std::string SettingsStore::Escape(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not compare as below 0x20 and
    // pass through unchanged. A tab, 0x09, becomes \x09.
    for (unsigned char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else
            out += static_cast<char>(c);
    }
    return out;
}

bool SettingsStore::Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        // An escape takes four characters, so the last digit at i + 3 must exist. The digits must
        // be lowercase, as Escape writes them.
        if (i + 3 < text.size() + 0 && text[i + 1] == 'x') {
            auto digit = [](char h) {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                return -1;
            };
            int hi = digit(text[i + 2]), lo = digit(text[i + 3]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 3;
            continue;
        }
        return false;
    }
    return true;
}

void SettingsStore::Read() {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        log_.Warning("settings: cannot read " + path_ + "; starting empty");
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Filled apart from values_, so a bad line far down discards everything read before it.
    std::map<std::string, Value, std::less<>> values;
    size_t pos = 0;
    int lineNo = 0;
    bool ok = true;
    while (pos < text.size() && ok) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            ok = false;  // every line ends with a newline; a missing one means a cut file
            break;
        }
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (lineNo++ == 0) {
            ok = line == kHeader;
            continue;
        }
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
        // For i, tab, volume, tab, 5 the tabs are at 1 and 8: the key is the 6 characters from 2,
        // and the value starts at 9. The type must be exactly one character.
        if (t1 != 1 || t2 == std::string_view::npos) {
            ok = false;
            break;
        }
        std::string key, value;
        if (!Unescape(line.substr(2, t2 - 2), key) || !Unescape(line.substr(t2 + 1), value)) {
            ok = false;
            break;
        }
        switch (line[0]) {
            case 'f': {
                // The file holds what SetFloat was given, infinities included.
                const Result<float> f = NumberText::Parse<float>(value, {.finite = false});
                ok = f.IsOk();
                if (ok) values[key] = *f;
                break;
            }
            case 'i': {
                const Result<int> i = NumberText::Parse<int>(value);
                ok = i.IsOk();
                if (ok) values[key] = *i;
                break;
            }
            case 's':
                values[key] = value;
                break;
            default:
                ok = false;
        }
    }
    // An empty file has no header and counts as damaged too.
    if (!ok || lineNo == 0) {
        log_.Warning("settings: " + path_ + " is damaged (line " + std::to_string(lineNo) +
                     "); starting with empty settings");
        return;
    }
    values_ = std::move(values);
}

// Saves the whole map. The data goes to a temporary file beside the real one, is flushed to disk
// and closed, and only then renamed over it, so a failure on the way leaves the previous file in
// place.
void SettingsStore::Write() {
    std::string text(kHeader);
    text += '\n';
    for (const auto& [key, value] : values_) {
        char kind = 's';
        std::string v;
        if (auto* f = std::get_if<float>(&value)) {
            kind = 'f';
            char buf[32];
            // Gives the shortest text that parses back to the same float, which fits easily in 32
            // characters.
            auto r = std::to_chars(buf, buf + sizeof buf, *f);
            v.assign(buf, r.ptr);
        } else if (auto* i = std::get_if<int>(&value)) {
            kind = 'i';
            v = std::to_string(*i);
        } else {
            v = std::get<std::string>(value);
        }
        text += kind;
        text += '\t';
        text += Escape(key);
        text += '\t';
        text += Escape(v);
        text += '\n';
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    std::string tmp = path_ + ".tmp";
    bool ok = false;
    int reason = 0;  // the first failing call's errno
    auto check = [&reason](bool step) {
        if (!step && reason == 0) reason = errno;
        return step;
    };
    if (std::FILE* f = std::fopen(tmp.c_str(), "wb")) {
        ok = check(std::fwrite(text.data(), 1, text.size(), f) == text.size());
        // The call stands left of ok so that it runs even after an earlier failure; otherwise the
        // file could stay open.
        ok = check(std::fflush(f) == 0) && ok;
        ok = check(fsync(fileno(f)) == 0) && ok;
        ok = check(std::fclose(f) == 0) && ok;
    } else {
        check(false);
    }
    if (ok) ok = check(std::rename(tmp.c_str(), path_.c_str()) == 0);
    if (!ok) {
        std::remove(tmp.c_str());
        // Only the first of a row of failures is logged; a successful write clears the flag, and
        // the next failure is logged again.
        if (!writeFailed_)
            log_.Error("settings: cannot write " + path_ +
                       (reason ? std::string(": ") + std::strerror(reason) : std::string()));
    }
    writeFailed_ = !ok;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

float SettingsStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // The stored type must match: a key set with SetInt gives the fallback here, without
    // conversion.
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return fallback;
}

int SettingsStore::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(fallback);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    // Replaces a value of another type under the same key as well.
    values_[std::string(key)] = value;
    Write();
}

void SettingsStore::SetInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    Write();
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    Write();
}

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // A missing key changes nothing, so the file is not rewritten.
    if (it == values_.end()) return;
    values_.erase(it);
    Write();
}

void SettingsStore::DeleteAll() {
    values_.clear();
    Write();
}

}  // namespace engine
