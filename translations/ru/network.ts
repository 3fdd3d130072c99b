<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>netParamWidget</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>IP Address：</source>
        <translation>IP-адрес：</translation>
    </message>
    <message>
        <source>Subnet Mask：</source>
        <translation>Маска подсети：</translation>
    </message>
    <message>
        <source>Gateway：</source>
        <translation>Шлюз：</translation>
    </message>
    <message>
        <source>SameToPC</source>
        <translation>Как у ПК</translation>
    </message>
    <message>
        <source>HTTPPort：</source>
        <translation>HTTP-порт：</translation>
    </message>
    <message>
        <source>TCPPort：</source>
        <translation>TCP-порт：</translation>
    </message>
    <message>
        <source>MAC Address：</source>
        <translation>MAC-адрес：</translation>
    </message>
    <message>
        <source>CloudID：</source>
        <translation>Облачный ID：</translation>
    </message>
    <message>
        <source>Version：</source>
        <translation>Версия：</translation>
    </message>
    <message>
        <source>Date：</source>
        <translation>Дата：</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Advance</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>adminPsw：</source>
        <translation>Пароль admin：</translation>
    </message>
</context>
<context>
    <name>NetParamWidget</name>
    <message>
        <source>The password is longer than 32 bytes, more than a device takes. Nothing was written.</source>
        <translation>Пароль длиннее 32 байт — больше, чем принимает устройство. Ничего не записано.</translation>
    </message>
    <message>
        <source>The known devices file cannot be read</source>
        <translation>Файл известных устройств не читается</translation>
    </message>
    <message>
        <source>The device did not prove it knows the password</source>
        <translation>Устройство не доказало, что знает пароль</translation>
    </message>
    <message>
        <source>The device&apos;s key has changed</source>
        <translation>Ключ устройства изменился</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>Set Gateway Failed</source>
        <translation>Не удалось задать шлюз</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>Успешно сохранено</translation>
    </message>
    <message>
        <source>Save successful, and will work after restart?</source>
        <translation>Сохранено, изменения вступят в силу после перезагрузки. Перезагрузить?</translation>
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
        <source>Set Config Timeout</source>
        <translation>Время ожидания настройки истекло</translation>
    </message>
    <message>
        <source>Set Config Fail</source>
        <translation>Не удалось применить настройки</translation>
    </message>
    <message>
        <source>No running network interface with an IPv4 address was found.</source>
        <translation>Не найден работающий сетевой интерфейс с адресом IPv4.</translation>
    </message>
    <message>
        <source>Every address in the PC's segment answered; none is free.</source>
        <translation>Все адреса в сегменте ПК отвечают, свободных нет.</translation>
    </message>
    <message>
        <source>The reachability probe could not run, so no address can be proposed.</source>
        <translation>Проверка доступности не может быть выполнена, поэтому адрес предложить нельзя.</translation>
    </message>
    <message>
        <source>Network is error</source>
        <translation>Ошибка сети</translation>
    </message>
    <message>
        <source>System is busying</source>
        <translation>Система занята</translation>
    </message>
    <message>
        <source>Login timeout</source>
        <translation>Время ожидания входа истекло</translation>
    </message>
    <message>
        <source>Password is error</source>
        <translation>Неверный пароль</translation>
    </message>
    <message>
        <source>The user is not existed</source>
        <translation>Пользователь не существует</translation>
    </message>
    <message>
        <source>The user is locked</source>
        <translation>Пользователь заблокирован</translation>
    </message>
    <message>
        <source>The user is in blacklist</source>
        <translation>Пользователь в чёрном списке</translation>
    </message>
    <message>
        <source>The user has logined</source>
        <translation>Пользователь уже вошёл в систему</translation>
    </message>
    <message>
        <source>Cann't find the device</source>
        <translation>Устройство не найдено</translation>
    </message>
    <message>
        <source>Unknow Error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Admin Password is error</source>
        <translation>Неверный пароль администратора</translation>
    </message>
    <message>
        <source>No cloud ID</source>
        <translation>Нет облачного ID</translation>
    </message>
