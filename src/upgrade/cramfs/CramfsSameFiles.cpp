/*
 * Finds regular files whose contents repeat, so that they can share one data area. Files are first
 * counted by size, and only sizes held by two or more files are ever read. Each such file gets a
 * CRC-32. It is then compared byte for byte with each earlier unmatched file of its size whose CRC
 * agrees, and on a match its same is pointed at that file. A file that can no longer be read in
 * full at the size the walk recorded ends the search with an error.
 */
#include "upgrade/cramfs/CramfsSameFiles.h"

#include "base/PosixFile.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unordered_map>
#include <zlib.h>

namespace {

constexpr size_t kChunk = 1 << 16;

// Reads exactly node.size bytes from offset 0 in 64 KiB chunks, e.g. 150000 bytes as 65536, 65536
// and 18928; false if the file cannot be opened or ends early.
bool contentChecksum(const CramfsNode &node, uint32_t &crc)
{
    FileDescriptor fd(::open(node.path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return false;
    std::vector<uint8_t> chunk(kChunk);
    crc = uint32_t(::crc32(0, nullptr, 0));
    for (uint32_t done = 0; done < node.size;) {
        const size_t n = std::min<size_t>(chunk.size(), node.size - done);
        if (!readFully(fd.get(), done, chunk.data(), n))
            return false;
        crc = uint32_t(::crc32(crc, chunk.data(), uInt(n)));
        done += uint32_t(n);
    }
    return true;
}

bool sameContents(const CramfsNode &a, const CramfsNode &b, bool &same)
{
    FileDescriptor fa(::open(a.path.constData(), O_RDONLY | O_CLOEXEC));
    FileDescriptor fb(::open(b.path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fa.isOpen() || !fb.isOpen())
        return false;
    std::vector<uint8_t> chunkA(kChunk), chunkB(kChunk);
    same = true;
    // Both files are read for a.size bytes, since only files of equal size are paired; the loop
    // stops at the first chunk that differs.
    for (uint32_t done = 0; done < a.size && same;) {
        const size_t n = std::min<size_t>(chunkA.size(), a.size - done);
        if (!readFully(fa.get(), done, chunkA.data(), n))
            return false;
        if (!readFully(fb.get(), done, chunkB.data(), n))
            return false;
        same = std::memcmp(chunkA.data(), chunkB.data(), n) == 0;
        done += uint32_t(n);
    }
    return true;
}

}   // namespace

bool findSameCramfsFiles(std::vector<CramfsNode> &nodes, QString &error)
{
    std::unordered_map<uint32_t, int> filesOfSize;
    for (const CramfsNode &node : nodes) {
        if (node.hasData())
            ++filesOfSize[node.size];
    }
    struct Candidate {
        int node;
        uint32_t crc;
    };
    std::unordered_map<uint32_t, std::vector<Candidate>> firstOfContents;
    // Starts at 1 because nodes[0] is the root.
    for (size_t i = 1; i < nodes.size(); ++i) {
        CramfsNode &node = nodes[i];
        if (!node.hasData() || filesOfSize[node.size] < 2)
            continue;
        uint32_t crc = 0;
        if (!contentChecksum(node, crc)) {
            error = cramfsFileChangedText(node);
            return false;
        }
        // Only files that matched nothing earlier join the list for their size, so every duplicate
        // points at the first copy: with A, B and C of 100 bytes and B equal to A, B.same becomes
        // A's index and C, which differs, joins the list.
        std::vector<Candidate> &candidates = firstOfContents[node.size];
        for (const Candidate &candidate : candidates) {
            bool same = false;
            if (candidate.crc == crc && !sameContents(nodes[size_t(candidate.node)], node, same)) {
                error = cramfsFileChangedText(node);
                return false;
            }
            if (same) {
                node.same = candidate.node;
                break;
            }
        }
        if (node.same < 0)
            candidates.push_back({int(i), crc});
    }
    return true;
}
