<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>QObject</name>
    <message>
        <source>NO.</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP位址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>連接埠</translation>
    </message>
    <message>
        <source>Destribe</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Mac Address</source>
        <translation>MAC位址</translation>
    </message>
    <message>
        <source>CloudID</source>
        <translation>雲端ID</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>UnSelect All</source>
        <translation>全不選</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜尋</translation>
    </message>
    <message>
        <source>AddDevice</source>
        <translation>新增裝置</translation>
    </message>
    <message>
        <source>Web</source>
        <translation>網頁</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>重新啟動</translation>
    </message>
    <message>
        <source>ResetConfig</source>
        <translation>恢復原廠</translation>
    </message>
    <message>
        <source>AutoconfigIP</source>
        <translation>自動配置IP</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>FileName：</source>
        <translation>檔案名稱：</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>瀏覽</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>升級</translation>
    </message>
    <message>
        <source>OnlineUpgrade:</source>
        <translation>線上升級：</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Devices in the list are still being reset or upgraded. Search again when they have finished.</source>
        <translation>清單中的裝置仍在恢復原廠設定或升級，請在完成後再搜尋。</translation>
    </message>
    <message>
        <source>The search reached its limit: %1 devices are listed, and more devices may have answered than the list shows.</source>
        <translation>搜尋已達到上限：已列出 %1 台設備，可能還有更多設備應答但未在列表中顯示。</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>Import Plan</source>
        <translation>匯入規劃</translation>
    </message>
    <message>
        <source>Address Plan</source>
        <translation>位址規劃</translation>
    </message>
    <message>
        <source>Filter by address, MAC, cloud ID, version or date</source>
        <translation>依位址、MAC、雲端ID、版本或日期篩選</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
</context>
</TS>
