#pragma once
// The entry tree of a cramfs image: the source folder walked, sorted and measured.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

constexpr uint32_t kCramfsBlockSize = 4096;
constexpr uint32_t kCramfsMaxFileSize = 16777215;      // the 24-bit size field; larger files are refused
constexpr uint32_t kCramfsMaxNameLength = 252;         // 63 units of 4 bytes
constexpr uint64_t kCramfsMaxImageBound = 285229051;   // largest image buffer we allocate
constexpr size_t kCramfsMaxEntries = 1 << 20;          // entries of one image, the root included

struct CramfsNode {
    QByteArray name;   // as stored: cut to at most 252 bytes, no terminator
    QByteArray path;   // source path of a regular file with data; empty otherwise
    uint32_t mode = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint32_t size = 0;   // file: bytes used; directory: bytes of its inode list
    int child = -1;      // first entry of a directory's list
    int next = -1;       // next entry of the same list
    int same = -1;       // earlier file with identical contents
    uint32_t dataOffset = 0;
    uint32_t inodePos = 0;

    bool hasData() const { return !path.isEmpty(); }
    uint32_t blockCount() const { return size ? (size - 1) / kCramfsBlockSize + 1 : 0; }
};

struct CramfsTree {
    std::vector<CramfsNode> nodes;   // nodes[0] is the root; the rest in tree order
    uint64_t bound = 0;              // upper bound of the image length, a multiple of 4096
};

// Padded length of a stored name: raised to a multiple of 4.
inline uint32_t cramfsPaddedLength(uint32_t length) { return (length + 3) & ~3u; }

// Cuts a name longer than 252 bytes at a UTF-8 character boundary. False when the name is
// longer than 255 bytes or has no boundary to cut at.
bool cutCramfsName(QByteArray &name);

// The reason given when a file's contents cannot be read as the walk found them.
QString cramfsFileChangedText(const CramfsNode &node);

// Walks sourceDir into tree. False with a reason in error when the tree cannot be stored:
// an unreadable entry, a name that cannot be stored, a file over kCramfsMaxFileSize bytes
// (the format would cut it), more than kCramfsMaxEntries entries, a directory list over
// 16 MiB or an image bound over kCramfsMaxImageBound.
bool walkCramfsTree(const QString &sourceDir, CramfsTree &tree, QString &error);
