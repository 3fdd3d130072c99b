<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>LeftWidget</name>
    <message>
        <source>Export Data Successful</source>
        <translation>Данные успешно экспортированы</translation>
    </message>
    <message>
        <source>Cannot export to %1: the file is not an Excel 97-2003 workbook that can be read (it may be damaged or protected with a password). The file was left unchanged.</source>
        <translation>Не удалось экспортировать в %1: файл не является читаемой книгой Excel 97-2003 (возможно, он повреждён или защищён паролем). Файл оставлен без изменений.</translation>
    </message>
    <message>
        <source>Cannot export to %1: the workbook is protected with a password. The file was left unchanged.</source>
        <translation>Не удалось экспортировать в %1: книга защищена паролем. Файл оставлен без изменений.</translation>
    </message>
    <message>
        <source>Cannot export to %1: the workbook was saved in a format older than Excel 97, to which the export cannot add rows. The file was left unchanged.</source>
        <translation>Не удалось экспортировать в %1: книга сохранена в формате старше Excel 97, в который экспорт не может добавлять строки. Файл оставлен без изменений.</translation>
    </message>
    <message>
        <source>Cannot export to %1: the first sheet of the workbook is a chart or another kind of sheet without cells. The file was left unchanged.</source>
        <translation>Не удалось экспортировать в %1: первый лист книги — диаграмма или другой лист без ячеек. Файл оставлен без изменений.</translation>
    </message>
    <message>
        <source>Cannot export to %1: the workbook is digitally signed, and adding rows would break its signature. The file was left unchanged.</source>
        <translation>Не удалось экспортировать в %1: книга подписана цифровой подписью, и добавление строк нарушило бы подпись. Файл оставлен без изменений.</translation>
    </message>
    <message>
        <source>Cannot export to %1: its first sheet has no room for the devices (a sheet holds 65536 rows). The file was left unchanged.</source>
        <translation>Не удалось экспортировать в %1: на первом листе нет места для устройств (лист вмещает 65536 строк). Файл оставлен без изменений.</translation>
    </message>
    <message>
        <source>Cannot export to %1: row %2 holds a text too long for a cell, which takes %3 bytes (as many characters of Western European text, half as many of other scripts). The file was left unchanged.</source>
        <translation>Не удалось экспортировать в %1: строка %2 содержит текст, слишком длинный для ячейки, которая вмещает %3 байт (столько же символов западноевропейского текста, вдвое меньше символов других письменностей). Файл оставлен без изменений.</translation>
    </message>
    <message>
        <source>Cannot save %1: %2. The devices were not exported; an existing file was left unchanged.</source>
        <translation>Не удалось сохранить %1: %2. Устройства не экспортированы; существующий файл оставлен без изменений.</translation>
    </message>
</context>
<context>
    <name>ExportPanel</name>
    <message>
        <source>Save File</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <source>Excel (*.xls)</source>
        <translation>Книга Excel (*.xls)</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
</TS>
