/*
 * Turns JSON scene documents into live objects. Build goes over the "objects" array in several
 * passes, because an entry may refer to one listed later: objects first, then parents, components,
 * fields, active flags and finally models, for which it calls itself. What it creates is appended
 * to one list shared by the nested calls. Instantiate runs Build inside a batch that holds hooks
 * back, then activates that list or, after a failure, discards it whole. Errors travel up as
 * Status values and gain the field, component, object and file on the way.
 */
#include "engine/core/SceneLoader.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/core/AssetStore.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

// Short names for the transform's fields in scene files.
const char* TransformAlias(const std::string& key) {
    // The long names work too: for a key with no alias the result is null and SetFields uses the
    // key as written.
    if (key == "position") return "localPosition";
    if (key == "rotation") return "localRotation";
    if (key == "euler") return "localEulerAngles";
    if (key == "scale") return "localScale";
    return nullptr;
}

// Sets the given fields through the type's field table and stops at the first failure, leaving
// earlier fields set. Keys in skip are ones the caller deals with. nlohmann::json keeps object
// keys sorted, so fields are set in alphabetical order, not file order: "euler" comes before
// "rotation".
Status SetFields(Component& component, const TypeInfo& type, const nlohmann::json& fields,
                 LoadContext& ctx, const std::unordered_set<std::string>& skip) {
    if (!fields.is_object()) return Status::Failure("fields must be an object");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (skip.count(it.key())) continue;
        std::string name = it.key();
        // Aliases apply to transforms alone, so another component may have a field really called
        // "position".
        if (type.isTransform)
            if (const char* alias = TransformAlias(name)) name = alias;
        const FieldInfo* field = type.FindField(name);
        if (!field)
            return Status::Failure("field '" + it.key() + "': " + type.name + " has no such field");
        // The message uses the key as the file spells it, "position" rather than "localPosition",
        // so it can be found there.
        if (Status set = field->fromJson(component, it.value(), ctx); !set)
            return set.WithContext("field '" + it.key() + "'");
    }
    return {};
}

// Adds the component an entry of a "components" array names, with its enabled flag; its fields
// come later, once every object of the file exists.
Result<Component*> MakeComponent(Runtime& runtime, SceneObject& owner, const nlohmann::json& c) {
    // contains has to come first: reading a missing key from a const json object is not allowed.
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return Status::Failure("each component needs a \"type\" string");
    const std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = runtime.Types().Find(typeName);
    if (!type) return Status::Failure("unknown component type '" + typeName + "'");
    // An object already has its transform as the first component, and Build counts on that when it
    // matches entries to components.
    if (type->isTransform)
        return Status::Failure("component " + typeName + ": transforms go under \"transform\"");
    Component* made = owner.AddComponent(*type);
    if (!made) return Status::Failure("component " + typeName + " cannot be made");
    if (c.contains("enabled")) {
        if (!c["enabled"].is_boolean())
            return Status::Failure("component " + typeName + ": \"enabled\" must be true or false");
        // Set before hooks are sent, so activation after the batch finds the flag as the file
        // wants it.
        made->SetEnabled(c["enabled"].get<bool>());
    }
    return made;
}

// Components on the objects of a placed model, each found by its path below the object that
// places it ("modelParts": [{"path": "Hips/Neck", "components": [...]}]); their fields may name
// the placing file's objects.
Status AddModelParts(Runtime& runtime, SceneObject& holder, const nlohmann::json& parts,
                     LoadContext& ctx) {
    if (!parts.is_array()) return Status::Failure("\"modelParts\" must be an array");
    for (size_t k = 0; k < parts.size(); ++k) {
        const nlohmann::json& p = parts[k];
        // Parts count from 0, so the second entry is reported as "model part 1".
        const std::string label = "model part " + std::to_string(k);
        auto fail = [&](const std::string& why) { return Status::Failure(label + ": " + why); };
        if (!p.is_object() || !p.contains("path") || !p["path"].is_string())
            return fail("needs a \"path\" string");
        const std::string path = p["path"].get<std::string>();
        // An empty path is an error, as it would mean the holder, whose components belong in its
        // own "components" array.
        SceneObject* node = path.empty() ? nullptr : holder.Find(path);
        if (!node) return fail("the model has no object '" + path + "'");
        if (!p.contains("components") || !p["components"].is_array())
            return fail("needs a \"components\" array");
        for (const auto& c : p["components"]) {
            // Adding and filling go together here, unlike in Build, because the placing file's own
            // objects and components already exist by now.
            Result<Component*> made = MakeComponent(runtime, *node, c);
            if (!made) return made.AsStatus().WithContext(label);
            if (!c.contains("fields")) continue;
            // The first star opens the Result, the second follows the component pointer inside it.
            if (Status set = SetFields(**made, *(*made)->Type(), c["fields"], ctx, {}); !set)
                return set.WithContext(label + ": component " + (*made)->Type()->name);
        }
    }
    return {};
}

