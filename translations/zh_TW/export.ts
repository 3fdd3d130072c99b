<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>LeftWidget</name>
    <message>
        <source>Export Data Successful</source>
        <translation>匯出資料成功</translation>
    </message>
    <message>
        <source>Cannot export to %1: the file is not an Excel 97-2003 workbook that can be read (it may be damaged or protected with a password). The file was left unchanged.</source>
        <translation>無法匯出至 %1：該檔案不是可讀取的 Excel 97-2003 活頁簿（可能已損毀或受密碼保護）。檔案未被變更。</translation>
    </message>
    <message>
        <source>Cannot export to %1: the workbook is protected with a password. The file was left unchanged.</source>
        <translation>無法匯出至 %1：該活頁簿受密碼保護。檔案未被變更。</translation>
    </message>
    <message>
        <source>Cannot export to %1: the workbook was saved in a format older than Excel 97, to which the export cannot add rows. The file was left unchanged.</source>
        <translation>無法匯出至 %1：該活頁簿以早於 Excel 97 的格式儲存，匯出無法在其中新增列。檔案未被變更。</translation>
    </message>
    <message>
        <source>Cannot export to %1: the first sheet of the workbook is a chart or another kind of sheet without cells. The file was left unchanged.</source>
        <translation>無法匯出至 %1：該活頁簿的第一個工作表是圖表或其他不含儲存格的工作表。檔案未被變更。</translation>
    </message>
    <message>
        <source>Cannot export to %1: the workbook is digitally signed, and adding rows would break its signature. The file was left unchanged.</source>
        <translation>無法匯出至 %1：該活頁簿帶有數位簽章，新增列會使其簽章失效。檔案未被變更。</translation>
    </message>
    <message>
        <source>Cannot export to %1: its first sheet has no room for the devices (a sheet holds 65536 rows). The file was left unchanged.</source>
        <translation>無法匯出至 %1：其第一個工作表已容納不下這些裝置（一個工作表最多 65536 列）。檔案未被變更。</translation>
    </message>
    <message>
        <source>Cannot export to %1: row %2 holds a text too long for a cell, which takes %3 bytes (as many characters of Western European text, half as many of other scripts). The file was left unchanged.</source>
        <translation>無法匯出至 %1：第 %2 列包含的文字超出儲存格的容量，儲存格最多容納 %3 位元組（西歐文字為同樣多的字元，其他文字為其一半）。檔案未被變更。</translation>
    </message>
    <message>
        <source>Cannot save %1: %2. The devices were not exported; an existing file was left unchanged.</source>
        <translation>無法儲存 %1：%2。裝置未匯出；既有的檔案未被變更。</translation>
    </message>
</context>
<context>
    <name>ExportPanel</name>
    <message>
        <source>Save File</source>
        <translation>儲存檔案</translation>
    </message>
    <message>
        <source>Excel (*.xls)</source>
        <translation>Excel 活頁簿 (*.xls)</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
</TS>
