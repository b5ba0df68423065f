#pragma once

#include <string>
#include <vector>

#include "platform/java/JavaValue.h"

namespace platform {

// A Java object on the far side of the bridge. Desktop stand-ins derive from it.
class JavaInstance {
  public:
    virtual ~JavaInstance() = default;
    virtual const std::string& ClassName() const = 0;
    virtual JavaResult Call(const std::string& method, const std::vector<JavaValue>& args);
    virtual JavaResult GetField(const std::string& field) const;
    virtual JavaResult SetField(const std::string& field, const JavaValue& value);
};

}  // namespace platform
