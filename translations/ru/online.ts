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
    <message>
        <source>Not included: one online upgrade takes at most 64 devices</source>
        <translation>Не включено: одно онлайн-обновление охватывает не более 64 устройств</translation>
    </message>
    <message>
        <source>Devices are still being upgraded. Start the online upgrade again when they have finished.</source>
        <translation>Устройства ещё обновляются. Запустите онлайн-обновление снова, когда они закончат.</translation>
    </message>
    <message>
        <source>No update server is set. Set UpdateServer (host:port) in section [Online] of Config.ini.</source>
        <translation>Сервер обновлений не задан. Укажите UpdateServer (узел:порт) в разделе [Online] файла Config.ini.</translation>
    </message>
    <message>
        <source>The update server setting must be host:port, not:</source>
        <translation>Сервер обновлений задаётся как узел:порт, а не:</translation>
    </message>
    <message>
        <source>The folder for downloaded programs cannot be emptied or created:</source>
        <translation>Не удалось очистить или создать папку для загруженных программ:</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
</TS>
