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
    <message>
        <source>Type</source>
        <translation>類型</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>Logging in...</source>
        <translation>正在登入...</translation>
    </message>
    <message>
        <source>An ONVIF device, logged in as %1.</source>
        <translation>ONVIF 裝置，已以 %1 登入。</translation>
    </message>
    <message>
        <source>%1; plain HTTP</source>
        <translation>%1；明文 HTTP</translation>
    </message>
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
        <source>The search reached its limit: %1 devices are listed, and more devices may have answered than the list shows.</source>
        <translation>搜尋已達到上限：已列出 %1 台設備，可能還有更多設備應答但未在列表中顯示。</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>本協定</translation>
    </message>
    <message>
        <source>More devices answered from %1 than one address may add (SearchAnswersPerSource); the rest of its answers are not listed.</source>
        <translation>來自 %1 的應答裝置超過了單一位址可加入的數量（SearchAnswersPerSource）；其餘應答未列出。</translation>
    </message>
</context>
<context>
    <name>SearchPanel</name>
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
        <source>Ranges, e.g. 10.1.2.1-254, 10.1.3.0/24</source>
        <translation>位址範圍，例如 10.1.2.1-254, 10.1.3.0/24</translation>
    </message>
    <message>
        <source>The search is also sent to each of these addresses (at most %1): addresses, ranges FIRST-LAST and networks ADDRESS/BITS, separated by commas. Leave empty to search the local network only.</source>
        <translation>搜尋也會傳送到這些位址中的每一個（最多 %1 個）：位址、範圍 起始-結束 和網路 位址/位元數，以逗號分隔。留空則只搜尋本地網路。</translation>
    </message>
    <message>
        <source>Stop (%1 s)</source>
        <translation>停止（%1 秒）</translation>
    </message>
    <message>
        <source>The search ranges cannot be used: %1</source>
        <translation>無法使用搜尋範圍：%1</translation>
    </message>
    <message>
        <source>An ONVIF device: double-click to log in. Once logged in it can be ticked.</source>
        <translation>ONVIF 裝置：按兩下登入。登入後即可勾選。</translation>
    </message>
</context>
<context>
    <name>SearchRanges</name>
    <message>
        <source>'%1': %2 is not a device address</source>
        <translation>「%1」：%2 不是裝置位址</translation>
    </message>
    <message>
        <source>'%1' is not an address, a range FIRST-LAST or a network ADDRESS/BITS</source>
        <translation>「%1」不是位址、範圍 起始-結束 或網路 位址/位元數</translation>
    </message>
    <message>
        <source>'%1': the last address comes before the first</source>
        <translation>「%1」：結束位址在起始位址之前</translation>
    </message>
    <message>
        <source>'%1': the network needs 8 to 32 bits after the slash</source>
        <translation>「%1」：網路的斜線後需要 8 到 32 位元</translation>
    </message>
    <message>
        <source>an empty entry between commas</source>
        <translation>逗號之間有空項目</translation>
    </message>
    <message>
        <source>more than %1 addresses in all</source>
        <translation>總共超過 %1 個位址</translation>
    </message>
</context>
<context>
    <name>DeviceKind</name>
    <message>
        <source>ONVIF devices have no such setting</source>
        <translation>ONVIF 裝置沒有此設定</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>No Login</source>
        <translation>未登入</translation>
    </message>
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
<context>
    <name>SearchMarks</name>
    <message>
        <source>MAC conflict</source>
        <translation>MAC 衝突</translation>
    </message>
    <message>
        <source>Address mismatch</source>
        <translation>位址不符</translation>
    </message>
    <message>
        <source>Not where pinned</source>
        <translation>不在固定位址</translation>
    </message>
    <message>
        <source>More than one answer announces the MAC %1: another host may be answering in this device's name. Log in only to the device whose key is the one pinned.</source>
        <translation>有多個應答聲明 MAC %1：可能有其他主機冒充此裝置應答。請只登入金鑰與已固定金鑰一致的裝置。</translation>
    </message>
    <message>
        <source>This answer came from %1 but announces the address %2: another host may be answering in this device's name.</source>
        <translation>此應答來自 %1，卻聲明位址為 %2：可能有其他主機冒充此裝置應答。</translation>
    </message>
    <message>
        <source>The key of the device with the MAC %1 is pinned, and it was last logged in to at %2; this answer came from %3. Unless the device was moved, another host is answering in its name.</source>
        <translation>MAC 為 %1 的裝置金鑰已固定，上次登入時位於 %2；此應答來自 %3。除非裝置已被移動，否則是其他主機在冒充它應答。</translation>
    </message>
</context>
<context>
    <name>OnvifSession</name>
    <message>
        <source>%1 is reached over plain HTTP: anyone who captures the traffic can crack the password digest offline. Use HTTPS on the device where it offers it.</source>
        <translation>%1 透過明文 HTTP 存取：任何擷取流量的人都可以離線破解密碼摘要。如果裝置支援，請在裝置上使用 HTTPS。</translation>
    </message>
</context>
<context>
    <name>DeviceRowCells</name>
    <message>
        <source>... and %1 more</source>
        <translation>……另外還有 %1 台</translation>
    </message>
</context>
</TS>