</context>
<context>
    <name>ModifyIP</name>
    <message>
        <source>ModifyIP</source>
        <translation>Изменение IP</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>BeginIP:</source>
        <translation>Начальный IP:</translation>
    </message>
    <message>
        <source>Mask:</source>
        <translation>Маска:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Шлюз:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>BatchAddressPanel</name>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>Need to choose more than two devices!</source>
        <translation>Выберите не менее двух устройств!</translation>
    </message>
    <message>
        <source>IP address shortage!</source>
        <translation>Не хватает IP-адресов!</translation>
    </message>
    <message>
        <source>Set Gateway Failed</source>
        <translation>Не удалось задать шлюз</translation>
    </message>
    <message>
        <source>Please check the user name password is correct!</source>
        <translation>Проверьте правильность имени пользователя и пароля!</translation>
    </message>
    <message>
        <source>Write these addresses to %1 devices (mask %2, gateway %3)?</source>
        <translation>Записать эти адреса в %1 устройств (маска %2, шлюз %3)?</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Записать</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>AdvanceDlg</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>DNS1</source>
        <translation>DNS1</translation>
    </message>
    <message>
        <source>DNS2</source>
        <translation>DNS2</translation>
    </message>
    <message>
        <source>SameToPC</source>
        <translation>Как на ПК</translation>
    </message>
    <message>
        <source>PhoneInfo</source>
        <translation>Мобильный доступ</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>DDNSType</source>
        <translation>Тип DDNS</translation>
    </message>
    <message>
        <source>Regsiter</source>
        <translation>Регистрация</translation>
    </message>
    <message>
        <source>IsOnline</source>
        <translation>В сети</translation>
    </message>
    <message>
        <source>DomainName</source>
        <translation>Доменное имя</translation>
    </message>
    <message>
        <source>DDNSName</source>
        <translation>Имя пользователя</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>ServerName</source>
        <translation>Имя сервера</translation>
    </message>
    <message>
        <source>ServerPort</source>
        <translation>Порт сервера</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройка</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CAdvanceDlg</name>
    <message>
        <source>Advance</source>
        <translation>Дополнительно</translation>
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
        <source>Question</source>
        <translation>Вопрос</translation>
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
        <source>Save successful, and will work after restart?</source>
        <translation>Сохранено, изменения вступят в силу после перезагрузки. Перезагрузить?</translation>
    </message>
    <message>
        <source>%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.</source>
        <translation>%1: нужен адрес IPv4 — четыре числа от 0 до 255, разделённые точками.</translation>
    </message>
    <message>
        <source>%1 must be a port: a number from 0 to 65535.</source>
        <translation>%1: нужен порт — число от 0 до 65535.</translation>
    </message>
    <message>
        <source>No registration page is known for the DDNS provider "%1".</source>
        <translation>Страница регистрации поставщика DDNS «%1» неизвестна.</translation>
    </message>
    <message>
        <source>The registration page of "%1" is not configured: set its host in section [DDNS] of Config.ini.</source>
        <translation>Страница регистрации «%1» не настроена: укажите её узел в разделе [DDNS] файла Config.ini.</translation>
    </message>
    <message>
        <source>The registration host of "%1" in Config.ini is not a host name or address (host or host:port).</source>
        <translation>Узел регистрации «%1» в Config.ini не является именем узла или адресом (узел или узел:порт).</translation>
    </message>
    <message>
        <source>The device's WiFi settings could not be read.</source>
        <translation>Не удалось прочитать настройки Wi-Fi устройства.</translation>
    </message>
    <message>
        <source>Get Ability Failed.</source>
        <translation>Не удалось получить возможности устройства.</translation>
    </message>
    <message>
        <source>Get DNS Config Failed.</source>
        <translation>Не удалось получить настройки DNS.</translation>
    </message>
    <message>
        <source>Get Mobile Config Failed.</source>
        <translation>Не удалось получить настройки мобильного доступа.</translation>
    </message>
    <message>
        <source>Get DDNS ABility Failed.</source>
        <translation>Не удалось получить типы DDNS.</translation>
    </message>
    <message>
        <source>Get DDNS Config Failed.</source>
        <translation>Не удалось получить настройки DDNS.</translation>
    </message>
    <message>
        <source>Set DNS Config Failed.</source>
        <translation>Не удалось сохранить настройки DNS.</translation>
    </message>
    <message>
        <source>Set Mobile Config Failed.</source>
        <translation>Не удалось сохранить настройки мобильного доступа.</translation>
    </message>
    <message>
        <source>Set DDNS Config Failed.</source>
        <translation>Не удалось сохранить настройки DDNS.</translation>
    </message>
    <message>
        <source>Set WIFI Config Failed.</source>
        <translation>Не удалось сохранить настройки Wi-Fi.</translation>
    </message>
    <message>
        <source>Set DHCP Config Failed.</source>
        <translation>Не удалось сохранить настройки DHCP.</translation>
    </message>
    <message>
        <source>Apply to ticked devices</source>
        <translation>Применить к отмеченным устройствам</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>Mobile port</source>
        <translation>Мобильный порт</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Tick the settings to apply first.</source>
        <translation>Сначала отметьте применяемые настройки.</translation>
    </message>
    <message>
        <source>Tick the devices to apply the settings to in the device list first.</source>
        <translation>Сначала отметьте в списке устройства, к которым применить настройки.</translation>
    </message>
    <message>
        <source>Settings applied to %1 of %2 devices; the status column tells how each one went.</source>
        <translation>Настройки применены к %1 из %2 устройств; столбец состояния показывает результат для каждого.</translation>
    </message>
    <message>
        <source>Saved: %1.</source>
        <translation>Сохранено: %1.</translation>
    </message>
    <message>
        <source>Nothing was changed, so nothing was written.</source>
        <translation>Ничего не изменено, поэтому ничего не записано.</translation>
    </message>
    <message>
        <source>mobile port</source>
        <translation>мобильный порт</translation>
    </message>
    <message>
        <source>WiFi</source>
        <translation>WiFi</translation>
    </message>
    <message>
        <source>WiFi DHCP</source>
        <translation>WiFi DHCP</translation>
    </message>
