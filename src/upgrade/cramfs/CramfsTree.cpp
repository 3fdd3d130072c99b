/*
 * Walks a source folder into the flat node list a cramfs image is built from, checking the
 * format's and the image buffer's limits along the way. TreeWalker appends nodes depth first: each
 * folder's names are read, sorted by bytes and appended in that order. A subfolder's whole subtree
 * follows its own node, before its next sibling, and child and next link each list. During the
 * walk it sums an upper bound of the image length and each folder's inode-list size.
 */
#include "upgrade/cramfs/CramfsTree.h"

#include "base/PosixFile.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr uint32_t kInodeSize = 12;
constexpr uint32_t kSuperblockSize = 76;
constexpr uint32_t kMaxListSize = 0xFFFFFF;   // a directory's size field has 24 bits
constexpr int kMaxSourceNameLength = 255;

// Orders by raw bytes rather than locale: when one name is a prefix of the other, the shorter
// sorts first, so "ab" comes before "abc".
bool byteLess(const QByteArray &a, const QByteArray &b)
{
    const int n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.constData(), b.constData(), size_t(n));
    return c != 0 ? c < 0 : a.size() < b.size();
}

bool skippedName(const QByteArray &name)
{
    return name == "." || name == ".." || name == "Thumbs.db" || name == ".svn";
}

class TreeWalker {
public:
    TreeWalker(CramfsTree &tree, QString &error) : tree(tree), error(error) {}

    bool walkRoot(const QByteArray &rootPath)
    {
        struct stat st;
        if (::stat(rootPath.constData(), &st) != 0)
            return fail(systemErrorText(rootPath));
        if (!S_ISDIR(st.st_mode))
            return fail(QStringLiteral("%1: not a folder").arg(QFile::decodeName(rootPath)));
        CramfsNode root;
        root.mode = st.st_mode & 0xFFFF;
        root.uid = st.st_uid;
        root.gid = st.st_gid;
        tree.nodes.push_back(root);
        if (!walkDirectory(rootPath, 0))
            return false;
        // Rounds the bound up to a whole multiple of 4096, e.g. 5000 becomes 8192.
        tree.bound = (bound + 4095) & ~uint64_t(4095);
        if (tree.bound > kCramfsMaxImageBound)
            return tooLarge();
        return true;
    }

private:
    bool fail(const QString &reason)
    {
        error = reason;
        return false;
    }

    bool tooLarge()
    {
        return fail(QStringLiteral("the folder holds too much data for a cramfs image (at most %1 bytes)")
                        .arg(kCramfsMaxImageBound));
    }

    bool listDirectory(const QByteArray &dirPath, std::vector<QByteArray> &names)
    {
        DIR *dir = ::opendir(dirPath.constData());
        if (!dir)
            return fail(systemErrorText(dirPath));
        // errno is cleared before each readdir because a null return means either the end of the
        // folder or an error, and only errno tells them apart.
        errno = 0;
        while (const dirent *entry = ::readdir(dir)) {
            QByteArray name(entry->d_name);
            if (!skippedName(name))
                names.push_back(name);
            // Reading stops once the entry limit is reached, so a huge folder is refused without
            // listing all of it.
            if (names.size() >= kCramfsMaxEntries)
                break;
            errno = 0;
        }
        bool ok = errno == 0;
        if (!ok)
            fail(systemErrorText(dirPath));
        else if (names.size() >= kCramfsMaxEntries)
            ok = fail(QStringLiteral("%1: more than %2 entries for one cramfs image")
                          .arg(QFile::decodeName(dirPath))
                          .arg(kCramfsMaxEntries - 1));
        ::closedir(dir);
        std::sort(names.begin(), names.end(), byteLess);
        return ok;
    }

