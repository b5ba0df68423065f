#pragma once

#include <string>
#include <string_view>

namespace engine {
class Object;
}
namespace platform {
struct HttpResponse;
}

namespace service {

// The service layer's switchable diagnostic log; lines go to the engine log at info level.
class ZelkorAPIDebug {
  public:
    // True from first use; class-wide per Runtime.
    static bool DEBUG();
    static void SetDEBUG(bool on);

    // "{0}:{1}": the run-time class name of source without namespace, then the message.
    static void LogMessage(const engine::Object& source, std::string_view message);
    // The same for code without an instance at hand.
    static void LogMessage(std::string_view sourceClassName, std::string_view message);
    static void DebugHTTPResponse(const platform::HttpResponse& response, std::string_view path);
    static void DebugHTTPException(const platform::HttpResponse& failure, std::string_view path);

    static std::string SimpleClassName(const engine::Object& source);
};

}  // namespace service
