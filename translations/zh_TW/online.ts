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
    <message>
        <source>Not included: one online upgrade takes at most 64 devices</source>
        <translation>未包含：一次線上升級最多處理 64 台裝置</translation>
    </message>
    <message>
        <source>Devices are still being upgraded. Start the online upgrade again when they have finished.</source>
        <translation>裝置仍在升級中。請在升級完成後再次開始線上升級。</translation>
    </message>
    <message>
        <source>No update server is set. Set UpdateServer (host:port) in section [Online] of Config.ini.</source>
        <translation>未設定升級伺服器。請在 Config.ini 的 [Online] 區段中設定 UpdateServer（主機:連接埠）。</translation>
    </message>
    <message>
        <source>The update server setting must be host:port, not:</source>
        <translation>升級伺服器設定必須為 主機:連接埠，而不是：</translation>
    </message>
    <message>
        <source>The folder for downloaded programs cannot be emptied or created:</source>
        <translation>無法清空或建立存放下載程式的資料夾：</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
</TS>
