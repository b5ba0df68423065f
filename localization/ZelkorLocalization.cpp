/*
 * Keeps one key-to-text table per Runtime, fills it from JSON replies and notifies subscribers. A
 * reply is parsed, its form is checked, and only then are its pairs added; loading never clears or
 * overwrites what is there. Get looks in the loaded table, then in the built-in English one, which
 * is read on first need, and last falls back to the key itself. Listeners run inside the loading
 * call and may call back into the class, so the listener list is built to change while it is being
 * walked.
 */
#include "localization/ZelkorLocalization.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/ShallowJson.h"

namespace localization {

namespace {

struct LocalizationState {
    // The transparent comparison lets lookups take a string_view without building a std::string
    // first.
    std::map<std::string, std::string, std::less<>> table;
    struct Listener {
        int id;
        ZelkorLocalization::Localize fn;
    };
    // In subscription order. An entry whose fn is empty has been unsubscribed and waits for
    // Compact.
    std::vector<Listener> listeners;
    int nextId = 1;
    // How many RaiseChanged calls are on the stack; a listener that loads a table nests them.
    int raising = 0;
    // The built-in English texts, read on the first key the table lacks.
    bool builtInRead = false;
    std::map<std::string, std::string, std::less<>> builtIn;
    // Whether a table reply has been loaded; before that a label shows English without a word.
    bool loaded = false;
    std::set<std::string, std::less<>> warnedFallback;
};

LocalizationState& State() { return engine::Runtime::Current().ClassState<LocalizationState>(); }

// Erases unsubscribed entries, but only when no raise is running: erasing under a running loop
// would shift later listeners past its index and leave its count too high.
void Compact(LocalizationState& s) {
    if (s.raising == 0) std::erase_if(s.listeners, [](const auto& l) { return !l.fn; });
}

void RaiseChanged() {
    LocalizationState& s = State();
    ++s.raising;
    // Taken once, so a listener added during this raise is not called by it: if the first of two
    // subscribes a third, the loop still ends after two.
    const size_t count = s.listeners.size();
    for (size_t i = 0; i < count; ++i) {
        // Unsubscribed earlier in this raise, perhaps by another listener; calling an empty
        // std::function would throw.
        if (!s.listeners[i].fn) continue;
        // The call runs on a copy, because a listener may subscribe and make the vector
        // reallocate, or unsubscribe itself and clear the stored function while it is running.
        ZelkorLocalization::Localize fn = s.listeners[i].fn;
        fn();
    }
    --s.raising;
    Compact(s);
}

// Strings come without their JSON quotes, any other value as its JSON text: 5 gives "5" and true
// gives "true".
std::string TextForm(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

nlohmann::ordered_json ParseShallow(std::string_view text, bool& tooDeep) {
    return engine::ParseShallowJson<nlohmann::ordered_json>(text, tooDeep);
}

}  // namespace

// Works on text already decoded from JSON, where a backslash and an n can remain as two
// characters. A backslash at the end or before another letter is kept. Of two backslashes and an
// n, the first stays and the second joins the n as a line break.
std::string ZelkorLocalization::TurnBackslashN(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// The reply's form: a failure with the reason, else whether it is a "success" one.
engine::Status CheckReply(const nlohmann::ordered_json& reply, bool tooDeep, bool& success) {
    if (tooDeep) return engine::Status::Failure("the table reply is nested too deeply");
    if (reply.is_discarded()) return engine::Status::Failure("the table reply is not JSON");
    if (!reply.is_object() || !reply.contains("status"))
        return engine::Status::Failure("the table reply has no \"status\"");
    success = TextForm(reply["status"]) == "success";
    // Another status is still a well-formed reply, so "data" is not required; callers must test
    // success before they read it.
    if (!success) return {};
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_object())
        return engine::Status::Failure("the table reply has no \"data\"");
    return {};
}

}  // namespace

engine::Status ZelkorLocalization::IsTable(std::string_view localizationJson) {
    bool tooDeep = false;
    bool success = false;
    const nlohmann::ordered_json reply = ParseShallow(localizationJson, tooDeep);
    return CheckReply(reply, tooDeep, success);
}

engine::Status ZelkorLocalization::SetLanguage(std::string_view localizationJson) {
    bool tooDeep = false;
    bool success = false;
    const nlohmann::ordered_json reply = ParseShallow(localizationJson, tooDeep);
    // Checked before the table is touched, so a malformed reply changes nothing and notifies
    // nobody.
    if (engine::Status form = CheckReply(reply, tooDeep, success); !form) return form;
    if (!success) {
        RaiseChanged();
        return {};
    }
    auto data = reply.find("data");
    LocalizationState& s = State();
    // In document order (an ordered parse), so the pairs before a duplicate are the ones kept.
    for (auto it = data->begin(); it != data->end(); ++it) {
        // Keys are compared with everything loaded so far, so loading the same table twice fails
        // at its first key. With "a" loaded, a reply holding b, a, c adds only b, and the return
        // skips both the loaded flag and the notification.
        if (s.table.contains(it.key()))
            return engine::Status::Failure("duplicate localization key '" + it.key() + "'");
        s.table.emplace(it.key(), TurnBackslashN(TextForm(it.value())));
    }
    // Set before the raise, so listeners that call Get already get the fallback warnings.
    s.loaded = true;
    RaiseChanged();
    return {};
}

namespace {

const std::map<std::string, std::string, std::less<>>& BuiltIn(LocalizationState& s) {
    if (s.builtInRead) return s.builtIn;
    // Set before the attempt, so a missing or malformed resource is not read again; the built-in
    // map then stays empty.
    s.builtInRead = true;
    auto text =
        engine::Runtime::Current().GetResources().LoadText(ZelkorLocalization::kBuiltInTable);
    if (!text) return s.builtIn;
    bool tooDeep = false;
    const nlohmann::ordered_json reply = ParseShallow(*text, tooDeep);
    bool success = false;
    if (!CheckReply(reply, tooDeep, success) || !success) return s.builtIn;
    for (auto it = reply["data"].begin(); it != reply["data"].end(); ++it)
        s.builtIn.emplace(it.key(), ZelkorLocalization::TurnBackslashN(TextForm(it.value())));
    return s.builtIn;
}

}  // namespace

std::string ZelkorLocalization::Get(std::string_view key) {
    LocalizationState& s = State();
    auto it = s.table.find(key);
    if (it != s.table.end()) return it->second;
    // A cached table is never refreshed, so one cached before a label was added lacks its key
    // for good: English stands in rather than the raw key.
    const auto& builtIn = BuiltIn(s);
    if (auto b = builtIn.find(key); b != builtIn.end()) {
        // loaded is tested first, so a key asked for before the first table is not recorded and
        // can still warn later.
        if (s.loaded && s.warnedFallback.insert(std::string(key)).second)
            engine::Runtime::Current().GetLog().Warning(
                "Localization key '" + std::string(key) +
                "' is missing from the loaded table: the built-in English text serves");
        return b->second;
    }
    engine::Runtime::Current().GetLog().Warning("Localization key not found: '" + std::string(key) +
                                                "'");
    return std::string(key);
}

// Unlike Get, looks only in the loaded table: a key that only the built-in texts have comes back
// empty.
std::optional<std::string> ZelkorLocalization::GetAll(std::string_view key) {
    LocalizationState& s = State();
    auto it = s.table.find(key);
    if (it == s.table.end()) return std::nullopt;
    return it->second;
}

bool ZelkorLocalization::Exists(std::string_view key) { return State().table.contains(key); }

// Sorted by key, since the table is an ordered map.
std::vector<std::string> ZelkorLocalization::Keys() {
    std::vector<std::string> keys;
    for (const auto& [k, v] : State().table) keys.push_back(k);
    return keys;
}

// Ids start at 1, so 0 can stand for no subscription.
int ZelkorLocalization::SubscribeLocalizationChanged(Localize listener) {
    LocalizationState& s = State();
    const int id = s.nextId++;
    s.listeners.push_back({id, std::move(listener)});
    return id;
}

// Clears the function instead of erasing the entry, which makes the call possible from inside a
// listener. An unknown id changes nothing.
void ZelkorLocalization::UnsubscribeLocalizationChanged(int id) {
    LocalizationState& s = State();
    for (auto& l : s.listeners)
        if (l.id == id) l.fn = nullptr;
    Compact(s);
}

// Cleared entries can still be in the list during a raise, so they are not counted.
size_t ZelkorLocalization::LocalizationChangedListeners() {
    size_t n = 0;
    for (const auto& l : State().listeners)
        if (l.fn) ++n;
    return n;
}

}  // namespace localization
