/*
 * Serves an answer body either from a string held in memory (TextBody) or from a regular file
 * opened once and read at explicit offsets with pread (FileBody). Either way it is handed out as a
 * shared BodySource. FileBody owns its descriptor and closes it when destroyed. Its size is fixed
 * at open time, so a file that later shrinks makes read fail rather than return short data.
 */
#include "BodySource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TextBody : public BodySource {
public:
    explicit TextBody(std::string text_) : text(std::move(text_)) {}
    uint64_t size() const override { return text.size(); }
    bool read(uint64_t offset, char *buffer, size_t size) override
    {
        // Written as size > length - offset so offset + size cannot overflow: with 10 bytes,
        // offset 8 and size 3 fail.
        if (offset > text.size() || size > text.size() - offset)
            return false;
        std::memcpy(buffer, text.data() + offset, size);
        return true;
    }

private:
    std::string text;
};

class FileBody : public BodySource {
public:
    FileBody(int fd_, uint64_t length_) : fd(fd_), length(length_) {}
    ~FileBody() override { ::close(fd); }
    uint64_t size() const override { return length; }
    bool read(uint64_t offset, char *buffer, size_t size) override
    {
        while (size > 0) {
            // Short reads continue from where they stopped; EINTR retries; 0 means the file ended
            // before the expected length.
            const ssize_t n = ::pread(fd, buffer, size, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;   // an error, or the file shrank under us
            buffer += n;
            offset += uint64_t(n);
            size -= size_t(n);
        }
        return true;
    }

private:
    int fd;
    uint64_t length;
};

}   // namespace

std::shared_ptr<BodySource> textBody(std::string text)
{
    return std::make_shared<TextBody>(std::move(text));
}

std::shared_ptr<BodySource> fileBody(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // Directories, devices and pipes are refused, and the descriptor is closed on every failure
    // path.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FileBody>(fd, uint64_t(st.st_size));
}
