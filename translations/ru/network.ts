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
</TS>