// Accepts malformed entries, since it is called before they are checked. An entry with id 7 and
// name Door gives "object 7 'Door'"; the third entry without a usable id gives "object #2".
std::string ObjectLabel(const nlohmann::json& entry, size_t index) {
    std::string label = "object ";
    if (entry.is_object() && entry.contains("id") && entry["id"].is_number_integer())
        label += std::to_string(entry["id"].get<int64_t>());
    else
        label += "#" + std::to_string(index);
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
        label += " '" + entry["name"].get<std::string>() + "'";
    return label;
}

}  // namespace

// Needs an open batch, or hooks would run on components whose fields are not set yet. Objects go
// into made as soon as they exist, so after a failure the caller can discard a half-built set;
// Build itself removes nothing.
Status SceneLoader::Build(Runtime& runtime, const nlohmann::json& document, const std::string& file,
                          Transform* parent, std::vector<SceneObject*>& made) {
    // Each call has its own context, so ids need to be unique only within one file, and a model
    // may repeat those of the file placing it.
    LoadContext ctx(runtime, file);
    auto fail = [&](const std::string& where, const std::string& why) {
        return Status::Failure(file + ": " + where + (where.empty() ? "" : ": ") + why);
    };
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        return fail("", "expected an object with an \"objects\" array");
    const nlohmann::json& objects = document["objects"];
    const size_t base = made.size();  // a model's objects follow those of the file placing it

    // Pass 1: objects with their names, ids and transform kinds.
    for (size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& e = objects[i];
        std::string label = ObjectLabel(e, i);
        if (!e.is_object()) return fail(label, "must be an object");
        if (!e.contains("id") || !e["id"].is_number_integer())
            return fail(label, "needs a whole-number \"id\"");
        int64_t id = e["id"].get<int64_t>();
        if (ctx.objects.count(id)) return fail(label, "the id is used twice");
        std::string name = "Object";
        if (e.contains("name")) {
            if (!e["name"].is_string()) return fail(label, "\"name\" must be a string");
            name = e["name"].get<std::string>();
        }
        SceneObject& o = runtime.CreateObject(name);
        // Exactly one object is added per entry, which lets later passes find entry i at made[base
        // + i]. If five objects were there before, entry 2 is made[7].
        made.push_back(&o);
        ctx.objects[id] = &o;
        if (e.contains("layer")) {
            if (!e["layer"].is_number_integer() || e["layer"].get<int>() < 0 ||
                e["layer"].get<int>() > 31)
                return fail(label, "\"layer\" must be 0..31");
            o.SetLayer(e["layer"].get<int>());
        }
        if (e.contains("transform")) {
            const nlohmann::json& t = e["transform"];
            if (!t.is_object()) return fail(label, "\"transform\" must be an object");
            if (t.contains("type")) {
                if (!t["type"].is_string())
                    return fail(label, "transform \"type\" must be a string");
                const TypeInfo* type = runtime.Types().Find(t["type"].get<std::string>());
                if (!type || !type->isTransform || !type->create)
                    return fail(label,
                                "unknown transform type '" + t["type"].get<std::string>() + "'");
                std::unique_ptr<Component> c = type->create();
                // The cast relies on the isTransform test above. The exchange is done in this pass
                // so that no parent link is made to the transform being replaced.
                std::unique_ptr<Transform> tr(static_cast<Transform*>(c.release()));
                o.ReplaceTransform(std::move(tr), type);
            }
        }
    }
    // Pass 2: parents.
    for (size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& e = objects[i];
        SceneObject* o = made[base + i];
        if (e.contains("parent") && !e["parent"].is_null()) {
            if (!e["parent"].is_number_integer())
                return fail(ObjectLabel(e, i), "\"parent\" must be an object id or null");
            auto it = ctx.objects.find(e["parent"].get<int64_t>());
            if (it == ctx.objects.end())
                return fail(ObjectLabel(e, i), "parent " +
                                                   std::to_string(e["parent"].get<int64_t>()) +
                                                   " is not in this file");
            // Tested before linking, because a loop would keep walks over the tree from ending. If
            // object 1 is already below 2, an entry that puts 2 below 1 is rejected here.
            if (it->second->GetTransform().IsChildOf(o->GetTransform()))
                return fail(ObjectLabel(e, i), "the parent chain loops");
            o->GetTransform().SetParent(&it->second->GetTransform(), false);
        } else if (parent) {
            // Entries with a missing or null parent are the document's top objects, and they go
            // below the caller's parent when there is one.
            o->GetTransform().SetParent(parent, false);
        }
    }
    // Pass 3: components.
    for (size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& e = objects[i];
        if (!e.contains("components")) continue;
        if (!e["components"].is_array())
            return fail(ObjectLabel(e, i), "\"components\" must be an array");
        // Components are added in file order, which the next pass relies on to pair them with
        // their entries again.
        for (const auto& c : e["components"])
            if (Result<Component*> added = MakeComponent(runtime, *made[base + i], c); !added)
                return fail(ObjectLabel(e, i), added.Error());
    }
    // Pass 4: fields, now that every object and component exists.
    for (size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& e = objects[i];
        SceneObject* o = made[base + i];
        if (e.contains("transform")) {
            Transform& t = o->GetTransform();
            // "type" is skipped because the first pass has already used it to choose the
            // transform.
            if (t.Type())
                if (Status set = SetFields(t, *t.Type(), e["transform"], ctx, {"type"}); !set)
                    return fail(ObjectLabel(e, i), "transform: " + set.Error());
        }
        if (!e.contains("components")) continue;
        // Components of the object in file order follow the transform.
        const auto& list = o->Components();
        // Slot 0 is the transform, so two entries are matched with slots 1 and 2. This depends on
        // each entry having added exactly one component.
        size_t k = 1;
        for (const auto& c : e["components"]) {
            Component& comp = *list[k++];
            if (!c.contains("fields")) continue;
            if (Status set = SetFields(comp, *comp.Type(), c["fields"], ctx, {}); !set)
                return fail(ObjectLabel(e, i),
                            "component " + comp.Type()->name + ": " + set.Error());
        }
    }
    // Pass 5: active flags (no hooks inside a batch).
    for (size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& e = objects[i];
        if (e.contains("active")) {
            if (!e["active"].is_boolean())
                return fail(ObjectLabel(e, i), "\"active\" must be true or false");
            made[base + i]->SetActive(e["active"].get<bool>());
        }
    }
    // Pass 6: models ("model": "models/guest.gltf") as object trees below their objects.
    const std::vector<SceneObject*> own(made.begin() + base, made.begin() + base + objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& e = objects[i];
        if (!e.contains("model")) {
            if (e.contains("modelParts"))
                return fail(ObjectLabel(e, i), "\"modelParts\" needs a \"model\"");
            continue;
        }
        if (!e["model"].is_string() || e["model"].get<std::string>().empty())
            return fail(ObjectLabel(e, i), "\"model\" must be a model file's path");
        const std::string model = e["model"].get<std::string>();
        // For "models/guest.gltf" the store is asked for "models/guest.gltf#scene"; the plain path
        // is kept for messages.
        auto tree = runtime.Assets().Load<Template>(model + "#scene");
        if (!tree) return fail(ObjectLabel(e, i), "model '" + model + "' did not load");
        // The model's top objects are placed below the object that names it. They are appended to
        // the same list, so one activation or one discard covers both files. An error from inside
        // carries the model's path and then gets this file's path and object in front.
        if (Status built = Build(runtime, tree->Document(), model, &own[i]->GetTransform(), made);
            !built)
            return fail(ObjectLabel(e, i), built.Error());
        // Has to follow the nested Build, since the paths name objects that it creates.
        if (e.contains("modelParts"))
            if (Status parts = AddModelParts(runtime, *own[i], e["modelParts"], ctx); !parts)
                return fail(ObjectLabel(e, i), parts.Error());
    }
    return {};
}

