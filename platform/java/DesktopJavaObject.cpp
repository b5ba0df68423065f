/*
 * Answers calls and field access from per-object maps and hands unknown names to the base class,
 * which produces the Java-style missing-member failure.
 */
#include "platform/java/DesktopJavaObject.h"

namespace platform {

JavaResult DesktopJavaObject::Call(const std::string& method, const std::vector<JavaValue>& args) {
    auto it = methods_.find(method);
    if (it == methods_.end()) return JavaInstance::Call(method, args);
    return it->second(*this, args);
}

JavaResult DesktopJavaObject::GetField(const std::string& field) const {
    auto it = fields_.find(field);
    if (it == fields_.end()) return JavaInstance::GetField(field);
    return JavaResult::Success(it->second);
}

JavaResult DesktopJavaObject::SetField(const std::string& field, const JavaValue& value) {
    auto it = fields_.find(field);
    if (it == fields_.end()) return JavaInstance::SetField(field, value);
    // The variant index serves as the field's type: writing an int32 to a field defined as float
    // fails and leaves the old value.
    if (it->second.index() != value.index())
        return JavaResult::Failure("java.lang.IllegalArgumentException: " + className_ + "." +
                                   field);
    it->second = value;
    return JavaResult::Success(JavaValue{});
}

}  // namespace platform
