#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Log;

// Persistent key-value settings (float, int, string) in one file of the data directory.
// Every change is written at once through a temporary file and a rename. A corrupt file is
// reported, read as empty and left alone until the next successful write.
class SettingsStore {
  public:
    SettingsStore(Log& log, std::string dataDir);

    bool HasKey(std::string_view key) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    void SetFloat(std::string_view key, float value);
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // The last write failed (the values are still kept in memory).
    bool LastWriteFailed() const { return writeFailed_; }
    const std::string& FilePath() const { return path_; }

    static std::string Escape(std::string_view text);
    static bool Unescape(std::string_view text, std::string& out);

  private:
    using Value = std::variant<float, int, std::string>;
    void Read();
    void Write();

    Log& log_;
    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    bool writeFailed_ = false;
};

}  // namespace engine
