// The workbook append editor: whatever file it is handed (a whole compound file, or, to reach
// the record parser sooner, a Workbook stream wrapped in one) is refused or edited without a
// crash or a read past its end, and a file it edited can be appended to again.
#include "maintenance/xls/CompoundFile.h"
#include "maintenance/xls/XlsAppend.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray file = data[0] & 1 ? buildCompoundFile(QStringLiteral("Workbook"), bytes) : bytes;
    const QStringList header{QStringLiteral("IP"), QStringLiteral("MAC")};
    const QVector<QStringList> rows{{QStringLiteral("10.0.0.1"), QString::fromUtf8("摄像机")}};
    QByteArray edited;
    const XlsAppendResult first = appendRowsToWorkbook(file, header, rows, &edited);
    if (first.status != XlsAppendResult::Appended) {
        if (first.detail.isEmpty())   // every refusal says why
            __builtin_trap();
        return 0;
    }
    QByteArray again;
    const XlsAppendResult second = appendRowsToWorkbook(edited, header, rows, &again);
    const bool roomLeft = second.status != XlsAppendResult::SheetFull
                       && !second.detail.contains(QStringLiteral("row index is full"));
    if (second.status != XlsAppendResult::Appended && roomLeft)
        __builtin_trap();
    return 0;
}
