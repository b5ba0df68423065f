/*
 * Brings one translation table into ZelkorLocalization per run. Init sets the paths and starts Run
 * as a sequence on the source's host component, so it must come before anything that uses those
 * paths. Run first secures an English table, then takes the device language from its cache file or
 * downloads it. A reply must pass Usable before it is cached, and is then loaded by reading that
 * file back. A reported download failure, a refused reply or a bad cache file leads to OnFail,
 * which turns to English.
 */
#include "localization/LocalizationController.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "localization/ITranslationSource.h"
#include "localization/ZelkorLocalization.h"
#include "platform/DataFile.h"

namespace localization {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// substr clamps its length, so a text shorter than the three-byte mark, even an empty one,
// compares unequal and does not throw.
bool StartsWithBom(std::string_view text) { return text.substr(0, kBom.size()) == kBom; }

}  // namespace

// Only a reference is kept: the source has to outlive the controller.
LocalizationController::LocalizationController(ITranslationSource& source) : source_(source) {}

engine::Runtime& LocalizationController::GetRuntime() const {
    return source_.TranslationHost().GetRuntime();
}

engine::Status LocalizationController::WriteCacheFile(const std::string& path,
                                                      std::string_view text) {
    // A partial file is never taken for a table: written beside the folder, then moved in.
    if (StartsWithBom(text)) return platform::DataFile::WriteAtomically(path, text);
    // A 10-byte text without the mark becomes a 13-byte file; ReadCacheFile takes those three
    // bytes off again.
    std::string withBom(kBom);
    withBom += text;
    return platform::DataFile::WriteAtomically(path, withBom);
}

// Nullopt means the read failed, while an empty file gives an empty string. The mark is removed
// even if it came with the reply.
std::optional<std::string> LocalizationController::ReadCacheFile(const std::string& path) {
    engine::Result<std::string> text = platform::DataFile::ReadAll(path);
    if (!text) return std::nullopt;
    if (StartsWithBom(*text)) text->erase(0, kBom.size());
    return text.TakeValue();
}

void LocalizationController::Init() {
    engine::Runtime& rt = GetRuntime();
    const std::string& data = rt.App().PersistentDataPath();
    _localizationPath = data + "/Localization";
    rt.GetLog().Info(_localizationPath);
    _defaultEngLocalizationPath = data + "/Localization/English.txt";
    // Failure here is logged but does not stop the run: when a cache write fails later, Run still
    // has the reply in memory.
    std::error_code ec;
    fs::create_directories(_localizationPath, ec);
    if (ec)
        rt.GetLog().Error("cannot make the translation cache " + _localizationPath + ": " +
                          ec.message());
    // Started last because Run reads the paths set above. The sequence works on this controller,
    // which must stay alive until it ends.
    source_.TranslationHost().StartSequence(Run());
}

bool LocalizationController::Load(const std::string& text, const std::string& origin) {
    const engine::Status loaded = ZelkorLocalization::SetLanguage(text);
    if (loaded) return true;
    GetRuntime().GetLog().Error("Localization from " + origin + ": " + loaded.Error());
    return false;
}

engine::Sequence LocalizationController::Run() {
    std::error_code ec;
    // English is fetched even when the device uses another language, since OnFail relies on it.
    if (!fs::exists(_defaultEngLocalizationPath, ec)) {
        std::optional<std::string> reply;
        bool failed = false;
        // Named, not a temporary: g++ 12 frees a temporary awaitable twice when the frame dies.
        engine::Sequence download = source_.GetLocalization(
            "English", [&reply](const std::string& text) { reply = text; },
            [&failed] { failed = true; });
        // The callbacks write to locals of this coroutine by reference, which stay valid while it
        // is suspended here.
        co_await download;
        if (!reply) {
            if (failed) OnFail();
            co_return;  // neither callback: no table this run
        }
        if (!Usable(*reply, "English")) {
            OnFail();
            co_return;
        }
        if (const engine::Status written = WriteCacheFile(_defaultEngLocalizationPath, *reply);
            !written) {
            GetRuntime().GetLog().Error("Localization cache: " + written.Error());
            // Keeps English available for this run only; with no file on disk, the next run
            // downloads it again.
            englishInMemory_ = *reply;
        }
    }
    // The device language.
    const std::string language = GetRuntime().App().SystemLanguage();
    // For "German" this is "<data>/Localization/German.txt". For "English" it is the file checked
    // above, so a copy just written is found without a second download.
    _filePath = _localizationPath + "/" + language + ".txt";
    if (fs::exists(_filePath, ec)) {
        GetCurrentLocalizationFromFile();
        co_return;
    }
    // Reached when the English file could not be written: the reply already in hand is used again.
    if (language == "English" && englishInMemory_) {
        Load(*englishInMemory_, "the English download");
        co_return;
    }
    std::optional<std::string> reply;
    bool failed = false;
    engine::Sequence download = source_.GetLocalization(
        language, [&reply](const std::string& text) { reply = text; },
        [&failed] { failed = true; });
    co_await download;
    if (!reply) {
        if (failed) {
            if (language != "English")
                GetRuntime().GetLog().Warning("no " + language +
                                              " translations from the service: English serves");
            OnFail();
        }
        co_return;
    }
    if (!Usable(*reply, language)) {
        OnFail();
        co_return;
    }
    if (const engine::Status written = WriteCacheFile(_filePath, *reply); !written) {
        GetRuntime().GetLog().Error("Localization cache: " + written.Error());
        // With no file to read back, the reply is loaded directly; it has already passed Usable.
        Load(*reply, "the " + language + " download");
        co_return;
    }
    GetCurrentLocalizationFromFile();
}

bool LocalizationController::Usable(const std::string& reply, const std::string& language) {
    // A cache file is never refreshed: a table that cannot load would stand in every later run
    // and stop the download from being tried again.
    const engine::Status table = ZelkorLocalization::IsTable(reply);
    if (table) return true;
    GetRuntime().GetLog().Error("Localization from the " + language +
                                " download: " + table.Error() + "; not cached");
    return false;
}

// Expects _filePath to be set by Run. An unreadable file and one that does not load both end in
// OnFail.
void LocalizationController::GetCurrentLocalizationFromFile() {
    auto text = ReadCacheFile(_filePath);
    if (!text) {
        GetRuntime().GetLog().Error("cannot read the translation cache " + _filePath);
        OnFail();
        return;
    }
    // A damaged file (cut short by a crash, say) is no table: English serves instead.
    if (!Load(*text, _filePath)) OnFail();
}

// Tries the cached English file, then the copy in memory, then the built-in resource. The copy in
// memory is consulted only if no file exists; a file that exists but does not load goes straight
// to the resource.
void LocalizationController::OnFail() {
    engine::Runtime& rt = GetRuntime();
    std::error_code ec;
    if (fs::exists(_defaultEngLocalizationPath, ec)) {
        auto text = ReadCacheFile(_defaultEngLocalizationPath);
        if (!text)
            rt.GetLog().Error("cannot read the translation cache " + _defaultEngLocalizationPath);
        else if (Load(*text, _defaultEngLocalizationPath))
            return;
        // Unreadable or damaged: the built-in table below.
    } else if (englishInMemory_) {
        Load(*englishInMemory_, "the English download");
        return;
    }
    auto builtIn = rt.GetResources().LoadText(_startEngLocalizationPath);
    if (!builtIn) {
        // No source is left, so this call loads no table.
        rt.GetLog().Error("Can't find default localization");
        return;
    }
    Load(*builtIn, _startEngLocalizationPath);
}

}  // namespace localization
