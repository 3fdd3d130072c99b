#pragma once
// Where an answer's body comes from: a text in memory (version answers) or a file read piece by
// piece (firmware), never loaded whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class BodySource {
public:
    virtual ~BodySource() = default;
    virtual uint64_t size() const = 0;
    // Fills buffer with size bytes from offset; false on a read error.
    virtual bool read(uint64_t offset, char *buffer, size_t size) = 0;
};

std::shared_ptr<BodySource> textBody(std::string text);
// The file opened now; nullptr when it cannot be opened as a regular file.
std::shared_ptr<BodySource> fileBody(const std::string &path);
