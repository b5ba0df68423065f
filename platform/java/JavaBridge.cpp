/*
 * Resolves class and member names to registered callables and reports the outcome as a result.
 * Construction and static access search the class table, while instance access goes straight to
 * the object's virtual methods and needs no registered class. Unknown names and null handles
 * become failures, and the callables run inside one exception guard.
 */
#include "platform/java/JavaBridge.h"

#include <exception>

#include "platform/java/DesktopJavaClasses.h"

namespace platform {

namespace {

const char* kNullObject = "java.lang.NullPointerException";

// Stand-ins must not let a C++ exception cross the bridge; it comes back as a Java failure.
template <class F>
JavaResult Guarded(F&& f) {
    // The first handler keeps the exception's text; the second catches thrown values that do not
    // derive from std::exception and so offer no message.
    try {
        return f();
    } catch (const std::exception& e) {
        return JavaResult::Failure(std::string("java.lang.RuntimeException: ") + e.what());
    } catch (...) {
        return JavaResult::Failure("java.lang.RuntimeException");
    }
}

}  // namespace

JavaBridge::JavaBridge(engine::Runtime& runtime) { DesktopJavaClasses::Register(*this, runtime); }

void JavaBridge::RegisterClass(const std::string& name, ClassDef def) {
    // Registering a name again replaces the earlier definition as a whole.
    classes_[name] = std::move(def);
}

JavaResult JavaBridge::NewObject(const std::string& className, const std::vector<JavaValue>& args) {
    auto it = classes_.find(className);
    if (it == classes_.end())
        return JavaResult::Failure("java.lang.ClassNotFoundException: " + className);
    // A class may be registered for its static members alone; an empty construct is then reported
    // as a missing constructor.
    if (!it->second.construct)
        return JavaResult::Failure("java.lang.NoSuchMethodError: " + className + ".<init>");
    auto made = Guarded([&] { return it->second.construct(args); });
    // A constructor that succeeds with a null handle or a non-object value is turned into a
    // failure, so success here means a usable object.
    if (made.IsOk() && !ObjectOf(made))
        return JavaResult::Failure("java.lang.InstantiationException: " + className);
    return made;
}

JavaResult JavaBridge::GetStaticField(const std::string& className, const std::string& field) {
    auto it = classes_.find(className);
    if (it == classes_.end())
        return JavaResult::Failure("java.lang.ClassNotFoundException: " + className);
    auto f = it->second.staticFields.find(field);
    if (f == it->second.staticFields.end())
        return JavaResult::Failure("java.lang.NoSuchFieldError: " + className + "." + field);
    // The getter runs on each read and returns a bare value, hence the wrapping inside the guard.
    return Guarded([&] { return JavaResult::Success(f->second()); });
}

JavaResult JavaBridge::CallStatic(const std::string& className, const std::string& method,
                                  const std::vector<JavaValue>& args) {
    auto it = classes_.find(className);
    if (it == classes_.end())
        return JavaResult::Failure("java.lang.ClassNotFoundException: " + className);
    auto m = it->second.staticMethods.find(method);
    if (m == it->second.staticMethods.end())
        return JavaResult::Failure("java.lang.NoSuchMethodError: " + className + "." + method);
    return Guarded([&] { return m->second(args); });
}

JavaResult JavaBridge::CallStatic(const JavaObject& object, const std::string& method,
                                  const std::vector<JavaValue>& args) {
    if (!object) return JavaResult::Failure(kNullObject);
    // Goes through the class table by the object's class name, so that class must be registered.
    return CallStatic(object->ClassName(), method, args);
}

JavaResult JavaBridge::Call(const JavaObject& object, const std::string& method,
                            const std::vector<JavaValue>& args) {
    if (!object) return JavaResult::Failure(kNullObject);
    return Guarded([&] { return object->Call(method, args); });
}

JavaResult JavaBridge::GetField(const JavaObject& object, const std::string& field) {
    if (!object) return JavaResult::Failure(kNullObject);
    return Guarded([&] { return object->GetField(field); });
}

}  // namespace platform
