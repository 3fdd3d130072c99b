/*
 * Builds a cramfs image in one zero-filled buffer sized by the tree's bound. The directory lists
 * come first, depth-first from the end of the superblock. The file data follows in batches
 * compressed by BlockCompressor, and the superblock and its CRC are filled in last. Each inode's
 * offset field starts at 0 and is patched later: a directory's when its list is laid out, a file's
 * once all data is placed. A file that findSameCramfsFiles marks as the same as another shares
 * that file's data. makeCramfs touches the image file only after every step has succeeded.
 */
#include "upgrade/cramfs/Cramfs.h"

#include "base/AtomicFile.h"
#include "base/PosixFile.h"
#include "upgrade/cramfs/BlockCompressor.h"
#include "upgrade/cramfs/CramfsSameFiles.h"
#include "upgrade/cramfs/CramfsTree.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr uint32_t kMagic = 0x28CD3D45;
constexpr uint32_t kFlags = 3;   // file-system id version 2, sorted directories
constexpr uint32_t kSuperblockSize = 76;
constexpr uint32_t kInodeSize = 12;
// Room given to each compressed block; a block that zlib cannot fit here fails the whole build.
constexpr uint32_t kMaxCompressedBlock = 8192;
constexpr uint64_t kMaxOffset = uint64_t(1) << 28;   // offsets are stored as 26-bit words
// The batch buffers hold this many input blocks and as many compressed blocks, and queueFile
// flushes before they overflow.
constexpr size_t kBatchBlocks = 256;                 // blocks compressed together between layouts

struct FreeDeleter {
    void operator()(uint8_t *p) const { std::free(p); }
};

void putWord(uint8_t *at, uint32_t value)
{
    qToLittleEndian(value, at);
}

uint32_t getWord(const uint8_t *at)
{
    return qFromLittleEndian<uint32_t>(at);
}

void putInode(uint8_t *at, const CramfsNode &node, uint32_t nameUnits, uint32_t offset)
{
    // Word 0 holds mode and uid, 16 bits each; word 1 holds a 24-bit size and an 8-bit gid. Word 2
    // holds the name length in 4-byte units in 6 bits and offset/4 above them. For example, offset
    // 76 is stored as 19 << 6.
    putWord(at, (node.mode & 0xFFFF) | (node.uid & 0xFFFF) << 16);
    putWord(at + 4, (node.size & 0xFFFFFF) | (node.gid & 0xFF) << 24);
    putWord(at + 8, (nameUnits & 0x3F) | (offset >> 2) << 6);
}

class ImageBuilder {
public:
    ImageBuilder(CramfsTree &tree, const CramfsOptions &options, QString &error)
        : tree(tree), nodes(tree.nodes), options(options), error(error), compressor(options.threads, options.level)
    {
    }

    bool allocate()
    {
        // calloc zero-fills, so name padding, the gaps left by alignment and the unset superblock
        // fields are all zero without further writes.
        image.reset(static_cast<uint8_t *>(std::calloc(size_t(tree.bound), 1)));
        if (!image)
            return fail(QStringLiteral("out of memory for a %1-byte image").arg(tree.bound));
        return true;
    }

    void writeDirectoryLists();
    bool writeFileData();
    uint32_t finish();
    const uint8_t *data() const { return image.get(); }

private:
    struct BlockSlot {
        int node;
        uint32_t block;
    };

    bool fail(const QString &reason)
    {
        error = reason;
        return false;
    }
    bool fileChanged(const CramfsNode &node) { return fail(cramfsFileChangedText(node)); }

