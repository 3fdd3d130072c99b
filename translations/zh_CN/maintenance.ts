<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LeftWidget</name>
    <message>
        <source>The known devices file cannot be read</source>
        <translation>已知设备文件无法读取</translation>
    </message>
    <message>
        <source>The device did not prove it knows the password</source>
        <translation>设备未能证明其知道密码</translation>
    </message>
    <message>
        <source>The device&apos;s key has changed</source>
        <translation>设备密钥已改变</translation>
    </message>
    <message>
        <source>Network is error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>System is busying</source>
        <translation>系统忙</translation>
    </message>
    <message>
        <source>Login timeout</source>
        <translation>登录超时</translation>
    </message>
    <message>
        <source>Password is error</source>
        <translation>密码错误</translation>
    </message>
    <message>
        <source>The user is not existed</source>
        <translation>用户不存在</translation>
    </message>
    <message>
        <source>The user is locked</source>
        <translation>用户已被锁定</translation>
    </message>
    <message>
        <source>The user is in blacklist</source>
        <translation>用户在黑名单中</translation>
    </message>
    <message>
        <source>Unknow Error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>The user has logined</source>
        <translation>用户已登录</translation>
    </message>
    <message>
        <source>Cann&apos;t find the device</source>
        <translation>找不到设备</translation>
    </message>
</context>
<context>
    <name>LoginDlg</name>
    <message>
        <source>The known devices file cannot be read</source>
        <translation>已知设备文件无法读取</translation>
    </message>
    <message>
        <source>The device did not prove it knows the password</source>
        <translation>设备未能证明其知道密码</translation>
    </message>
    <message>
        <source>The device at %1 is %2 (key %3), not %4, the device expected there. Another host may be posing as the device: do not log in unless you know why another device answers at this address. If the device was replaced, accept the new one with &quot;Accept the new key&quot; or with: quillmark-cli trust %1</source>
        <translation>%1 上的设备是 %2（密钥 %3），而不是预期在该地址的设备 %4。可能有其他主机冒充该设备：除非您知道为何该地址由另一台设备应答，否则请勿登录。如果设备已被更换，请用“接受新密钥”或以下命令接受新设备：quillmark-cli trust %1</translation>
    </message>
    <message>
        <source>The file of known device keys cannot be read: %1. Without it no device can be told from a host posing as it, so no session is opened. Repair or move the file, or set KnownDevicesFile to another one.</source>
        <translation>无法读取已知设备密钥文件：%1。没有它就无法区分设备与冒充它的主机，因此不会打开任何会话。请修复或移走该文件，或将 KnownDevicesFile 设为另一个文件。</translation>
    </message>
    <message>
        <source>The device&apos;s key has changed</source>
        <translation>设备密钥已改变</translation>
    </message>
    <message>
        <source>Accept the new key</source>
        <translation>接受新密钥</translation>
    </message>
    <message>
        <source>The new key could not be accepted: %1</source>
        <translation>无法接受新密钥：%1</translation>
    </message>
    <message>
        <source>Device %1 at %2 shows a key (%3) other than the one pinned when it was first seen (%4). Another host may be posing as the device: do not log in unless you know why the key changed. If the device was reset or replaced, accept its new key with &quot;Accept the new key&quot; or with: quillmark-cli trust %2</source>
        <translation>%2 上的设备 %1 出示的密钥（%3）与首次见到时固定的密钥（%4）不同。可能有其他主机冒充该设备：除非您知道密钥改变的原因，否则请勿登录。如果设备已被复位或更换，请用“接受新密钥”或以下命令接受其新密钥：quillmark-cli trust %2</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>The user name may have at most %1 characters.</source>
        <translation>用户名最多 %1 个字符。</translation>
    </message>
    <message>
        <source>The password may have at most %1 characters.</source>
        <translation>密码最多 %1 个字符。</translation>
    </message>
    <message>
        <source>The address may have at most %1 characters.</source>
        <translation>地址最多 %1 个字符。</translation>
    </message>
    <message>
        <source>The port must be a number from 0 to 65535.</source>
        <translation>端口必须是 0 到 65535 之间的数字。</translation>
    </message>
    <message>
        <source>Network is error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>System is busying</source>
        <translation>系统忙</translation>
    </message>
    <message>
        <source>Login timeout</source>
        <translation>登录超时</translation>
    </message>
    <message>
        <source>Password is error</source>
        <translation>密码错误</translation>
    </message>
    <message>
        <source>The user is not existed</source>
        <translation>用户不存在</translation>
    </message>
    <message>
        <source>The user is locked</source>
        <translation>用户已被锁定</translation>
    </message>
    <message>
        <source>The user is in blacklist</source>
        <translation>用户在黑名单中</translation>
    </message>
    <message>
        <source>Unknow Error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>The user has logined.</source>
        <translation>用户已登录。</translation>
    </message>
    <message>
        <source>Cann&apos;t find the device.</source>
        <translation>找不到设备。</translation>
    </message>
</context>
<context>
    <name>MaintenancePanel</name>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>No Login</source>
        <translation>未登录</translation>
    </message>
    <message>
        <source>Reboot Success</source>
        <translation>重启成功</translation>
    </message>
    <message>
        <source>Reboot Failed</source>
        <translation>重启失败</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Reboot %1 devices?</source>
        <translation>重启 %1 台设备？</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>Reset %1 devices to factory settings?</source>
        <translation>将 %1 台设备恢复出厂设置？</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>恢复出厂</translation>
    </message>
    <message>
        <source>No web browser could be opened for:</source>
        <translation>无法打开网页浏览器：</translation>
    </message>
</context>
<context>
    <name>DeviceMaintenance</name>
    <message>
        <source>Login Success</source>
        <translation>登录成功</translation>
    </message>
    <message>
        <source>Reset Config Success</source>
        <translation>恢复出厂设置成功</translation>
    </message>
    <message>
        <source>Reset config unsuccessful</source>
        <translation>恢复出厂设置失败</translation>
    </message>
</context>
<context>
    <name>DeviceLogin</name>
    <message>
        <source>Login Success</source>
        <translation>登录成功</translation>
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
        <translation>%1 已存在。是否替换？</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
</context>
<context>
    <name>LoginPanel</name>
    <message>
        <source>Use for every ONVIF device in the list (site password)</source>
        <translation>用于列表中的所有 ONVIF 设备（站点密码）</translation>
    </message>
</context>
<context>
    <name>MaintenancePanel</name>
    <message>
        <source>How far should the ticked ONVIF devices be reset? Soft keeps their network settings; Hard resets those too, so a device may come back at another address.</source>
        <translation>要将勾选的 ONVIF 设备重置到什么程度？软重置保留其网络设置；硬重置连网络设置一起重置，设备可能以其他地址重新出现。</translation>
    </message>
    <message>
        <source>Soft</source>
        <translation>软重置</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>硬重置</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
