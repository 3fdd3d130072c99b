<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CsvText</name>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>文件大于 %1 字节</translation>
    </message>
    <message>
        <source>the text is not UTF-8</source>
        <translation>文本不是 UTF-8 编码</translation>
    </message>
    <message>
        <source>a field is longer than %1 characters</source>
        <translation>某个字段超过 %1 个字符</translation>
    </message>
    <message>
        <source>a line has more than %1 fields</source>
        <translation>某行的字段超过 %1 个</translation>
    </message>
    <message>
        <source>the file has more than %1 lines</source>
        <translation>文件超过 %1 行</translation>
    </message>
    <message>
        <source>text after the closing quote of a field</source>
        <translation>字段的结束引号之后还有文本</translation>
    </message>
    <message>
        <source>a quote inside a field that does not begin with one</source>
        <translation>不以引号开头的字段中含有引号</translation>
    </message>
    <message>
        <source>a carriage return outside quotes that does not end the line</source>
        <translation>引号外的回车符没有结束该行</translation>
    </message>
    <message>
        <source>a quote is left open</source>
        <translation>引号未闭合</translation>
    </message>
</context>
</TS>
