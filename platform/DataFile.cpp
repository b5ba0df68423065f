/*
 * Writes, reads and moves aside files so that a target path does not show a half-written one.
 * WriteAtomically fills a temporary file, syncs it and renames it over the target; RemoveLeftovers
 * clears the same temporary folder, and both take its path from TempFolderFor. The write makes the
 * temporary folder but not the target's own, which must already exist, for example through
 * EnsureFolder. Failures come back as a Status with the reason, except in RemoveLeftovers, which
 * ignores them.
 */
#include "platform/DataFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

fs::path DataFile::TempFolderFor(const fs::path& target) {
    return target.parent_path().parent_path() / ".partial";
}

engine::Status DataFile::WriteAtomically(const fs::path& target, std::string_view bytes,
                                         unsigned mode) {
    static std::atomic<unsigned> counter{0};
    const fs::path tempDir = TempFolderFor(target);
    std::error_code ec;
    fs::create_directories(tempDir, ec);
    if (ec) {
        return engine::Status::Failure("cannot make " + tempDir.string() + ": " + ec.message());
    }
    // The process id and the counter keep two writes of one file apart, as in save.json.4242.0.tmp
    // and save.json.4242.1.tmp. RemoveLeftovers recognises the files by the .tmp ending.
    const fs::path temp = tempDir / (target.filename().string() + "." + std::to_string(::getpid()) +
                                     "." + std::to_string(counter++) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        return engine::Status::Failure("cannot write " + temp.string() + ": " +
                                       std::strerror(errno));
    }
    bool ok = true;
    std::string_view rest = bytes;
    // One write may take only part of the bytes: if 4 of 10 are taken, the next round offers the
    // other 6. Empty content skips the loop and gives an empty file.
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        rest.remove_prefix(static_cast<size_t>(n));
    }
    // Must come before the rename, or a power loss could leave the target's name on data that
    // never reached the disk.
    if (ok) ok = ::fsync(fd) == 0;
    // close can change errno, so the reason of a failed write or sync is kept first.
    const int savedErrno = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        fs::remove(temp, ec);
        return engine::Status::Failure("cannot write " + temp.string() + ": " +
                                       std::strerror(savedErrno));
    }
    // Replaces an existing target in one step. This works only within one file system, so the
    // temporary folder has to share the target's.
    fs::rename(temp, target, ec);
    if (ec) {
        // Built before the removal below, which reuses ec and would wipe the reason.
        const std::string why =
            "cannot move " + temp.string() + " into " + target.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return engine::Status::Failure(why);
    }
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, as the new file is already in place.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return engine::Status::Success();
}

engine::Result<fs::path> DataFile::MoveAside(const fs::path& path) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path.string() + ".aside-" + stamp;
    // The stamp counts whole seconds, so a second move within the same second finds its name taken
    // and tries "-1", then "-2", up to "-999".
    for (int n = 0; n < 1000; ++n) {
        const fs::path aside = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        std::error_code ec;
        // Looks at the entry itself, so even a dangling link counts as taken. A name whose status
        // cannot be read is skipped too.
        if (fs::symlink_status(aside, ec).type() != fs::file_type::not_found) continue;
        // rename() would replace an empty folder of that name; the check above keeps it.
        fs::rename(path, aside, ec);
        if (!ec) return aside;
        return engine::Status::Failure("cannot move " + path.string() + " aside: " + ec.message());
    }
    return engine::Status::Failure("cannot find a free name to move " + path.string() + " aside");
}

engine::Status DataFile::EnsureFolder(const fs::path& folder, std::string& repaired) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (st.type() == fs::file_type::directory) return engine::Status::Success();
    if (st.type() != fs::file_type::not_found) {
        auto aside = MoveAside(folder);
        if (!aside) return aside.AsStatus();
        // Left untouched when nothing had to be moved.
        repaired = aside->string();
    }
    fs::create_directories(folder, ec);
    if (ec || fs::symlink_status(folder, ec).type() != fs::file_type::directory) {
        return engine::Status::Failure("cannot make " + folder.string() + ": " + ec.message());
    }
    return engine::Status::Success();
}

void DataFile::RemoveLeftovers(const fs::path& folder) {
    std::error_code ec;
    // TempFolderFor drops the last two parts of a path, so any file name serves here:
    // "/data/saves/x" gives "/data/.partial".
    const fs::path temp = TempFolderFor(folder / "x");
    // A missing temporary folder sets ec, and the loop ends before its first round.
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so one file that cannot be removed does not end the loop.
        std::error_code removeError;
        if (it->path().extension() == ".tmp") fs::remove(it->path(), removeError);
    }
}

engine::Result<std::string> DataFile::ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return engine::Status::Failure("cannot open " + path.string());
    }
    std::ostringstream ss;
    // For an empty file this sets the fail bit on ss, not on in, so the result is an empty string
    // and not a failure.
    ss << in.rdbuf();
    if (in.bad()) {
        return engine::Status::Failure("cannot read " + path.string());
    }
    return ss.str();
}

}  // namespace platform
