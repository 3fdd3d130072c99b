<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>CsvText</name>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>檔案大於 %1 位元組</translation>
    </message>
    <message>
        <source>the text is not UTF-8</source>
        <translation>文字不是 UTF-8 編碼</translation>
    </message>
    <message>
        <source>a field is longer than %1 characters</source>
        <translation>某個欄位超過 %1 個字元</translation>
    </message>
    <message>
        <source>a line has more than %1 fields</source>
        <translation>某行的欄位超過 %1 個</translation>
    </message>
    <message>
        <source>the file has more than %1 lines</source>
        <translation>檔案超過 %1 行</translation>
    </message>
    <message>
        <source>text after the closing quote of a field</source>
        <translation>欄位的結束引號之後還有文字</translation>
    </message>
    <message>
        <source>a quote inside a field that does not begin with one</source>
        <translation>不以引號開頭的欄位中含有引號</translation>
    </message>
    <message>
        <source>a carriage return outside quotes that does not end the line</source>
        <translation>引號外的歸位字元沒有結束該行</translation>
    </message>
    <message>
        <source>a quote is left open</source>
        <translation>引號未閉合</translation>
    </message>
</context>
</TS>
