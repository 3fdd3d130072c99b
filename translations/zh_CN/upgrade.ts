<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LeftWidget</name>
    <message>
        <source>Logo programs are for devices of Quillmark&apos;s own protocol; an ONVIF device takes a program file</source>
        <translation>Logo 程序仅适用于 Quillmark 自有协议的设备；ONVIF 设备请使用程序文件</translation>
    </message>
    <message>
        <source>Login Success</source>
        <translation>登录成功</translation>
    </message>
    <message>
        <source>Get Upgrade information failed</source>
        <translation>获取升级信息失败</translation>
    </message>
    <message>
        <source>Make Program Failed</source>
        <translation>生成升级程序失败</translation>
    </message>
    <message>
        <source>Start Upgrade</source>
        <translation>开始升级</translation>
    </message>
    <message>
        <source>Upgrade Failed</source>
        <translation>升级失败</translation>
    </message>
    <message>
        <source>Send Progress:</source>
        <translation>发送进度:</translation>
    </message>
    <message>
        <source>Upgrade Progress:</source>
        <translation>升级进度:</translation>
    </message>
    <message>
        <source>Special Firmware,Need Upgrade Twice</source>
        <translation>特殊固件，需要升级两次</translation>
    </message>
    <message>
        <source>Upgrade Success</source>
        <translation>升级成功</translation>
    </message>
    <message>
        <source>Upgrade Fail</source>
        <translation>升级失败</translation>
    </message>
    <message>
        <source>connect Failed:</source>
        <translation>连接失败:</translation>
    </message>
    <message>
        <source>select Failed:</source>
        <translation>等待失败:</translation>
    </message>
    <message>
        <source>recv Error:</source>
        <translation>接收错误:</translation>
    </message>
    <message>
        <source>Upgrade status connection closed</source>
        <translation>升级状态连接已关闭</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Choose a file to open</source>
        <translation>选择要打开的文件</translation>
    </message>
    <message>
        <source>Upgrade File(*.bin);;Logo Picture(*.gif *.jpg *.bmp);;Files(*.*)</source>
        <translation>升级文件(*.bin);;开机画面图片(*.gif *.jpg *.bmp);;所有文件(*.*)</translation>
    </message>
    <message>
        <source>Please Select a Program</source>
        <translation>请选择升级程序</translation>
    </message>
    <message>
        <source>The program file cannot be read:</source>
        <translation>无法读取升级程序文件:</translation>
    </message>
    <message>
        <source>The program file is empty:</source>
        <translation>升级程序文件为空:</translation>
    </message>
    <message>
        <source>The program file is larger than 2 GiB, more than a device takes:</source>
        <translation>升级程序文件大于 2 GiB，超出设备可接收的大小:</translation>
    </message>
    <message>
        <source>Devices are still being upgraded. Press Upgrade again when they have finished.</source>
        <translation>设备仍在升级中。请在升级结束后再按升级。</translation>
    </message>
    <message>
        <source>Devices are still being upgraded. A device whose upgrade is cut off keeps its old firmware or has to be upgraded again. Quit anyway?</source>
        <translation>设备仍在升级中。升级被中断的设备将保留旧固件或需要重新升级。仍要退出吗？</translation>
    </message>
    <message>
        <source>No enough memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>Invaild upgrade packet</source>
        <translation>无效的升级包</translation>
    </message>
    <message>
        <source>Some part upgrade fail</source>
        <translation>部分升级失败</translation>
    </message>
    <message>
        <source>Invalid hardware</source>
        <translation>硬件不匹配</translation>
    </message>
    <message>
        <source>Invalid vendor</source>
        <translation>厂商不匹配</translation>
    </message>
    <message>
        <source>Invalid compalible</source>
        <translation>兼容版本不匹配</translation>
    </message>
    <message>
        <source>Invalid version</source>
        <translation>版本无效</translation>
    </message>
    <message>
        <source>Invalid wifi drive</source>
        <translation>WiFi驱动无效</translation>
    </message>
    <message>
        <source>Unknow error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>This file is a picture, but only GIF, JPG and BMP pictures (named .gif, .jpg or .bmp) become a start-up logo; nothing was sent:</source>
        <translation>此文件是图片，但只有 GIF、JPG 和 BMP 图片（以 .gif、.jpg 或 .bmp 命名）才能作为开机画面；未发送任何内容：</translation>
    </message>
</context>
</TS>
