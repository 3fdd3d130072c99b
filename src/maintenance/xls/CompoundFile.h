#pragma once
// Writer of compound document files (the container of Excel 97-2003 workbooks): version 3,
// 512-byte sectors, one stream in the root storage.
#include <QByteArray>
#include <QString>

// Builds the whole file holding one stream named streamName (at most 31 characters). Streams
// shorter than 4096 bytes are padded with zeros to that size so they live in regular sectors
// and the file needs no mini stream; readers of workbook streams stop at the final EOF record.
QByteArray buildCompoundFile(const QString &streamName, const QByteArray &stream);
