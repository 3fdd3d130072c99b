<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>CsvText</name>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>файл больше %1 байт</translation>
    </message>
    <message>
        <source>the text is not UTF-8</source>
        <translation>текст не в кодировке UTF-8</translation>
    </message>
    <message>
        <source>a field is longer than %1 characters</source>
        <translation>поле длиннее %1 символов</translation>
    </message>
    <message>
        <source>a line has more than %1 fields</source>
        <translation>в строке больше %1 полей</translation>
    </message>
    <message>
        <source>the file has more than %1 lines</source>
        <translation>в файле больше %1 строк</translation>
    </message>
    <message>
        <source>text after the closing quote of a field</source>
        <translation>текст после закрывающей кавычки поля</translation>
    </message>
    <message>
        <source>a quote inside a field that does not begin with one</source>
        <translation>кавычка внутри поля, которое не начинается с кавычки</translation>
    </message>
    <message>
        <source>a carriage return outside quotes that does not end the line</source>
        <translation>возврат каретки вне кавычек, не завершающий строку</translation>
    </message>
    <message>
        <source>a quote is left open</source>
        <translation>кавычка не закрыта</translation>
    </message>
</context>
</TS>
