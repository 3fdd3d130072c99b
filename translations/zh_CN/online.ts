<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>LeftWidget</name>
    <message>
        <source>Newest</source>
        <translation>已是最新版本</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>超时</translation>
    </message>
    <message>
        <source>NetworkError</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>ServerError</source>
        <translation>服务器错误</translation>
    </message>
    <message>
        <source>ServerUNAvailable</source>
        <translation>服务器不可用</translation>
    </message>
    <message>
        <source>ParamError</source>
        <translation>参数错误</translation>
    </message>
    <message>
        <source>NotFound</source>
        <translation>未找到</translation>
    </message>
    <message>
        <source>UnKnown</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>DownLoadSuccess</source>
        <translation>下载成功</translation>
    </message>
    <message>
        <source>DownProcess</source>
        <translation>下载进度</translation>
    </message>
    <message>
        <source>Download the program fails</source>
        <translation>程序下载失败</translation>
    </message>
    <message>
        <source>Please Select a Device</source>
        <translation>请选择设备</translation>
    </message>
    <message>
        <source>Failed to create directory</source>
        <translation>创建目录失败</translation>
    </message>
    <message>
        <source>Not included: one online upgrade takes at most 64 devices</source>
        <translation>未包含：一次在线升级最多处理 64 台设备</translation>
    </message>
    <message>
        <source>Devices are still being upgraded. Start the online upgrade again when they have finished.</source>
        <translation>设备仍在升级中。请在升级完成后再次开始在线升级。</translation>
    </message>
    <message>
        <source>No update server is set. Set UpdateServer (host:port) in section [Online] of Config.ini.</source>
        <translation>未设置升级服务器。请在 Config.ini 的 [Online] 节中设置 UpdateServer（主机:端口）。</translation>
    </message>
    <message>
        <source>The update server setting must be host:port, not:</source>
        <translation>升级服务器设置必须为 主机:端口，而不是：</translation>
    </message>
    <message>
        <source>The folder for downloaded programs cannot be emptied or created:</source>
        <translation>无法清空或创建存放下载程序的文件夹：</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
</TS>