</context>
<context>
    <name>Frame</name>
    <message>
        <source>Frame</source>
        <translation>Рамка</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>SSID</source>
        <translation>SSID</translation>
    </message>
    <message>
        <source>EncrypType</source>
        <translation>Шифрование</translation>
    </message>
    <message>
        <source>KeyType</source>
        <translation>Тип ключа</translation>
    </message>
    <message>
        <source>PPPoEPassword</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>IPAddress</source>
        <translation>IP-адрес</translation>
    </message>
    <message>
        <source>NetMask</source>
        <translation>Маска подсети</translation>
    </message>
    <message>
        <source>DefaultGateway</source>
        <translation>Шлюз по умолчанию</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>SysNetWifiDlg</name>
    <message>
        <source>Wifi Settings</source>
        <translation>Настройки Wi-Fi</translation>
    </message>
    <message>
        <source>SSID</source>
        <translation>SSID</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Аутентификация</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>Сигнал</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.</source>
        <translation>%1: нужен адрес IPv4 — четыре числа от 0 до 255, разделённые точками.</translation>
    </message>
    <message>
        <source>Set Gateway Failed</source>
        <translation>Не удалось задать шлюз</translation>
    </message>
    <message>
        <source>No Signal</source>
        <translation>Нет сигнала</translation>
    </message>
    <message>
        <source>Very Low</source>
        <translation>Очень слабый</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Слабый</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Хороший</translation>
    </message>
    <message>
        <source>Very Good</source>
        <translation>Очень хороший</translation>
    </message>
    <message>
        <source>Excellent</source>
        <translation>Отличный</translation>
    </message>
    <message>
        <source>Please select the devices to configure(Same type)</source>
        <translation>Выберите настраиваемые устройства (одного типа)</translation>
    </message>
    <message>
        <source>No Power</source>
        <translation>Нет прав</translation>
    </message>
    <message>
        <source>Get Config failed!</source>
        <translation>Не удалось получить настройки!</translation>
    </message>
