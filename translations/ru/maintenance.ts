<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>LeftWidget</name>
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
        <source>Unknow Error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>The user has logined</source>
        <translation>Пользователь уже вошёл в систему</translation>
    </message>
    <message>
        <source>Cann&apos;t find the device</source>
        <translation>Устройство не найдено</translation>
    </message>
</context>
<context>
    <name>LoginDlg</name>
    <message>
        <source>The known devices file cannot be read</source>
        <translation>Файл известных устройств не читается</translation>
    </message>
    <message>
        <source>The device did not prove it knows the password</source>
        <translation>Устройство не доказало, что знает пароль</translation>
    </message>
    <message>
        <source>The device at %1 is %2 (key %3), not %4, the device expected there. Another host may be posing as the device: do not log in unless you know why another device answers at this address. If the device was replaced, accept the new one with &quot;Accept the new key&quot; or with: quillmark-cli trust %1</source>
        <translation>Устройство по адресу %1 — это %2 (ключ %3), а не %4, ожидаемое там. Возможно, другой узел выдаёт себя за устройство: не входите, если не знаете, почему по этому адресу отвечает другое устройство. Если устройство заменено, примите новое кнопкой «Принять новый ключ» или командой: quillmark-cli trust %1</translation>
    </message>
    <message>
        <source>The file of known device keys cannot be read: %1. Without it no device can be told from a host posing as it, so no session is opened. Repair or move the file, or set KnownDevicesFile to another one.</source>
        <translation>Файл ключей известных устройств не читается: %1. Без него нельзя отличить устройство от узла, выдающего себя за него, поэтому сеанс не открывается. Исправьте или переместите файл либо укажите в KnownDevicesFile другой.</translation>
    </message>
    <message>
        <source>The device&apos;s key has changed</source>
        <translation>Ключ устройства изменился</translation>
    </message>
    <message>
        <source>Accept the new key</source>
        <translation>Принять новый ключ</translation>
    </message>
    <message>
        <source>The new key could not be accepted: %1</source>
        <translation>Не удалось принять новый ключ: %1</translation>
    </message>
    <message>
        <source>Device %1 at %2 shows a key (%3) other than the one pinned when it was first seen (%4). Another host may be posing as the device: do not log in unless you know why the key changed. If the device was reset or replaced, accept its new key with &quot;Accept the new key&quot; or with: quillmark-cli trust %2</source>
        <translation>Устройство %1 по адресу %2 предъявляет ключ (%3), отличный от закреплённого при первой встрече (%4). Возможно, другой узел выдаёт себя за устройство: не входите, если не знаете, почему ключ изменился. Если устройство сброшено или заменено, примите новый ключ кнопкой «Принять новый ключ» или командой: quillmark-cli trust %2</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Вход</translation>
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
        <source>User Name</source>
        <translation>Имя пользователя</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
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
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>The user name may have at most %1 characters.</source>
        <translation>Имя пользователя может содержать не более %1 символов.</translation>
    </message>
    <message>
        <source>The password may have at most %1 characters.</source>
        <translation>Пароль может содержать не более %1 символов.</translation>
    </message>
    <message>
        <source>The address may have at most %1 characters.</source>
        <translation>Адрес может содержать не более %1 символов.</translation>
    </message>
    <message>
        <source>The port must be a number from 0 to 65535.</source>
        <translation>Порт должен быть числом от 0 до 65535.</translation>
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
        <source>Unknow Error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>The user has logined.</source>
        <translation>Пользователь уже вошёл в систему.</translation>
    </message>
    <message>
        <source>Cann&apos;t find the device.</source>
        <translation>Устройство не найдено.</translation>
    </message>
</context>
<context>
    <name>MaintenancePanel</name>
    <message>
        <source>Prompt</source>
        <translation>Подсказка</translation>
    </message>
    <message>
        <source>No Login</source>
        <translation>Вход не выполнен</translation>
    </message>
    <message>
        <source>Reboot Success</source>
        <translation>Перезагрузка выполнена</translation>
    </message>
    <message>
        <source>Reboot Failed</source>
        <translation>Не удалось перезагрузить</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Reboot %1 devices?</source>
        <translation>Перезагрузить %1 устройств?</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Перезагрузить</translation>
    </message>
    <message>
        <source>Reset %1 devices to factory settings?</source>
        <translation>Сбросить %1 устройств к заводским настройкам?</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>No web browser could be opened for:</source>
        <translation>Не удалось открыть веб-браузер для:</translation>
    </message>
</context>
<context>
    <name>DeviceMaintenance</name>
    <message>
        <source>Login Success</source>
        <translation>Вход выполнен</translation>
    </message>
    <message>
        <source>Reset Config Success</source>
        <translation>Настройки сброшены</translation>
    </message>
    <message>
        <source>Reset config unsuccessful</source>
        <translation>Не удалось сбросить настройки</translation>
    </message>
</context>
<context>
    <name>DeviceLogin</name>
    <message>
        <source>Login Success</source>
        <translation>Вход выполнен</translation>
    </message>
</context>
<context>
    <name>ExportPanel</name>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 уже существует. Заменить?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>Не удалось записать %1: %2</translation>
    </message>
</context>
<context>
    <name>LoginPanel</name>
    <message>
        <source>Use for every ONVIF device in the list (site password)</source>
        <translation>Использовать для всех устройств ONVIF в списке (пароль объекта)</translation>
    </message>
</context>
<context>
    <name>MaintenancePanel</name>
    <message>
        <source>How far should the ticked ONVIF devices be reset? Soft keeps their network settings; Hard resets those too, so a device may come back at another address.</source>
        <translation>Насколько сбросить отмеченные устройства ONVIF? Мягкий сброс сохраняет их сетевые настройки; полный сбрасывает и их, поэтому устройство может вернуться с другим адресом.</translation>
    </message>
    <message>
        <source>Soft</source>
        <translation>Мягкий</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>Полный</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
</TS>
