<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>LeftWidget</name>
    <message>
        <source>Newest</source>
        <translation>已是最新版本</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>逾時</translation>
    </message>
    <message>
        <source>NetworkError</source>
        <translation>網路錯誤</translation>
    </message>
    <message>
        <source>ServerError</source>
        <translation>伺服器錯誤</translation>
    </message>
    <message>
        <source>ServerUNAvailable</source>
        <translation>伺服器無法使用</translation>
    </message>
    <message>
        <source>ParamError</source>
        <translation>參數錯誤</translation>
    </message>
    <message>
        <source>NotFound</source>
        <translation>找不到</translation>
    </message>
    <message>
        <source>UnKnown</source>
        <translation>未知錯誤</translation>
    </message>
    <message>
        <source>DownLoadSuccess</source>
        <translation>下載成功</translation>
    </message>
    <message>
        <source>DownProcess</source>
        <translation>下載進度</translation>
    </message>
    <message>
        <source>Download the program fails</source>
        <translation>程式下載失敗</translation>
    </message>
    <message>
        <source>Please Select a Device</source>
        <translation>請選擇設備</translation>
    </message>
    <message>
        <source>Failed to create directory</source>
        <translation>建立目錄失敗</translation>
    </message>
</context>
</TS>