// Returns the first top object in file order, or null if building failed. Further top objects are
// created as well but not returned, and an empty "objects" array succeeds with a null result.
SceneObject* SceneLoader::Instantiate(Runtime& runtime, const nlohmann::json& document,
                                      const std::string& file, Transform* parent) {
    std::vector<SceneObject*> made;
    runtime.BeginBatch();
    Status built = Build(runtime, document, file, parent, made);
    // Closed before activation, so that a component added by a hook is not held back by this batch
    // and can get its hooks on being attached.
    runtime.EndBatch();
    if (!built) {
        // Removes without hooks, as none of these components was told it had been created.
        runtime.DiscardLoaded(made);
        runtime.GetLog().Error(built.Error());
        return nullptr;
    }
    runtime.ActivateLoaded(made);
    for (SceneObject* o : made) {
        Transform* p = o->GetTransform().Parent();
        // A top object has either no parent or the one passed in; the others hang below objects
        // from the document.
        if (!p || p == parent) return o;
    }
    return nullptr;
}

SceneObject* SceneLoader::Instantiate(Runtime& runtime, const Template& source, Transform* parent) {
    // The template's path serves as the file name in error messages.
    return Instantiate(runtime, source.Document(), source.Path(), parent);
}

Result<std::shared_ptr<nlohmann::json>> SceneLoader::ReadDocument(AssetStore& assets,
                                                                  const std::string& path) {
    Result<std::string> text = assets.ReadText(path);
    if (!text) return text.AsStatus();
    // With exceptions turned off, bad input gives a discarded value instead of a throw, and the
    // next line turns that into a Status.
    auto doc = std::make_shared<nlohmann::json>(nlohmann::json::parse(*text, nullptr, false));
    if (doc->is_discarded()) return Status::Failure("malformed JSON");
    return doc;
}

// The loader that Runtime registers for Template. A read or parse failure is passed on unchanged.
Result<std::shared_ptr<Template>> SceneLoader::LoadTemplate(AssetStore& assets,
                                                            const std::string& path) {
    Result<std::shared_ptr<nlohmann::json>> doc = ReadDocument(assets, path);
    if (!doc) return doc.AsStatus();
    // The shared pointer is moved into the template, so the parsed JSON is not copied. TakeValue
    // stops the program on a failed result, so the check above must come first.
    return std::make_shared<Template>(path, doc.TakeValue());
}

}  // namespace engine
