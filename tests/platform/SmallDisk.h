#pragma once

// A folder that can be made full on demand, for tests of what the app does when writes fail
// for want of space. Where mounting is allowed it is a small tmpfs of its own, filled with a
// filler file; elsewhere (an ordinary user) the process's file size limit stands in for the full
// disk, so the same tests still run. Set WASP_SMALL_DISK=limit to take the second way anyway.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform::test {

class SmallDisk {
  public:
    // `dir` is made if missing; with a tmpfs its old content is hidden until the end.
    explicit SmallDisk(std::filesystem::path dir, std::size_t bytes = 64 * 1024)
        : dir_(std::move(dir)) {
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        const char* how = std::getenv("WASP_SMALL_DISK");
        const bool limitOnly = how && std::string(how) == "limit";
        if (!limitOnly) {
            const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
            mounted_ =
                ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        }
        if (!mounted_) {
            // Beyond the limit a write fails with EFBIG instead of killing the process.
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, &oldAction_);
            ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
        }
    }
    ~SmallDisk() {
        Free();
        if (mounted_) {
            // Detached, so a file still open somewhere cannot keep the mount alive.
            ::umount2(dir_.c_str(), MNT_DETACH);
        } else {
            ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
            ::sigaction(SIGXFSZ, &oldAction_, nullptr);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    bool IsTmpfs() const { return mounted_; }
    const char* Kind() const { return mounted_ ? "tmpfs" : "file size limit"; }
    bool Full() const { return full_; }

    // Takes the room so that at most about `keepFree` more bytes fit (rounded up to pages on
    // a tmpfs; per file under the size limit). False when the disk could not be filled.
    bool Fill(std::size_t keepFree = 0) {
        Free();
        if (!mounted_) {
            rlimit limit = oldLimit_;
            limit.rlim_cur = keepFree;
            full_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
            return full_;
        }
        const std::filesystem::path filler = dir_ / "filler.bin";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        static const char block[4096] = {};
        off_t size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block, sizeof block);
            if (n > 0) {
                size += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        const long page = ::sysconf(_SC_PAGESIZE);
        const off_t give = static_cast<off_t>((keepFree + page - 1) / page * page);
        bool ok = errno == ENOSPC;
        if (ok && give > 0) ok = ::ftruncate(fd, size > give ? size - give : 0) == 0;
        ::close(fd);
        full_ = ok;
        return ok;
    }
    // Gives all the room back.
    void Free() {
        if (!full_) return;
        if (mounted_) {
            std::error_code ec;
            std::filesystem::remove(dir_ / "filler.bin", ec);
        } else {
            ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
        }
        full_ = false;
    }
    // Bytes still free on the tmpfs (the limit way has no such figure: -1).
    long long FreeBytes() const {
        struct statvfs s {};
        if (!mounted_ || ::statvfs(dir_.c_str(), &s) != 0) return -1;
        return static_cast<long long>(s.f_bavail) * static_cast<long long>(s.f_frsize);
    }

  private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    bool full_ = false;
    rlimit oldLimit_{};
    struct sigaction oldAction_ {};
};

}  // namespace platform::test
