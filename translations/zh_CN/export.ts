<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LeftWidget</name>
    <message>
        <source>Export Data Successful</source>
        <translation>导出数据成功</translation>
    </message>
    <message>
        <source>Cannot export to %1: the file is not an Excel 97-2003 workbook that can be read (it may be damaged or protected with a password). The file was left unchanged.</source>
        <translation>无法导出到 %1：该文件不是可读取的 Excel 97-2003 工作簿（可能已损坏或受密码保护）。文件未被更改。</translation>
    </message>
    <message>
        <source>Cannot export to %1: the workbook is protected with a password. The file was left unchanged.</source>
        <translation>无法导出到 %1：该工作簿受密码保护。文件未被更改。</translation>
    </message>
    <message>
        <source>Cannot export to %1: the workbook was saved in a format older than Excel 97, to which the export cannot add rows. The file was left unchanged.</source>
        <translation>无法导出到 %1：该工作簿以早于 Excel 97 的格式保存，导出无法向其中添加行。文件未被更改。</translation>
    </message>
    <message>
        <source>Cannot export to %1: the first sheet of the workbook is a chart or another kind of sheet without cells. The file was left unchanged.</source>
        <translation>无法导出到 %1：该工作簿的第一个工作表是图表或其他不含单元格的工作表。文件未被更改。</translation>
    </message>
    <message>
        <source>Cannot export to %1: the workbook is digitally signed, and adding rows would break its signature. The file was left unchanged.</source>
        <translation>无法导出到 %1：该工作簿带有数字签名，添加行会使其签名失效。文件未被更改。</translation>
    </message>
    <message>
        <source>Cannot export to %1: its first sheet has no room for the devices (a sheet holds 65536 rows). The file was left unchanged.</source>
        <translation>无法导出到 %1：其第一个工作表已容纳不下这些设备（一个工作表最多 65536 行）。文件未被更改。</translation>
    </message>
    <message>
        <source>Cannot export to %1: row %2 holds a text too long for a cell, which takes %3 bytes (as many characters of Western European text, half as many of other scripts). The file was left unchanged.</source>
        <translation>无法导出到 %1：第 %2 行包含的文本超出单元格的容量，单元格最多容纳 %3 字节（西欧文字为同样多的字符，其他文字为其一半）。文件未被更改。</translation>
    </message>
    <message>
        <source>Cannot save %1: %2. The devices were not exported; an existing file was left unchanged.</source>
        <translation>无法保存 %1：%2。设备未导出；已有的文件未被更改。</translation>
    </message>
</context>
<context>
    <name>ExportPanel</name>
    <message>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>Excel (*.xls)</source>
        <translation>Excel 工作簿 (*.xls)</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
</TS>
