#pragma once
// The boot loader's legacy image format: a 64-byte big-endian header (magic 0x27051956, header
// and data CRC-32, time, size, load address, entry point, Linux/ARM/kernel/gzip, name "Linux")
// followed by the data unchanged.
#include <QString>
#include <cstdint>

constexpr int kBootImageHeaderSize = 64;
constexpr qint64 kBootImageMaxData = 32 * 1024 * 1024 - kBootImageHeaderSize;

// Writes inputPath behind the header to outputPath through a temporary file (AtomicFile).
// 0 on success; -1 when the output is the input, a file cannot be opened, read or written or
// the input is longer than kBootImageMaxData, with the reason in *error when given. On failure
// an existing output file is left as it was.
int wrapBootImage(const QString &inputPath, const QString &outputPath, uint32_t loadAddress, uint32_t entryPoint,
                  QString *error = nullptr);
