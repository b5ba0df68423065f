#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/java/JavaInstance.h"

namespace platform {

// A stand-in Java object made of named fields and methods, for the few Android classes the
// desktop build needs to answer.
class DesktopJavaObject : public JavaInstance {
  public:
    using Method =
        std::function<JavaResult(DesktopJavaObject& self, const std::vector<JavaValue>&)>;

    explicit DesktopJavaObject(std::string className) : className_(std::move(className)) {}

    const std::string& ClassName() const override { return className_; }
    JavaResult Call(const std::string& method, const std::vector<JavaValue>& args) override;
    JavaResult GetField(const std::string& field) const override;
    JavaResult SetField(const std::string& field, const JavaValue& value) override;

    void DefineField(const std::string& name, JavaValue value) { fields_[name] = std::move(value); }
    void DefineMethod(const std::string& name, Method method) {
        methods_[name] = std::move(method);
    }

  private:
    std::string className_;
    std::map<std::string, JavaValue> fields_;
    std::map<std::string, Method> methods_;
};

}  // namespace platform
