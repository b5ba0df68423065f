#include "platform/DataFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

fs::path DataFile::TempFolderFor(const fs::path& target) {
    return target.parent_path().parent_path() / ".partial";
}

bool DataFile::WriteAtomically(const fs::path& target, std::string_view bytes, std::string& error) {
    static std::atomic<unsigned> counter{0};
    const fs::path tempDir = TempFolderFor(target);
    std::error_code ec;
    fs::create_directories(tempDir, ec);
    if (ec) {
        error = "cannot make " + tempDir.string() + ": " + ec.message();
        return false;
    }
    const fs::path temp = tempDir / (target.filename().string() + "." + std::to_string(::getpid()) +
                                     "." + std::to_string(counter++) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        rest.remove_prefix(static_cast<size_t>(n));
    }
    if (ok) ok = ::fsync(fd) == 0;
    const int savedErrno = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        error = "cannot write " + temp.string() + ": " + std::strerror(savedErrno);
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        error = "cannot move " + temp.string() + " into " + target.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void DataFile::RemoveLeftovers(const fs::path& folder) {
    std::error_code ec;
    const fs::path temp = TempFolderFor(folder / "x");
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code removeError;
        if (it->path().extension() == ".tmp") fs::remove(it->path(), removeError);
    }
}

std::optional<std::string> DataFile::ReadAll(const fs::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return ss.str();
}

}  // namespace platform
