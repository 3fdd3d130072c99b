<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>LeftWidget</name>
    <message>
        <source>Newest</source>
        <translation>Установлена последняя версия</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Тайм-аут</translation>
    </message>
    <message>
        <source>NetworkError</source>
        <translation>Ошибка сети</translation>
    </message>
    <message>
        <source>ServerError</source>
        <translation>Ошибка сервера</translation>
    </message>
    <message>
        <source>ServerUNAvailable</source>
        <translation>Сервер недоступен</translation>
    </message>
    <message>
        <source>ParamError</source>
        <translation>Ошибка параметров</translation>
    </message>
    <message>
        <source>NotFound</source>
        <translation>Не найдено</translation>
    </message>
    <message>
        <source>UnKnown</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>DownLoadSuccess</source>
        <translation>Загрузка завершена</translation>
    </message>
    <message>
        <source>DownProcess</source>
        <translation>Загрузка</translation>
    </message>
    <message>
        <source>Download the program fails</source>
        <translation>Не удалось загрузить программу</translation>
    </message>
    <message>
        <source>Please Select a Device</source>
        <translation>Выберите устройство</translation>
    </message>
    <message>
        <source>Failed to create directory</source>
        <translation>Не удалось создать папку</translation>
    </message>
</context>
</TS>
