#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/java/JavaInstance.h"
#include "platform/java/JavaValue.h"

namespace engine {
class Runtime;
}

namespace platform {

// Classes and objects of the Java side by name. On the desktop every class is a native
// stand-in registered here; a phone build would put a JNI backend behind the same calls.
class JavaBridge {
  public:
    // The engine's Java player class, whose class-wide "currentActivity" is the activity.
    static constexpr const char* kPlayerClass = "org.waspparty.engine.PlayerActivity";

    struct ClassDef {
        std::function<JavaResult(const std::vector<JavaValue>& args)> construct;
        std::map<std::string, std::function<JavaResult(const std::vector<JavaValue>& args)>>
            staticMethods;
        std::map<std::string, std::function<JavaValue()>> staticFields;
    };

    // With the desktop stand-ins registered.
    explicit JavaBridge(engine::Runtime& runtime);
    // Empty: for tests that register their own classes.
    JavaBridge() = default;

    void RegisterClass(const std::string& name, ClassDef def);
    bool HasClass(const std::string& name) const { return classes_.count(name) != 0; }

    JavaResult NewObject(const std::string& className, const std::vector<JavaValue>& args = {});
    JavaResult GetStaticField(const std::string& className, const std::string& field);
    JavaResult CallStatic(const std::string& className, const std::string& method,
                          const std::vector<JavaValue>& args = {});
    // A class-wide method reached through an object handle of that class.
    JavaResult CallStatic(const JavaObject& object, const std::string& method,
                          const std::vector<JavaValue>& args = {});
    JavaResult Call(const JavaObject& object, const std::string& method,
                    const std::vector<JavaValue>& args = {});
    JavaResult GetField(const JavaObject& object, const std::string& field);

  private:
    std::map<std::string, ClassDef> classes_;
};

}  // namespace platform
