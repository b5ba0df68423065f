#include "baked/BakedTable.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"

namespace baked {

namespace {

bool ReadNumbers(const nlohmann::json& v, int count, glm::vec4& out) {
    if (!v.is_array() || static_cast<int>(v.size()) != count) return false;
    for (int i = 0; i < count; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<BakedTable> BakedTable::Parse(const std::string& text, std::string& error) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto table = std::make_shared<BakedTable>();
    const auto kind = doc.find("kind");
    if (kind == doc.end() || !kind->is_string()) {
        error = "no \"kind\"";
        return nullptr;
    }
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
        error = "unknown kind '" + k + "'";
        return nullptr;
    }
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_array()) {
        error = "no \"values\" array";
        return nullptr;
    }
    if (values->size() != kFrameCount) {
        error = "holds " + std::to_string(values->size()) + " values, not " +
                std::to_string(kFrameCount);
        return nullptr;
    }
    table->values_.reserve(kFrameCount);
    for (size_t i = 0; i < values->size(); ++i) {
        const auto& v = (*values)[i];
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
        if (!ok) {
            error = "value " + std::to_string(i) + " is not a " + k;
            return nullptr;
        }
        table->values_.push_back(out);
    }
    return table;
}

std::shared_ptr<const BakedTable> BakedTable::Load(engine::AssetStore& assets,
                                                   const std::string& path) {
    if (!assets.HasLoader<BakedTable>()) {
        assets.RegisterLoader<BakedTable>(
            [](engine::AssetStore& store, const std::string& p, std::string& error) {
                std::string text;
                if (!store.ReadText(p, text, error)) return std::shared_ptr<BakedTable>();
                return Parse(text, error);
            });
    }
    return assets.Load<BakedTable>(path);
}

}  // namespace baked
