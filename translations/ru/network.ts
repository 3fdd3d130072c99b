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
</TS>