</context>
<context>
    <name>SettingsCopy</name>
    <message>
        <source>Copying settings...</source>
        <translation>Копирование настроек...</translation>
    </message>
    <message>
        <source>Settings copied; they work after a restart</source>
        <translation>Настройки скопированы; они вступят в силу после перезапуска</translation>
    </message>
    <message>
        <source>Settings already the same</source>
        <translation>Настройки уже совпадают</translation>
    </message>
    <message>
        <source>Settings copied</source>
        <translation>Настройки скопированы</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>mobile port</source>
        <translation>мобильный порт</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>(not offered by the device: %1)</source>
        <translation>(не поддерживается устройством: %1)</translation>
    </message>
</context>
<context>
    <name>AddressPlanFile</name>
    <message>
        <source>Line %1: %2</source>
        <translation>Строка %1: %2</translation>
    </message>
    <message>
        <source>the file holds no header line</source>
        <translation>в файле нет строки заголовка</translation>
    </message>
    <message>
        <source>the column %1 is named twice</source>
        <translation>столбец %1 указан дважды</translation>
    </message>
    <message>
        <source>the header names no column %1</source>
        <translation>в заголовке нет столбца %1</translation>
    </message>
    <message>
        <source>the file lists no device</source>
        <translation>в файле нет ни одного устройства</translation>
    </message>
    <message>
        <source>%1 fields where the header has %2</source>
        <translation>%1 полей, а в заголовке %2</translation>
    </message>
    <message>
        <source>MAC %1 is not a MAC address (six pairs of hexadecimal digits)</source>
        <translation>MAC %1 не является MAC-адресом (шесть пар шестнадцатеричных цифр)</translation>
    </message>
    <message>
        <source>%1 %2 is not an IPv4 address (four numbers 0-255)</source>
        <translation>%1 %2 не является адресом IPv4 (четыре числа 0-255)</translation>
    </message>
    <message>
        <source>Mask %1 is not a subnet mask</source>
        <translation>Маска %1 не является маской подсети</translation>
    </message>
    <message>
        <source>IP %1 is the network or broadcast address of its subnet</source>
        <translation>IP %1 — адрес сети или широковещательный адрес своей подсети</translation>
    </message>
    <message>
        <source>Gateway %1 is outside the subnet of %2</source>
        <translation>Шлюз %1 вне подсети %2</translation>
    </message>
    <message>
        <source>Gateway %1 is the device's own address</source>
        <translation>Шлюз %1 — собственный адрес устройства</translation>
    </message>
    <message>
        <source>%1 %2 is not a port (1 to 65535)</source>
        <translation>%1 %2 не является портом (от 1 до 65535)</translation>
    </message>
    <message>
        <source>MAC %1 is already planned on line %2</source>
        <translation>MAC %1 уже запланирован в строке %2</translation>
    </message>
    <message>
        <source>IP %1 is already planned on line %2</source>
        <translation>IP %1 уже запланирован в строке %2</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>Не удалось прочитать %1: %2</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>файл больше %1 байт</translation>
    </message>
