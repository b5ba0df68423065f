/*
 * Supplies the default member access for Java objects: calls, reads and writes fail with an error
 * naming the class and member, and derived classes can delegate unknown names here.
 */
#include "platform/java/JavaInstance.h"

namespace platform {

JavaResult JavaInstance::Call(const std::string& method, const std::vector<JavaValue>&) {
    return JavaResult::Failure("java.lang.NoSuchMethodError: " + ClassName() + "." + method);
}

JavaResult JavaInstance::GetField(const std::string& field) const {
    return JavaResult::Failure("java.lang.NoSuchFieldError: " + ClassName() + "." + field);
}

JavaResult JavaInstance::SetField(const std::string& field, const JavaValue&) {
    return JavaResult::Failure("java.lang.NoSuchFieldError: " + ClassName() + "." + field);
}

}  // namespace platform
