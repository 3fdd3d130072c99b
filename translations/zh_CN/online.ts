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
</context>
</TS>
