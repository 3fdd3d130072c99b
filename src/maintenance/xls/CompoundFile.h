#pragma once
// Compound document files (the container of Excel 97-2003 workbooks): reading one into memory,
// and writing one (version 3, 512-byte sectors, a mini stream for streams under 4096 bytes).
#include <QByteArray>
#include <QString>
#include <vector>

// One directory entry: the 128 bytes as stored (name, type, tree links, class id, state bits,
// times) and, for a stream, its bytes. The writer sets the start sector and size itself.
struct CompoundEntry {
    enum Type : quint8 { Unused = 0,
                         Storage = 1,
                         Stream = 2,
                         Root = 5 };
    QByteArray raw;
    QByteArray data;

    Type type() const;
    QString name() const;
    static CompoundEntry make(const QString &name, Type type, quint32 child);
    static CompoundEntry unused();
};

// The directory in stored order (entry 0 is the root storage): entry numbers are the tree's
// links, so a document read and written again keeps its tree as it was.
struct CompoundDocument {
    std::vector<CompoundEntry> entries;

    // The entry number of the root storage's child named name (case-insensitive, as the format
    // compares names), or -1.
    int findInRoot(const QString &name) const;
};

// Bounds of what the reader accepts.
constexpr qint64 kMaxCompoundFileSize = 256 * 1024 * 1024;

// Reads a whole compound file. Every count, sector number, chain and size taken from the file
// is checked against the file; false, with the reason in error, for anything out of bounds,
// a loop in a chain or in the directory tree. Entries the directory tree does not reach come
// back as unused ones.
bool readCompoundFile(const QByteArray &file, CompoundDocument *document, QString *error);

// Writes the document: every stream of the directory, with the entries' links, names, class
// ids, state bits and times as they are.
QByteArray writeCompoundFile(const CompoundDocument &document);

// Builds the whole file holding one stream named streamName (at most 31 characters). Streams
// shorter than 4096 bytes are padded with zeros to that size so they live in regular sectors
// and the file needs no mini stream; readers of workbook streams stop at the final EOF record.
QByteArray buildCompoundFile(const QString &streamName, const QByteArray &stream);