    bool walkDirectory(const QByteArray &dirPath, int dirIndex)
    {
        std::vector<QByteArray> names;
        if (!listDirectory(dirPath, names))
            return false;

        uint64_t listSize = 0;
        int previous = -1;
        QSet<QByteArray> storedNames;   // names as stored: cutting can make two alike
        for (const QByteArray &sourceName : names) {
            const QByteArray path = dirPath + '/' + sourceName;
            QByteArray name = sourceName;
            // The name checks come before lstat, so a name that cannot be stored fails the walk
            // even for an entry that would later be skipped.
            if (name.size() > kMaxSourceNameLength || !cutCramfsName(name))
                return fail(QStringLiteral("%1: the name cannot be stored (longer than 255 bytes, "
                                           "or no character boundary to cut it at)")
                                .arg(QFile::decodeName(path)));
            struct stat st;
            // lstat does not follow symbolic links, so links, devices and the like fall through
            // the type test below and are left out.
            if (::lstat(path.constData(), &st) != 0)
                return fail(systemErrorText(path));
            if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
                continue;   // only folders and regular files are stored
            // E.g. two ASCII names of 254 bytes that differ only in their last two bytes are both
            // cut to 252 and clash here.
            if (storedNames.contains(name))
                return fail(QStringLiteral("%1: two names in this folder are the same once cut to %2 bytes")
                                .arg(QFile::decodeName(dirPath))
                                .arg(kCramfsMaxNameLength));

            if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > kCramfsMaxFileSize)
                return fail(QStringLiteral("%1: %2 bytes; a cramfs image holds files of at most %3 bytes")
                                .arg(QFile::decodeName(path))
                                .arg(qint64(st.st_size))
                                .arg(kCramfsMaxFileSize));
            if (tree.nodes.size() >= kCramfsMaxEntries)
                return fail(QStringLiteral("%1: more than %2 entries for one cramfs image")
                                .arg(QFile::decodeName(path))
                                .arg(kCramfsMaxEntries - 1));

            CramfsNode node;
            node.name = name;
            // Every entry below the root gets all read, write and execute bits; the root keeps the
            // mode of the source folder.
            node.mode = (st.st_mode | 0777) & 0xFFFF;
            node.uid = st.st_uid;
            node.gid = st.st_gid;
            if (S_ISREG(st.st_mode)) {
                node.size = uint32_t(st.st_size);
                // Empty files get no path, so hasData is false for them and they add no data to
                // the bound.
                if (node.size > 0) {
                    node.path = path;
                    // Per file the bound adds 30 bytes for each 4096-byte block, plus the data
                    // itself and 3 bytes, e.g. a 10000-byte file in 3 blocks adds 10093.
                    bound += 30ull * node.blockCount() + node.size + 3;
                }
            }
            // An entry costs 12 bytes plus its name padded to 4, e.g. a 5-byte name takes 20; the
            // cost counts toward both the image bound and the folder's list size.
            const uint32_t entrySize = kInodeSize + cramfsPaddedLength(uint32_t(name.size()));
            bound += entrySize;
            listSize += entrySize;
            if (bound > kCramfsMaxImageBound)
                return tooLarge();

            storedNames.insert(name);
            const int index = int(tree.nodes.size());
            tree.nodes.push_back(node);
            if (previous >= 0)
                tree.nodes[size_t(previous)].next = index;
            else
                tree.nodes[size_t(dirIndex)].child = index;
            previous = index;

            if (S_ISDIR(st.st_mode) && !walkDirectory(path, index))
                return false;
        }
        if (listSize > kMaxListSize)
            return fail(QStringLiteral("%1: too many entries for one cramfs folder").arg(QFile::decodeName(dirPath)));
        // A folder's size is the byte length of its inode list, not its number of entries.
        tree.nodes[size_t(dirIndex)].size = uint32_t(listSize);
        return true;
    }

    CramfsTree &tree;
    QString &error;
    // Starts at the superblock size and accumulates over every folder of one walk.
    uint64_t bound = kSuperblockSize;
};

}   // namespace

QString cramfsFileChangedText(const CramfsNode &node)
{
    return QStringLiteral("%1: cannot be read, or changed while the image was built").arg(QFile::decodeName(node.path));
}

bool cutCramfsName(QByteArray &name)
{
    if (name.size() > kMaxSourceNameLength)
        return false;
    if (name.size() <= int(kCramfsMaxNameLength))
        return true;
    // Example: a 3-byte character at bytes 251 to 253 leaves byte 252 a continuation byte, so cut
    // moves back to 251, a lead byte, and the name keeps 251 bytes. An ASCII byte before a
    // continuation byte, or reaching the start, means there is no boundary to cut at.
    int cut = int(kCramfsMaxNameLength);
    // Never split a UTF-8 character: move back while the first byte cut off continues one.
    while ((uchar(name[cut]) & 0xC0) == 0x80) {
        --cut;
        if (cut == 0 || uchar(name[cut]) < 0x80)
            return false;
    }
    name.truncate(cut);
    return true;
}

bool walkCramfsTree(const QString &sourceDir, CramfsTree &tree, QString &error)
{
    // The tree is reset first, so nodes from an earlier walk never mix with this one.
    tree = CramfsTree();
    TreeWalker walker(tree, error);
    return walker.walkRoot(QFile::encodeName(sourceDir));
}