    void list(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void setInodeOffset(const CramfsNode &node, uint32_t offset);
    bool queueFile(int index);
    bool flushBatch();

    CramfsTree &tree;
    std::vector<CramfsNode> &nodes;
    const CramfsOptions &options;
    QString &error;
    std::unique_ptr<uint8_t, FreeDeleter> image;
    uint64_t position = kSuperblockSize;
    uint32_t blocksStored = 0;

    BlockCompressor compressor;
    std::vector<uint8_t> batchInput;
    std::vector<uint8_t> batchOutput;
    std::vector<BlockCompressor::Job> batchJobs;
    std::vector<BlockSlot> batchSlots;
};

void ImageBuilder::list(const char *format, ...)
{
    if (!options.listing)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(options.listing, format, args);
    va_end(args);
}

void ImageBuilder::setInodeOffset(const CramfsNode &node, uint32_t offset)
{
    uint8_t *word = image.get() + node.inodePos + 8;
    // Keeps the 6-bit name length and replaces only the offset bits.
    putWord(word, (getWord(word) & 0x3F) | (offset >> 2) << 6);
}

// The root's list at offset 76, then every other non-empty list, depth-first in name order.
void ImageBuilder::writeDirectoryLists()
{
    std::vector<int> stack;
    stack.reserve(64);
    int entry = nodes[0].child;
    list("root:\n");
    for (;;) {
        // Marks where this list's subdirectories begin on the stack, so the reversal below leaves
        // directories still pending from outer lists untouched.
        const size_t listStart = stack.size();
        for (; entry >= 0; entry = nodes[size_t(entry)].next) {
            CramfsNode &node = nodes[size_t(entry)];
            const uint32_t padded = cramfsPaddedLength(uint32_t(node.name.size()));
            // Remembered so that setInodeOffset can patch this inode once its list or data has a
            // place.
            node.inodePos = uint32_t(position);
            // Offset 0 for now; it stays 0 for empty directories and for entries without data.
            putInode(image.get() + position, node, padded / 4, 0);
            std::memcpy(image.get() + position + kInodeSize, node.name.constData(), size_t(node.name.size()));
            position += kInodeSize + padded;
            list("f %04o %9u %5u:%-3u %s\n", node.mode & 07777, node.size, node.uid, node.gid, node.name.constData());
            if (node.child >= 0)
                stack.push_back(entry);
        }
        // The subdirectories were pushed in name order; reversing them puts the first-named one on
        // top, so lists come out depth-first in name order.
        std::reverse(stack.begin() + std::ptrdiff_t(listStart), stack.end());
        if (stack.empty())
            break;
        const CramfsNode &directory = nodes[size_t(stack.back())];
        stack.pop_back();
        // The directory's list starts exactly where the next entries will be written.
        setInodeOffset(directory, uint32_t(position));
        list("%s:\n", directory.name.constData());
        entry = directory.child;
    }
}

// Reads the file's blocks into the batch, compressing and laying out each full batch.
bool ImageBuilder::queueFile(int index)
{
    const CramfsNode &node = nodes[size_t(index)];
    FileDescriptor fd(::open(node.path.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    // The file must still be a regular file of the size recorded during the walk, or the build
    // stops.
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)
        || uint64_t(st.st_size) != node.size)
        return fileChanged(node);
    const uint32_t blocks = node.blockCount();
    for (uint32_t block = 0; block < blocks; ++block) {
        // A full batch is compressed and placed before a new slot is used, so slot never exceeds
        // the buffers.
        if (batchJobs.size() == kBatchBlocks && !flushBatch())
            return false;
        const size_t slot = batchJobs.size();
        const uint32_t start = block * kCramfsBlockSize;
        // Only the last block is shorter. For a 10000-byte file, block 2 starts at 8192 and holds
        // 1808 bytes.
        const size_t length = std::min<size_t>(kCramfsBlockSize, node.size - start);
        uint8_t *input = batchInput.data() + slot * kCramfsBlockSize;
        if (!readFully(fd.get(), start, input, length))
            return fileChanged(node);
        BlockCompressor::Job job;
        job.source = input;
        job.sourceLength = length;
        job.target = batchOutput.data() + slot * kMaxCompressedBlock;
        job.targetLength = kMaxCompressedBlock;
        batchJobs.push_back(job);
        batchSlots.push_back({index, block});
    }
    return true;
}

// Compresses the batch, then places its blocks: a file's pointer table comes just before its
// first block, pointer i holds the end of block i, and each file ends on a multiple of 4.
bool ImageBuilder::flushBatch()
{
    if (!compressor.compress(batchJobs))
        return fail(QStringLiteral("a block could not be compressed"));
    for (size_t i = 0; i < batchJobs.size(); ++i) {
        CramfsNode &node = nodes[size_t(batchSlots[i].node)];
        const uint32_t block = batchSlots[i].block;
        const uint32_t blocks = node.blockCount();
        const size_t length = batchJobs[i].targetLength;
        // A file's blocks are queued and flushed in order, even across batches, so block 0 always
        // arrives first and reserves the pointer table.
        if (block == 0) {
            if (position >= kMaxOffset)
                return fail(QStringLiteral("the image grows past the 256 MiB that cramfs can address"));
            node.dataOffset = uint32_t(position);
            // For example, with 3 blocks at position 1000, pointers fill 1000 to 1011 and block
            // 0's data starts at 1012.
            position += 4ull * blocks;
        }
        if (position + length > tree.bound)
            return fail(QStringLiteral("the image outgrew its buffer"));
        std::memcpy(image.get() + position, batchJobs[i].target, length);
        position += length;
        // dataOffset can come from an earlier batch; the node keeps it between flushes.
        putWord(image.get() + node.dataOffset + 4 * block, uint32_t(position));
        // Aligns the next file's pointer table to 4 bytes.
        if (block + 1 == blocks)
            position = (position + 3) & ~uint64_t(3);
        ++blocksStored;
    }
    batchJobs.clear();
    batchSlots.clear();
    return true;
}

bool ImageBuilder::writeFileData()
{
    if (!findSameCramfsFiles(nodes, error))
        return false;
    batchInput.resize(kBatchBlocks * kCramfsBlockSize);
    batchOutput.resize(kBatchBlocks * kMaxCompressedBlock);
    batchJobs.reserve(kBatchBlocks);
    batchSlots.reserve(kBatchBlocks);
    for (size_t i = 1; i < nodes.size(); ++i) {
        if (nodes[i].hasData() && nodes[i].same < 0 && !queueFile(int(i)))
            return false;
    }
    // Places the last, partly filled batch; an empty batch compresses nothing and succeeds.
    if (!flushBatch())
        return false;
    // Runs only after all data is placed, so every data offset that a same file refers to is
    // known.
    for (const CramfsNode &node : nodes) {
        if (node.hasData())
            setInodeOffset(node, node.same >= 0 ? nodes[size_t(node.same)].dataOffset : node.dataOffset);
    }
    return true;
}

// Pads to a multiple of 4096, fills the superblock and its CRC; returns the image length.
uint32_t ImageBuilder::finish()
{
    // Rounds up to a whole block, for example 5000 to 8192; the zeroed buffer supplies the
    // padding.
    const uint32_t length = uint32_t((position + kCramfsBlockSize - 1) & ~uint64_t(kCramfsBlockSize - 1));
    uint8_t *super = image.get();
    putWord(super + 0, kMagic);
    putWord(super + 4, length);
    putWord(super + 8, kFlags);
    putWord(super + 12, 0);
    std::memcpy(super + 16, "Compressed ROMFS", 16);
    // The CRC field stays 0 while the CRC is computed over the whole image, then receives the
    // result.
    putWord(super + 32, 0);
    putWord(super + 36, 0);
    putWord(super + 40, blocksStored);
    putWord(super + 44, uint32_t(nodes.size()));
    std::memset(super + 48, 0, 16);
    std::memcpy(super + 48, "Compressed", 10);
    // The root's inode lives in the superblock and points at the root's list, which
    // writeDirectoryLists placed at offset 76.
    putInode(super + 64, nodes[0], 0, kSuperblockSize);
    putWord(super + 32, uint32_t(::crc32(::crc32(0, nullptr, 0), super, length)));
    return length;
}

}   // namespace

int makeCramfs(const QString &sourceDir, const QString &imagePath, const CramfsOptions &options, QString *error)
{
    QString reason;
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return -1;
    };
    // Everything is read and built before the image file is touched.
    CramfsTree tree;
    if (!walkCramfsTree(sourceDir, tree, reason))
        return failed(reason);
    // The image is never part of the tree it is made from.
    if (isInsideFolder(imagePath, sourceDir))
        return failed(QStringLiteral("%1: the image would be written inside the folder it is made from (%2)")
                          .arg(imagePath, sourceDir));
    ImageBuilder builder(tree, options, reason);
    if (!builder.allocate())
        return failed(reason);
    builder.writeDirectoryLists();
    if (!builder.writeFileData())
        return failed(reason);
    // All building has succeeded at this point; only the write through AtomicFile is left to fail.
    const uint32_t length = builder.finish();
    AtomicFile out(imagePath);
    if (!out.open() || !out.write(builder.data(), length) || !out.commit())
        return failed(out.errorText());
    return 0;
}
