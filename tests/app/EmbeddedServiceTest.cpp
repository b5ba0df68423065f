/*
 * Checks the stored credential against a real directory: the first call creates it, the second
 * must return the same pair, and loosened file permissions must make the third fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/EmbeddedService.h"

namespace {

namespace fs = std::filesystem;

TEST(EmbeddedService, CredentialIsMadeOncePrivateAndKept) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("wasp-cred-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string id1, secret1, id2, secret2;
    engine::Status made = app::EmbeddedService::LoadOrCreateCredential(dir.string(), id1, secret1);
    ASSERT_TRUE(made) << made.Error();
    engine::Status kept = app::EmbeddedService::LoadOrCreateCredential(dir.string(), id2, secret2);
    ASSERT_TRUE(kept) << kept.Error();
    EXPECT_EQ(id1, id2);
    EXPECT_EQ(secret1, secret2);
    EXPECT_GE(secret1.size(), 64u);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "client-secret").c_str(), &st), 0);
    // The mask drops the file type bits, leaving only the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A secret file others can read is refused rather than used.
    ::chmod((dir / "client-secret").c_str(), 0644);
    engine::Status refused =
        app::EmbeddedService::LoadOrCreateCredential(dir.string(), id2, secret2);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Error().find("readable by its owner only"), std::string::npos);
    // The error text must not contain the secret itself.
    EXPECT_EQ(refused.Error().find(secret1), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
