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
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>Logging in...</source>
        <translation>Вход...</translation>
    </message>
    <message>
        <source>An ONVIF device, logged in as %1.</source>
        <translation>Устройство ONVIF, вход выполнен как %1.</translation>
    </message>
    <message>
        <source>%1; plain HTTP</source>
        <translation>%1; открытый HTTP</translation>
    </message>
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
        <source>The search reached its limit: %1 devices are listed, and more devices may have answered than the list shows.</source>
        <translation>Поиск достиг предела: в списке %1 устройств, но ответить могло больше устройств, чем показано.</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>Собственный</translation>
    </message>
    <message>
        <source>More devices answered from %1 than one address may add (SearchAnswersPerSource); the rest of its answers are not listed.</source>
        <translation>С адреса %1 ответило больше устройств, чем может добавить один адрес (SearchAnswersPerSource); остальные его ответы не показаны.</translation>
    </message>
</context>
<context>
    <name>SearchPanel</name>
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
        <source>Ranges, e.g. 10.1.2.1-254, 10.1.3.0/24</source>
        <translation>Диапазоны, напр. 10.1.2.1-254, 10.1.3.0/24</translation>
    </message>
    <message>
        <source>The search is also sent to each of these addresses (at most %1): addresses, ranges FIRST-LAST and networks ADDRESS/BITS, separated by commas. Leave empty to search the local network only.</source>
        <translation>Поиск также отправляется на каждый из этих адресов (не более %1): адреса, диапазоны ПЕРВЫЙ-ПОСЛЕДНИЙ и сети АДРЕС/БИТЫ через запятую. Оставьте пустым, чтобы искать только в локальной сети.</translation>
    </message>
    <message>
        <source>Stop (%1 s)</source>
        <translation>Стоп (%1 с)</translation>
    </message>
    <message>
        <source>The search ranges cannot be used: %1</source>
        <translation>Диапазоны поиска нельзя использовать: %1</translation>
    </message>
    <message>
        <source>An ONVIF device: double-click to log in. Once logged in it can be ticked.</source>
        <translation>Устройство ONVIF: дважды щёлкните, чтобы войти. После входа его можно отметить.</translation>
    </message>
</context>
<context>
    <name>SearchRanges</name>
    <message>
        <source>'%1': %2 is not a device address</source>
        <translation>«%1»: %2 — не адрес устройства</translation>
    </message>
    <message>
        <source>'%1' is not an address, a range FIRST-LAST or a network ADDRESS/BITS</source>
        <translation>«%1» — не адрес, не диапазон ПЕРВЫЙ-ПОСЛЕДНИЙ и не сеть АДРЕС/БИТЫ</translation>
    </message>
    <message>
        <source>'%1': the last address comes before the first</source>
        <translation>«%1»: последний адрес меньше первого</translation>
    </message>
    <message>
        <source>'%1': the network needs 8 to 32 bits after the slash</source>
        <translation>«%1»: после косой черты для сети нужно от 8 до 32 бит</translation>
    </message>
    <message>
        <source>an empty entry between commas</source>
        <translation>пустая запись между запятыми</translation>
    </message>
    <message>
        <source>more than %1 addresses in all</source>
        <translation>всего больше %1 адресов</translation>
    </message>
</context>
<context>
    <name>DeviceKind</name>
    <message>
        <source>ONVIF devices have no such setting</source>
        <translation>У устройств ONVIF нет такой настройки</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>No Login</source>
        <translation>Вход не выполнен</translation>
    </message>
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
<context>
    <name>SearchMarks</name>
    <message>
        <source>MAC conflict</source>
        <translation>Конфликт MAC</translation>
    </message>
    <message>
        <source>Address mismatch</source>
        <translation>Адрес не совпадает</translation>
    </message>
    <message>
        <source>Not where pinned</source>
        <translation>Не там, где закреплено</translation>
    </message>
    <message>
        <source>More than one answer announces the MAC %1: another host may be answering in this device's name. Log in only to the device whose key is the one pinned.</source>
        <translation>MAC %1 объявлен в нескольких ответах: возможно, другой узел отвечает от имени этого устройства. Входите только на устройство, ключ которого совпадает с закреплённым.</translation>
    </message>
    <message>
        <source>This answer came from %1 but announces the address %2: another host may be answering in this device's name.</source>
        <translation>Ответ пришёл с %1, но объявляет адрес %2: возможно, другой узел отвечает от имени этого устройства.</translation>
    </message>
    <message>
        <source>The key of the device with the MAC %1 is pinned, and it was last logged in to at %2; this answer came from %3. Unless the device was moved, another host is answering in its name.</source>
        <translation>Ключ устройства с MAC %1 закреплён, последний вход на него был по адресу %2; этот ответ пришёл с %3. Если устройство не переносили, от его имени отвечает другой узел.</translation>
    </message>
</context>
<context>
    <name>OnvifSession</name>
    <message>
        <source>%1 is reached over plain HTTP: anyone who captures the traffic can crack the password digest offline. Use HTTPS on the device where it offers it.</source>
        <translation>%1 доступно по открытому HTTP: любой, кто перехватит трафик, может подобрать дайджест пароля офлайн. Включите на устройстве HTTPS, если оно его поддерживает.</translation>
    </message>
</context>
<context>
    <name>DeviceRowCells</name>
    <message>
        <source>... and %1 more</source>
        <translation>... и ещё %1</translation>
    </message>
</context>
</TS>
