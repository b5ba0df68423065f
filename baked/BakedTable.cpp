/*
 * Reads a table of exactly kFrameCount values of one declared kind and widens each to four floats,
 * so callers handle a single layout whatever the kind. Load goes through the asset store, which
 * runs Parse by way of a loader registered on first use. A table is accepted whole or not at all:
 * one bad value fails the parse, so a reader never gets a shorter or partly filled list.
 */
#include "baked/BakedTable.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"

namespace baked {

namespace {

// `count` can be at most 4, the size of `out`; components past it keep what the caller put there.
// On failure `out` may be half written, and Parse then discards it.
bool ReadNumbers(const nlohmann::json& v, int count, glm::vec4& out) {
    if (!v.is_array() || static_cast<int>(v.size()) != count) return false;
    for (int i = 0; i < count; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
        // Tested after narrowing to float, since a number such as 1e39 is finite as a double but
        // too large for a float.
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

}  // namespace

engine::Result<std::shared_ptr<BakedTable>> BakedTable::Parse(const std::string& text) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and is reported as a failure.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return engine::Status::Failure("not a JSON object");
    auto table = std::make_shared<BakedTable>();
    const auto kind = doc.find("kind");
    if (kind == doc.end() || !kind->is_string()) return engine::Status::Failure("no \"kind\"");
    const std::string k = kind->get<std::string>();
    if (k == "bool") {
        table->kind_ = Kind::kBool;
    } else if (k == "float") {
        table->kind_ = Kind::kFloat;
    } else if (k == "vector3") {
        table->kind_ = Kind::kVector3;
    } else if (k == "quaternion") {
        table->kind_ = Kind::kQuaternion;
    } else {
        return engine::Status::Failure("unknown kind '" + k + "'");
    }
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_array())
        return engine::Status::Failure("no \"values\" array");
    if (values->size() != kFrameCount)
        return engine::Status::Failure("holds " + std::to_string(values->size()) + " values, not " +
                                       std::to_string(kFrameCount));
    table->values_.reserve(kFrameCount);
    for (size_t i = 0; i < values->size(); ++i) {
        const auto& v = (*values)[i];
        // Starts from zero for each entry, so the components a kind does not use are 0: a float
        // 2.5 is stored as (2.5, 0, 0, 0).
        glm::vec4 out(0.0f);
        bool ok = false;
        switch (table->kind_) {
            case Kind::kBool:
                ok = v.is_boolean();
                if (ok) out.x = v.get<bool>() ? 1.0f : 0.0f;
                break;
            case Kind::kFloat:
                ok = v.is_number();
                if (ok) out.x = v.get<float>();
                ok = ok && std::isfinite(out.x);
                break;
            case Kind::kVector3:
                ok = ReadNumbers(v, 3, out);
                break;
            case Kind::kQuaternion:
                ok = ReadNumbers(v, 4, out);
                break;
        }
        if (!ok) return engine::Status::Failure("value " + std::to_string(i) + " is not a " + k);
        table->values_.push_back(out);
    }
    return table;
}

std::shared_ptr<const BakedTable> BakedTable::Load(engine::AssetStore& assets,
                                                   const std::string& path) {
    // The loader belongs to the store, not to this class, so each new store gets its own at the
    // first request and later calls skip this step.
    if (!assets.HasLoader<BakedTable>()) {
        assets.RegisterLoader<BakedTable>(
            [](engine::AssetStore& store,
               const std::string& p) -> engine::Result<std::shared_ptr<BakedTable>> {
                engine::Result<std::string> text = store.ReadText(p);
                if (!text) return text.AsStatus();
                return Parse(*text);
            });
    }
    return assets.Load<BakedTable>(path);
}

}  // namespace baked
