<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>QObject</name>
    <message>
        <source>NO.</source>
        <translation>№</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-адрес</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>Destribe</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>Mac Address</source>
        <translation>MAC-адрес</translation>
    </message>
    <message>
        <source>CloudID</source>
        <translation>Облачный ID</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Версия</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выбрать все</translation>
    </message>
    <message>
        <source>UnSelect All</source>
        <translation>Снять выделение</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>AddDevice</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Web</source>
        <translation>Веб</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Перезагрузка</translation>
    </message>
    <message>
        <source>ResetConfig</source>
        <translation>Сброс настроек</translation>
    </message>
    <message>
        <source>AutoconfigIP</source>
        <translation>Авто IP</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>FileName：</source>
        <translation>Файл:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>OnlineUpgrade:</source>
        <translation>Онлайн-обновление:</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Devices in the list are still being reset or upgraded. Search again when they have finished.</source>
        <translation>Устройства из списка ещё сбрасываются или обновляются. Повторите поиск, когда они закончат.</translation>
    </message>
    <message>
        <source>The search reached its limit: %1 devices are listed, and more devices may have answered than the list shows.</source>
        <translation>Поиск достиг предела: в списке %1 устройств, но ответить могло больше устройств, чем показано.</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>Import Plan</source>
        <translation>Импорт плана</translation>
    </message>
    <message>
        <source>Address Plan</source>
        <translation>План адресов</translation>
    </message>
    <message>
        <source>Filter by address, MAC, cloud ID, version or date</source>
        <translation>Фильтр по адресу, MAC, облачному ID, версии или дате</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
</context>
</TS>