</context>
<context>
    <name>CommissionDialog</name>
    <message>
        <source>Type the first address, the mask and the gateway, then press Plan.</source>
        <translation>Введите первый адрес, маску и шлюз и нажмите «План».</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>строка %1: %2</translation>
    </message>
    <message>
        <source>Not found by the search: %1</source>
        <translation>Не найдены поиском: %1</translation>
    </message>
    <message>
        <source>Address plan</source>
        <translation>План адресов</translation>
    </message>
    <message>
        <source>First address</source>
        <translation>Первый адрес</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Маска</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Шлюз</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>План</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Present address</source>
        <translation>Текущий адрес</translation>
    </message>
    <message>
        <source>Planned address</source>
        <translation>Планируемый адрес</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Проверка</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Результат</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Проверка связи</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>The first address and the mask must be IPv4 addresses (four numbers 0-255).</source>
        <translation>Первый адрес и маска должны быть адресами IPv4 (четыре числа 0-255).</translation>
    </message>
    <message>
        <source>The gateway must be an IPv4 address (four numbers 0-255).</source>
        <translation>Шлюз должен быть адресом IPv4 (четыре числа 0-255).</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>Write the planned addresses to %1 devices?</source>
        <translation>Записать запланированные адреса в %1 устройств?</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Записать</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>%1 of %2 devices answer at their planned address.</source>
        <translation>%1 из %2 устройств отвечают по запланированному адресу.</translation>
    </message>
    <message>
        <source>The listed devices and the gateway hold the other addresses.</source>
        <translation>Остальные адреса заняты устройствами из списка и шлюзом.</translation>
    </message>
    <message>
        <source>%1 addresses answered the probe and were passed over (%2 to %3): other hosts use them, or something on the network answers for every address.</source>
        <translation>%1 адресов ответили на проверку и были пропущены (с %2 по %3): их используют другие узлы, или что-то в сети отвечает за любой адрес.</translation>
    </message>
    <message>
        <source>Whether the planned address is free: not held by a listed device or the gateway, not planned twice, and silent to a probe on the network.</source>
        <translation>Свободен ли запланированный адрес: не занят устройством из списка или шлюзом, не запланирован дважды и не отвечает на проверку в сети.</translation>
    </message>
</context>
<context>
    <name>CommissionPanel</name>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>Tick the devices to plan addresses for.</source>
        <translation>Отметьте устройства, для которых нужно спланировать адреса.</translation>
    </message>
    <message>
        <source>Import Plan</source>
        <translation>Импорт плана</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... и ещё %1</translation>
    </message>
    <message>
        <source>The file lists no device.</source>
        <translation>В файле нет ни одного устройства.</translation>
    </message>
    <message>
        <source>%1 cannot be used; nothing is written.</source>
        <translation>%1 нельзя использовать; ничего не записано.</translation>
    </message>
