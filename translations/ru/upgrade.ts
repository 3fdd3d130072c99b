<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>LeftWidget</name>
    <message>
        <source>Logo programs are for devices of Quillmark&apos;s own protocol; an ONVIF device takes a program file</source>
        <translation>Программы логотипа предназначены только для устройств собственного протокола Quillmark; устройству ONVIF нужен файл программы</translation>
    </message>
    <message>
        <source>Login Success</source>
        <translation>Вход выполнен</translation>
    </message>
    <message>
        <source>Get Upgrade information failed</source>
        <translation>Не удалось получить сведения для обновления</translation>
    </message>
    <message>
        <source>Make Program Failed</source>
        <translation>Не удалось создать программу</translation>
    </message>
    <message>
        <source>Start Upgrade</source>
        <translation>Обновление начато</translation>
    </message>
    <message>
        <source>Upgrade Failed</source>
        <translation>Обновление не удалось</translation>
    </message>
    <message>
        <source>Send Progress:</source>
        <translation>Передача:</translation>
    </message>
    <message>
        <source>Upgrade Progress:</source>
        <translation>Прошивка:</translation>
    </message>
    <message>
        <source>Special Firmware,Need Upgrade Twice</source>
        <translation>Особая прошивка, нужно обновить ещё раз</translation>
    </message>
    <message>
        <source>Upgrade Success</source>
        <translation>Обновление выполнено</translation>
    </message>
    <message>
        <source>Upgrade Fail</source>
        <translation>Ошибка обновления</translation>
    </message>
    <message>
        <source>connect Failed:</source>
        <translation>Ошибка подключения:</translation>
    </message>
    <message>
        <source>select Failed:</source>
        <translation>Ошибка ожидания:</translation>
    </message>
    <message>
        <source>recv Error:</source>
        <translation>Ошибка приёма:</translation>
    </message>
    <message>
        <source>Upgrade status connection closed</source>
        <translation>Устройство закрыло канал состояния обновления</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Choose a file to open</source>
        <translation>Выберите файл</translation>
    </message>
    <message>
        <source>Upgrade File(*.bin);;Logo Picture(*.gif *.jpg *.bmp);;Files(*.*)</source>
        <translation>Файлы обновления(*.bin);;Логотип(*.gif *.jpg *.bmp);;Все файлы(*.*)</translation>
    </message>
    <message>
        <source>Please Select a Program</source>
        <translation>Выберите программу</translation>
    </message>
    <message>
        <source>The program file cannot be read:</source>
        <translation>Не удаётся прочитать файл программы:</translation>
    </message>
    <message>
        <source>The program file is empty:</source>
        <translation>Файл программы пуст:</translation>
    </message>
    <message>
        <source>The program file is larger than 2 GiB, more than a device takes:</source>
        <translation>Файл программы больше 2 ГиБ — больше, чем принимает устройство:</translation>
    </message>
    <message>
        <source>Devices are still being upgraded. Press Upgrade again when they have finished.</source>
        <translation>Устройства ещё обновляются. Нажмите «Обновить» снова, когда они закончат.</translation>
    </message>
    <message>
        <source>Devices are still being upgraded. A device whose upgrade is cut off keeps its old firmware or has to be upgraded again. Quit anyway?</source>
        <translation>Устройства ещё обновляются. Устройство, обновление которого прервано, останется со старой прошивкой или его придётся обновить снова. Всё равно выйти?</translation>
    </message>
    <message>
        <source>No enough memory</source>
        <translation>Недостаточно памяти</translation>
    </message>
    <message>
        <source>Invaild upgrade packet</source>
        <translation>Неверный пакет обновления</translation>
    </message>
    <message>
        <source>Some part upgrade fail</source>
        <translation>Часть обновления не удалась</translation>
    </message>
    <message>
        <source>Invalid hardware</source>
        <translation>Неподходящее оборудование</translation>
    </message>
    <message>
        <source>Invalid vendor</source>
        <translation>Неподходящий производитель</translation>
    </message>
    <message>
        <source>Invalid compalible</source>
        <translation>Несовместимая версия</translation>
    </message>
    <message>
        <source>Invalid version</source>
        <translation>Неверная версия</translation>
    </message>
    <message>
        <source>Invalid wifi drive</source>
        <translation>Неверный драйвер WiFi</translation>
    </message>
    <message>
        <source>Unknow error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>This file is a picture, but only GIF, JPG and BMP pictures (named .gif, .jpg or .bmp) become a start-up logo; nothing was sent:</source>
        <translation>Этот файл — изображение, но логотипом загрузки становятся только изображения GIF, JPG и BMP (с именем .gif, .jpg или .bmp); ничего не отправлено:</translation>
    </message>
</context>
</TS>
