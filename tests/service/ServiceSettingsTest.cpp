/*
 * Checks how the service settings are loaded from a JSON file, both for a complete config and for
 * a series of bad ones. Each test writes its files into a temporary directory and passes the
 * config's path to LoadConfigFile, which fills an existing settings object and returns a status.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "service/ServiceSettings.h"

namespace service {
namespace {

class ServiceSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("wasp-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Returns the full path, ready to be passed to the loader; an existing file of that name is
    // overwritten.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    std::filesystem::path dir_;
};

TEST_F(ServiceSettingsTest, ReadsTheConfigAndTheSecretFileBesideIt) {
    // The line break at the end must not become part of the secret.
    Write("secret.txt", "k3y-material\n");
    const std::string config =
        Write("service.json",
              R"({"serviceUrl":"https://api.example.test//","clientId":"app-7",)"
              R"("clientSecretFile":"secret.txt","caFile":"ca.pem","connectTimeoutSeconds":5})");
    ServiceSettings s;
    const engine::Status loaded = ServiceSettings::LoadConfigFile(config, s);
    ASSERT_TRUE(loaded) << loaded.Error();
    // Both trailing slashes are dropped.
    EXPECT_EQ(s.serviceUrl, "https://api.example.test");
    EXPECT_EQ(s.clientId, "app-7");
    EXPECT_EQ(s.clientSecret, "k3y-material");
    // A relative file name is resolved against the config's directory, not the working directory.
    EXPECT_EQ(s.http.caBundlePath, (dir_ / "ca.pem").string());
    EXPECT_EQ(s.http.connectTimeoutSeconds, 5.0);
    // Absent from the config, so the default remains.
    EXPECT_EQ(s.http.totalTimeoutSeconds, 30.0);
}

TEST_F(ServiceSettingsTest, RefusesBadConfigsWithoutQuotingTheSecret) {
    // Nothing is left once the line break is trimmed, so this counts as empty.
    Write("empty.txt", "\n");
    struct Case {
        const char* json;
        const char* fragment;
    };
    // A secret written directly in the config is refused, with an error that names the key for a
    // secret file. A misspelt key is an error too, not ignored.
    const Case cases[] = {
        {R"({"clientSecret":"hunter2"})", "clientSecretFile"},
        {R"({"clientSecretFile":"missing.txt"})", "cannot read"},
        {R"({"clientSecretFile":"empty.txt"})", "is empty"},
        {R"({"serviceUrl":5})", "must be text"},
        {R"({"totalTimeoutSeconds":0})", "positive"},
        {R"({"servceUrl":"x"})", "unknown key"},
        {"[1,2]", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ServiceSettings s;
        // Set beforehand to show that a failed load leaves the caller's object alone.
        s.clientId = "kept";
        const engine::Status loaded = ServiceSettings::LoadConfigFile(Write("bad.json", c.json), s);
        const std::string& error = loaded.Error();
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_EQ(error.find("hunter2"), std::string::npos);
        EXPECT_EQ(s.clientId, "kept");  // nothing half-applied
    }
}

}  // namespace
}  // namespace service