</context>
<context>
    <name>CommissionPlan</name>
    <message>
        <source>%1 is not an IPv4 address</source>
        <translation>%1 не является адресом IPv4</translation>
    </message>
    <message>
        <source>not probed yet</source>
        <translation>ещё не проверен</translation>
    </message>
    <message>
        <source>free</source>
        <translation>свободен</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>без изменений</translation>
    </message>
    <message>
        <source>%1 is held by the device %2</source>
        <translation>%1 занят устройством %2</translation>
    </message>
    <message>
        <source>%1 is planned for another device too</source>
        <translation>%1 запланирован и для другого устройства</translation>
    </message>
    <message>
        <source>%1 answers on the network: in use</source>
        <translation>%1 отвечает в сети: занят</translation>
    </message>
    <message>
        <source>the probe could not run</source>
        <translation>проверку выполнить не удалось</translation>
    </message>
    <message>
        <source>%1 is not a host address of the subnet, or is the gateway</source>
        <translation>%1 не является адресом узла подсети или совпадает со шлюзом</translation>
    </message>
    <message>
        <source>written</source>
        <translation>записано</translation>
    </message>
    <message>
        <source>saved; takes effect after a restart</source>
        <translation>сохранено; вступит в силу после перезапуска</translation>
    </message>
    <message>
        <source>refused (%1)</source>
        <translation>отклонено (%1)</translation>
    </message>
    <message>
        <source>answers</source>
        <translation>отвечает</translation>
    </message>
    <message>
        <source>did not answer</source>
        <translation>не ответило</translation>
    </message>
    <message>
        <source>answers at %1</source>
        <translation>отвечает по адресу %1</translation>
    </message>
    <message>
        <source>Every planned address is free.</source>
        <translation>Все запланированные адреса свободны.</translation>
    </message>
    <message>
        <source>No device to plan.</source>
        <translation>Нет устройств для планирования.</translation>
    </message>
    <message>
        <source>The start address, mask and gateway do not form a subnet with the start address as a host.</source>
        <translation>Первый адрес, маска и шлюз не образуют подсеть, в которой первый адрес — адрес узла.</translation>
    </message>
    <message>
        <source>The subnet has too few free addresses from the start address on.</source>
        <translation>В подсети начиная с первого адреса слишком мало свободных адресов.</translation>
    </message>
    <message>
        <source>The probe could not run, so the planned addresses were not checked.</source>
        <translation>Проверку выполнить не удалось, поэтому запланированные адреса не проверены.</translation>
    </message>
    <message>
        <source>Some planned addresses are taken; nothing is written.</source>
        <translation>Некоторые запланированные адреса заняты; ничего не записано.</translation>
    </message>
</context>
<context>
    <name>OnvifDeviceView</name>
    <message>
        <source>Set time from this PC</source>
        <translation>Установить время с этого ПК</translation>
    </message>
    <message>
        <source>Sets the device clock to this PC&apos;s time (UTC).</source>
        <translation>Устанавливает часы устройства по времени этого ПК (UTC).</translation>
    </message>
    <message>
        <source>RTSP addresses:</source>
        <translation>Адреса RTSP:</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Reading the camera&apos;s streams and picture...</source>
        <translation>Чтение потоков и снимка камеры...</translation>
    </message>
    <message>
        <source>The device offers no media profile.</source>
        <translation>Устройство не предлагает медиапрофилей.</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>The device clock now shows this PC&apos;s time.</source>
        <translation>Часы устройства теперь показывают время этого ПК.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>OnvifAdvanceDlg</name>
    <message>
        <source>DNS1</source>
        <translation>DNS1</translation>
    </message>
    <message>
        <source>DNS2</source>
        <translation>DNS2</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>Расширенные настройки</translation>
    </message>
    <message>
        <source>NTP servers</source>
        <translation>Серверы NTP</translation>
    </message>
    <message>
        <source>Addresses or host names, separated by spaces</source>
        <translation>Адреса или имена узлов через пробел</translation>
    </message>
    <message>
        <source>Host name</source>
        <translation>Имя узла</translation>
    </message>
    <message>
        <source>PhoneInfo</source>
        <translation>Мобильный доступ</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>Успешно сохранено</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be used here.</source>
        <translation>«%1» здесь использовать нельзя.</translation>
    </message>
</context>
<context>
    <name>SettingsChecks</name>
    <message>
        <source>%1 may have at most %2 bytes</source>
        <translation>%1: не более %2 байт</translation>
    </message>
    <message>
        <source>%1 must not hold control characters</source>
        <translation>%1 не может содержать управляющие символы</translation>
    </message>
    <message>
        <source>%1 must be a server&apos;s address, not %2</source>
        <translation>%1 должен быть адресом сервера, а не %2</translation>
    </message>
    <message>
        <source>%1 must be a port from 1 to 65535, not %2</source>
        <translation>%1 должен быть портом от 1 до 65535, а не %2</translation>
    </message>
    <message>
        <source>%1 must be a subnet mask (ones, then zeros: /1 to /30), not %2</source>
        <translation>%1 должна быть маской подсети (сначала единицы, затем нули: от /1 до /30), а не %2</translation>
    </message>
</context>
</TS>
