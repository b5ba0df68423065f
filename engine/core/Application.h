/*
 * Holds facts about the running program that other code can ask for, and the flag of its quit.
 * Paths, names, version and language are copied from the runtime's options at construction.
 * Platform, language and frame rate can be changed later, and their setters only store the value.
 */
#pragma once

#include <string>

namespace engine {

class Runtime;

enum class Platform { Desktop, Android };

// Facts about the running application and its quit.
class Application {
  public:
    explicit Application(Runtime& runtime);

    const std::string& PersistentDataPath() const { return dataPath_; }
    const std::string& ProductName() const { return productName_; }
    const std::string& Version() const { return version_; }
    Platform GetPlatform() const { return platform_; }
    void SetPlatform(Platform p) { platform_ = p; }
    bool IsEditor() const { return false; }
    const std::string& SystemLanguage() const { return systemLanguage_; }
    void SetSystemLanguage(std::string language) { systemLanguage_ = std::move(language); }
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Runs the quit hooks of every live component, once per run.
    void Quit();
    // Stays true once Quit has been called; nothing in this class clears it.
    bool QuitRequested() const { return quitRequested_; }

    static std::string DefaultDataPath();

  private:
    // Quit searches it for components, so it must outlive this object.
    Runtime& runtime_;
    std::string dataPath_;
    std::string productName_;
    std::string version_;
    std::string systemLanguage_;
    Platform platform_ = Platform::Desktop;
    int targetFrameRate_ = -1;
    bool quitRequested_ = false;
};

}  // namespace engine
