/*
 * Writes the service layer's diagnostic text to the engine log of the current Runtime. The switch
 * lives in that Runtime's class state, so each Runtime has its own, and the public logging methods
 * test it before they build any text. With no current Runtime the switch reads as off and writes
 * are dropped, so these calls may be made at any time.
 */
#include "service/ZelkorAPIDebug.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "platform/http/HttpResponse.h"

namespace service {

namespace {

struct DebugState {
    bool debug = true;
};

void Write(const std::string& line) {
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull()) rt->GetLog().Info(line);
}

bool On() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    return rt && rt->ClassState<DebugState>().debug;
}

}  // namespace

bool ZelkorAPIDebug::DEBUG() { return On(); }

void ZelkorAPIDebug::SetDEBUG(bool on) {
    // Without a current Runtime there is nowhere to keep the switch, so the call has no effect.
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull())
        rt->ClassState<DebugState>().debug = on;
}

namespace {

std::string Demangle(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer that the caller owns, hence std::free as the
    // deleter. If it fails, the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Template arguments are not part of the simple name.
    if (auto angle = name.find('<'); angle != std::string::npos) name.erase(angle);
    // The template arguments must be gone by now, since a "::" inside them would be the last one
    // found: a::Box<b::Item> becomes a::Box, then Box.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace

std::string ZelkorAPIDebug::SimpleClassName(const engine::Object& source) {
    // Demangling costs more than the rest of a line; each class is done once per thread.
    thread_local std::unordered_map<std::type_index, std::string> names;
    const std::type_info& type = typeid(source);
    auto it = names.find(type);
    if (it == names.end()) it = names.emplace(type, Demangle(type)).first;
    return it->second;
}

void ZelkorAPIDebug::LogMessage(const engine::Object& source, std::string_view message) {
    if (!On()) return;
    // SimpleClassName returns a temporary string, which lives until the end of this full
    // expression, so the view stays valid for the whole call.
    LogMessage(std::string_view(SimpleClassName(source)), message);
}

void ZelkorAPIDebug::LogMessage(std::string_view sourceClassName, std::string_view message) {
    if (!On()) return;
    std::string line(sourceClassName);
    line += ':';
    line += message;
    Write(line);
}

void ZelkorAPIDebug::DebugHTTPResponse(const platform::HttpResponse& response,
                                       std::string_view path) {
    if (!On()) return;
    const std::string label(path);
    Write("ZelkorAPI:" + label + ":Message:" + response.statusText);
    Write("ZelkorAPI:" + label + ":Status Code:" + std::to_string(response.statusCode));
    Write("ZelkorAPI:" + label + ":Downloaded Data:" + response.body);
}

void ZelkorAPIDebug::DebugHTTPException(const platform::HttpResponse& failure,
                                        std::string_view path) {
    if (!On()) return;
    Write("ZelkorAPI:Error processing " + std::string(path) + ":" + failure.error);
}

}  // namespace service
