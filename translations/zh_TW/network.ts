<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>netParamWidget</name>
    <message>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <source>IP Address：</source>
        <translation>IP位址：</translation>
    </message>
    <message>
        <source>Subnet Mask：</source>
        <translation>子網路遮罩：</translation>
    </message>
    <message>
        <source>Gateway：</source>
        <translation>閘道：</translation>
    </message>
    <message>
        <source>SameToPC</source>
        <translation>與電腦同網段</translation>
    </message>
    <message>
        <source>HTTPPort：</source>
        <translation>HTTP埠：</translation>
    </message>
    <message>
        <source>TCPPort：</source>
        <translation>TCP埠：</translation>
    </message>
    <message>
        <source>MAC Address：</source>
        <translation>MAC位址：</translation>
    </message>
    <message>
        <source>CloudID：</source>
        <translation>雲端ID：</translation>
    </message>
    <message>
        <source>Version：</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>Date：</source>
        <translation>日期：</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Advance</source>
        <translation>進階</translation>
    </message>
    <message>
        <source>adminPsw：</source>
        <translation>admin密碼：</translation>
    </message>
</context>
<context>
    <name>NetParamWidget</name>
    <message>
        <source>The password is longer than 32 bytes, more than a device takes. Nothing was written.</source>
        <translation>密碼長於 32 位元組，超出裝置可接受的長度。未寫入任何內容。</translation>
    </message>
    <message>
        <source>The known devices file cannot be read</source>
        <translation>已知裝置檔案無法讀取</translation>
    </message>
    <message>
        <source>The device did not prove it knows the password</source>
        <translation>裝置未能證明其知道密碼</translation>
    </message>
    <message>
        <source>The device&apos;s key has changed</source>
        <translation>裝置金鑰已變更</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Set Gateway Failed</source>
        <translation>設定閘道失敗</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>儲存成功</translation>
    </message>
    <message>
        <source>Save successful, and will work after restart?</source>
        <translation>儲存成功，重新啟動後生效，是否立即重新啟動？</translation>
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
        <source>Set Config Timeout</source>
        <translation>設定組態逾時</translation>
    </message>
    <message>
        <source>Set Config Fail</source>
        <translation>設定組態失敗</translation>
    </message>
    <message>
        <source>No running network interface with an IPv4 address was found.</source>
        <translation>找不到已啟用且具有IPv4位址的網路介面。</translation>
    </message>
    <message>
        <source>Every address in the PC's segment answered; none is free.</source>
        <translation>電腦所在網段的所有位址皆有回應，沒有閒置位址。</translation>
    </message>
    <message>
        <source>The reachability probe could not run, so no address can be proposed.</source>
        <translation>無法進行連通性探測，因此無法建議位址。</translation>
    </message>
    <message>
        <source>Network is error</source>
        <translation>網路錯誤</translation>
    </message>
    <message>
        <source>System is busying</source>
        <translation>系統忙碌</translation>
    </message>
    <message>
        <source>Login timeout</source>
        <translation>登入逾時</translation>
    </message>
    <message>
        <source>Password is error</source>
        <translation>密碼錯誤</translation>
    </message>
    <message>
        <source>The user is not existed</source>
        <translation>使用者不存在</translation>
    </message>
    <message>
        <source>The user is locked</source>
        <translation>使用者已被鎖定</translation>
    </message>
    <message>
        <source>The user is in blacklist</source>
        <translation>使用者在黑名單中</translation>
    </message>
    <message>
        <source>The user has logined</source>
        <translation>使用者已登入</translation>
    </message>
    <message>
        <source>Cann't find the device</source>
        <translation>找不到裝置</translation>
    </message>
    <message>
        <source>Unknow Error</source>
        <translation>未知錯誤</translation>
    </message>
    <message>
        <source>Admin Password is error</source>
        <translation>管理員密碼錯誤</translation>
    </message>
    <message>
        <source>No cloud ID</source>
        <translation>無雲端ID</translation>
    </message>
</context>
<context>
    <name>ModifyIP</name>
    <message>
        <source>ModifyIP</source>
        <translation>批次修改IP</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <source>BeginIP:</source>
        <translation>起始IP:</translation>
    </message>
    <message>
        <source>Mask:</source>
        <translation>遮罩:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>閘道:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>BatchAddressPanel</name>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Need to choose more than two devices!</source>
        <translation>至少需要選擇兩台裝置！</translation>
    </message>
    <message>
        <source>IP address shortage!</source>
        <translation>IP位址不足！</translation>
    </message>
    <message>
        <source>Set Gateway Failed</source>
        <translation>設定閘道失敗</translation>
    </message>
    <message>
        <source>Please check the user name password is correct!</source>
        <translation>請檢查使用者名稱和密碼是否正確！</translation>
    </message>
    <message>
        <source>Write these addresses to %1 devices (mask %2, gateway %3)?</source>
        <translation>將這些位址寫入 %1 台設備（遮罩 %2，閘道 %3）？</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>寫入</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>AdvanceDlg</name>
    <message>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>DNS1</source>
        <translation>DNS1</translation>
    </message>
    <message>
        <source>DNS2</source>
        <translation>DNS2</translation>
    </message>
    <message>
        <source>SameToPC</source>
        <translation>與電腦相同</translation>
    </message>
    <message>
        <source>PhoneInfo</source>
        <translation>手機存取</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>啟用</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>埠</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>DDNSType</source>
        <translation>DDNS類型</translation>
    </message>
    <message>
        <source>Regsiter</source>
        <translation>註冊</translation>
    </message>
    <message>
        <source>IsOnline</source>
        <translation>是否線上</translation>
    </message>
    <message>
        <source>DomainName</source>
        <translation>網域名稱</translation>
    </message>
    <message>
        <source>DDNSName</source>
        <translation>使用者名稱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>ServerName</source>
        <translation>伺服器名稱</translation>
    </message>
    <message>
        <source>ServerPort</source>
        <translation>伺服器埠</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>無線</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CAdvanceDlg</name>
    <message>
        <source>Advance</source>
        <translation>進階</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>詢問</translation>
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
        <source>Save successful, and will work after restart?</source>
        <translation>儲存成功，重新啟動後生效，是否立即重新啟動？</translation>
    </message>
    <message>
        <source>%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.</source>
        <translation>%1 必須是IPv4位址：由點分隔的四個0到255之間的數字。</translation>
    </message>
    <message>
        <source>%1 must be a port: a number from 0 to 65535.</source>
        <translation>%1 必須是埠：0到65535之間的數字。</translation>
    </message>
    <message>
        <source>No registration page is known for the DDNS provider "%1".</source>
        <translation>沒有DDNS服務商「%1」的註冊頁面。</translation>
    </message>
    <message>
        <source>The registration page of "%1" is not configured: set its host in section [DDNS] of Config.ini.</source>
        <translation>「%1」的註冊頁面未設定：請在Config.ini的[DDNS]區段中設定其主機。</translation>
    </message>
    <message>
        <source>The registration host of "%1" in Config.ini is not a host name or address (host or host:port).</source>
        <translation>Config.ini中「%1」的註冊主機不是主機名稱或位址（主機或主機:埠）。</translation>
    </message>
    <message>
        <source>The device's WiFi settings could not be read.</source>
        <translation>無法讀取裝置的無線設定。</translation>
    </message>
    <message>
        <source>Get Ability Failed.</source>
        <translation>取得裝置能力失敗。</translation>
    </message>
    <message>
        <source>Get DNS Config Failed.</source>
        <translation>取得DNS設定失敗。</translation>
    </message>
    <message>
        <source>Get Mobile Config Failed.</source>
        <translation>取得手機存取設定失敗。</translation>
    </message>
    <message>
        <source>Get DDNS ABility Failed.</source>
        <translation>取得DDNS類型失敗。</translation>
    </message>
    <message>
        <source>Get DDNS Config Failed.</source>
        <translation>取得DDNS設定失敗。</translation>
    </message>
    <message>
        <source>Set DNS Config Failed.</source>
        <translation>設定DNS失敗。</translation>
    </message>
    <message>
        <source>Set Mobile Config Failed.</source>
        <translation>設定手機存取失敗。</translation>
    </message>
    <message>
        <source>Set DDNS Config Failed.</source>
        <translation>設定DDNS失敗。</translation>
    </message>
    <message>
        <source>Set WIFI Config Failed.</source>
        <translation>設定無線失敗。</translation>
    </message>
    <message>
        <source>Set DHCP Config Failed.</source>
        <translation>設定DHCP失敗。</translation>
    </message>
    <message>
        <source>Apply to ticked devices</source>
        <translation>套用到勾選的裝置</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>Mobile port</source>
        <translation>手機埠</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>Tick the settings to apply first.</source>
        <translation>請先勾選要套用的設定。</translation>
    </message>
    <message>
        <source>Tick the devices to apply the settings to in the device list first.</source>
        <translation>請先在裝置清單中勾選要套用設定的裝置。</translation>
    </message>
    <message>
        <source>Settings applied to %1 of %2 devices; the status column tells how each one went.</source>
        <translation>設定已套用到 %2 台裝置中的 %1 台；各裝置的結果見狀態欄。</translation>
    </message>
    <message>
        <source>Saved: %1.</source>
        <translation>已儲存：%1。</translation>
    </message>
    <message>
        <source>Nothing was changed, so nothing was written.</source>
        <translation>沒有變更，因此未寫入任何內容。</translation>
    </message>
    <message>
        <source>mobile port</source>
        <translation>手機埠</translation>
    </message>
    <message>
        <source>WiFi</source>
        <translation>WiFi</translation>
    </message>
    <message>
        <source>WiFi DHCP</source>
        <translation>WiFi DHCP</translation>
    </message>
</context>
<context>
    <name>Frame</name>
    <message>
        <source>Frame</source>
        <translation>框架</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜尋</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>啟用</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>SSID</source>
        <translation>SSID</translation>
    </message>
    <message>
        <source>EncrypType</source>
        <translation>加密類型</translation>
    </message>
    <message>
        <source>KeyType</source>
        <translation>金鑰類型</translation>
    </message>
    <message>
        <source>PPPoEPassword</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>IPAddress</source>
        <translation>IP位址</translation>
    </message>
    <message>
        <source>NetMask</source>
        <translation>子網路遮罩</translation>
    </message>
    <message>
        <source>DefaultGateway</source>
        <translation>預設閘道</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SysNetWifiDlg</name>
    <message>
        <source>Wifi Settings</source>
        <translation>無線設定</translation>
    </message>
    <message>
        <source>SSID</source>
        <translation>SSID</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>認證方式</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>訊號</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>十六進位</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.</source>
        <translation>%1 必須是IPv4位址：由點分隔的四個0到255之間的數字。</translation>
    </message>
    <message>
        <source>Set Gateway Failed</source>
        <translation>設定閘道失敗</translation>
    </message>
    <message>
        <source>No Signal</source>
        <translation>無訊號</translation>
    </message>
    <message>
        <source>Very Low</source>
        <translation>很弱</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>弱</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>良好</translation>
    </message>
    <message>
        <source>Very Good</source>
        <translation>很好</translation>
    </message>
    <message>
        <source>Excellent</source>
        <translation>極好</translation>
    </message>
    <message>
        <source>Please select the devices to configure(Same type)</source>
        <translation>請選擇要設定的裝置（同類型）</translation>
    </message>
    <message>
        <source>No Power</source>
        <translation>沒有權限</translation>
    </message>
    <message>
        <source>Get Config failed!</source>
        <translation>取得設定失敗！</translation>
    </message>
</context>
<context>
    <name>SettingsCopy</name>
    <message>
        <source>Copying settings...</source>
        <translation>正在複製設定...</translation>
    </message>
    <message>
        <source>Settings copied; they work after a restart</source>
        <translation>設定已複製，重新啟動後生效</translation>
    </message>
    <message>
        <source>Settings already the same</source>
        <translation>設定已相同</translation>
    </message>
    <message>
        <source>Settings copied</source>
        <translation>設定已複製</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>mobile port</source>
        <translation>手機埠</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>(not offered by the device: %1)</source>
        <translation>（裝置不支援：%1）</translation>
    </message>
</context>
<context>
    <name>AddressPlanFile</name>
    <message>
        <source>Line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>the file holds no header line</source>
        <translation>檔案沒有標題列</translation>
    </message>
    <message>
        <source>the column %1 is named twice</source>
        <translation>欄 %1 出現了兩次</translation>
    </message>
    <message>
        <source>the header names no column %1</source>
        <translation>標題列中沒有欄 %1</translation>
    </message>
    <message>
        <source>the file lists no device</source>
        <translation>檔案中沒有裝置</translation>
    </message>
    <message>
        <source>%1 fields where the header has %2</source>
        <translation>有 %1 個欄位，而標題列有 %2 個</translation>
    </message>
    <message>
        <source>MAC %1 is not a MAC address (six pairs of hexadecimal digits)</source>
        <translation>MAC %1 不是 MAC 位址（六組十六進位數字）</translation>
    </message>
    <message>
        <source>%1 %2 is not an IPv4 address (four numbers 0-255)</source>
        <translation>%1 %2 不是 IPv4 位址（四個 0-255 的數字）</translation>
    </message>
    <message>
        <source>Mask %1 is not a subnet mask</source>
        <translation>遮罩 %1 不是子網路遮罩</translation>
    </message>
    <message>
        <source>IP %1 is the network or broadcast address of its subnet</source>
        <translation>IP %1 是其子網路的網路位址或廣播位址</translation>
    </message>
    <message>
        <source>Gateway %1 is outside the subnet of %2</source>
        <translation>閘道 %1 不在 %2 的子網路內</translation>
    </message>
    <message>
        <source>Gateway %1 is the device's own address</source>
        <translation>閘道 %1 是裝置自身的位址</translation>
    </message>
    <message>
        <source>%1 %2 is not a port (1 to 65535)</source>
        <translation>%1 %2 不是連接埠（1 到 65535）</translation>
    </message>
    <message>
        <source>MAC %1 is already planned on line %2</source>
        <translation>MAC %1 已在第 %2 行規劃</translation>
    </message>
    <message>
        <source>IP %1 is already planned on line %2</source>
        <translation>IP %1 已在第 %2 行規劃</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>無法讀取 %1：%2</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>檔案大於 %1 位元組</translation>
    </message>
</context>
<context>
    <name>CommissionDialog</name>
    <message>
        <source>Type the first address, the mask and the gateway, then press Plan.</source>
        <translation>輸入起始位址、遮罩和閘道，然後按「規劃」。</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>Not found by the search: %1</source>
        <translation>搜尋未找到：%1</translation>
    </message>
    <message>
        <source>Address plan</source>
        <translation>位址規劃</translation>
    </message>
    <message>
        <source>First address</source>
        <translation>起始位址</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>遮罩</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>閘道</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>規劃</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Present address</source>
        <translation>目前位址</translation>
    </message>
    <message>
        <source>Planned address</source>
        <translation>規劃位址</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>檢查</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>結果</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>驗證</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>The first address and the mask must be IPv4 addresses (four numbers 0-255).</source>
        <translation>起始位址和遮罩必須是 IPv4 位址（四個 0-255 的數字）。</translation>
    </message>
    <message>
        <source>The gateway must be an IPv4 address (four numbers 0-255).</source>
        <translation>閘道必須是 IPv4 位址（四個 0-255 的數字）。</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Write the planned addresses to %1 devices?</source>
        <translation>將規劃的位址寫入 %1 台裝置？</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>寫入</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>%1 of %2 devices answer at their planned address.</source>
        <translation>%2 台裝置中有 %1 台在規劃的位址上回應。</translation>
    </message>
    <message>
        <source>The listed devices and the gateway hold the other addresses.</source>
        <translation>其餘位址已被清單中的設備和閘道佔用。</translation>
    </message>
    <message>
        <source>%1 addresses answered the probe and were passed over (%2 to %3): other hosts use them, or something on the network answers for every address.</source>
        <translation>%1 個位址回應了探測，已略過（%2 至 %3）：這些位址被其他主機使用，或網路上有設備應答所有位址。</translation>
    </message>
    <message>
        <source>Whether the planned address is free: not held by a listed device or the gateway, not planned twice, and silent to a probe on the network.</source>
        <translation>計劃位址是否空閒：未被清單中的設備或閘道佔用、未重複計劃，且網路探測無應答。</translation>
    </message>
</context>
<context>
    <name>CommissionPanel</name>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Tick the devices to plan addresses for.</source>
        <translation>請勾選要規劃位址的裝置。</translation>
    </message>
    <message>
        <source>Import Plan</source>
        <translation>匯入規劃</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>……另有 %1 條</translation>
    </message>
    <message>
        <source>The file lists no device.</source>
        <translation>檔案中沒有裝置。</translation>
    </message>
    <message>
        <source>%1 cannot be used; nothing is written.</source>
        <translation>無法使用 %1；未寫入任何內容。</translation>
    </message>
</context>
<context>
    <name>CommissionPlan</name>
    <message>
        <source>%1 is not an IPv4 address</source>
        <translation>%1 不是 IPv4 位址</translation>
    </message>
    <message>
        <source>not probed yet</source>
        <translation>尚未探測</translation>
    </message>
    <message>
        <source>free</source>
        <translation>閒置</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>不變</translation>
    </message>
    <message>
        <source>%1 is held by the device %2</source>
        <translation>%1 已被裝置 %2 佔用</translation>
    </message>
    <message>
        <source>%1 is planned for another device too</source>
        <translation>%1 也被規劃給了另一台裝置</translation>
    </message>
    <message>
        <source>%1 answers on the network: in use</source>
        <translation>%1 在網路上有回應：已被使用</translation>
    </message>
    <message>
        <source>the probe could not run</source>
        <translation>無法進行探測</translation>
    </message>
    <message>
        <source>%1 is not a host address of the subnet, or is the gateway</source>
        <translation>%1 不是該子網路的主機位址，或者是閘道</translation>
    </message>
    <message>
        <source>written</source>
        <translation>已寫入</translation>
    </message>
    <message>
        <source>saved; takes effect after a restart</source>
        <translation>已儲存；重新啟動後生效</translation>
    </message>
    <message>
        <source>refused (%1)</source>
        <translation>被拒絕（%1）</translation>
    </message>
    <message>
        <source>answers</source>
        <translation>有回應</translation>
    </message>
    <message>
        <source>did not answer</source>
        <translation>無回應</translation>
    </message>
    <message>
        <source>answers at %1</source>
        <translation>在 %1 回應</translation>
    </message>
    <message>
        <source>Every planned address is free.</source>
        <translation>所有規劃的位址均閒置。</translation>
    </message>
    <message>
        <source>No device to plan.</source>
        <translation>沒有要規劃的裝置。</translation>
    </message>
    <message>
        <source>The start address, mask and gateway do not form a subnet with the start address as a host.</source>
        <translation>起始位址、遮罩和閘道不能構成以起始位址為主機的子網路。</translation>
    </message>
    <message>
        <source>The subnet has too few free addresses from the start address on.</source>
        <translation>從起始位址起，該子網路的閒置位址不足。</translation>
    </message>
    <message>
        <source>The probe could not run, so the planned addresses were not checked.</source>
        <translation>無法進行探測，因此未檢查規劃的位址。</translation>
    </message>
    <message>
        <source>Some planned addresses are taken; nothing is written.</source>
        <translation>部分規劃的位址已被佔用；未寫入任何內容。</translation>
    </message>
</context>
<context>
    <name>OnvifDeviceView</name>
    <message>
        <source>Set time from this PC</source>
        <translation>從此電腦設定時間</translation>
    </message>
    <message>
        <source>Sets the device clock to this PC&apos;s time (UTC).</source>
        <translation>將裝置時鐘設為本電腦的時間（UTC）。</translation>
    </message>
    <message>
        <source>RTSP addresses:</source>
        <translation>RTSP 位址：</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Reading the camera&apos;s streams and picture...</source>
        <translation>正在讀取攝影機的串流和畫面...</translation>
    </message>
    <message>
        <source>The device offers no media profile.</source>
        <translation>裝置未提供媒體設定檔。</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The device clock now shows this PC&apos;s time.</source>
        <translation>裝置時鐘已與本電腦時間一致。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>OnvifAdvanceDlg</name>
    <message>
        <source>DNS1</source>
        <translation>DNS1</translation>
    </message>
    <message>
        <source>DNS2</source>
        <translation>DNS2</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>Advanced settings</source>
        <translation>進階設定</translation>
    </message>
    <message>
        <source>NTP servers</source>
        <translation>NTP 伺服器</translation>
    </message>
    <message>
        <source>Addresses or host names, separated by spaces</source>
        <translation>位址或主機名稱，以空格分隔</translation>
    </message>
    <message>
        <source>Host name</source>
        <translation>主機名稱</translation>
    </message>
    <message>
        <source>PhoneInfo</source>
        <translation>手機存取</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>無線</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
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
        <source>Save Success</source>
        <translation>儲存成功</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be used here.</source>
        <translation>此處不能使用「%1」。</translation>
    </message>
</context>
<context>
    <name>SettingsChecks</name>
    <message>
        <source>%1 may have at most %2 bytes</source>
        <translation>%1 最多只能有 %2 個位元組</translation>
    </message>
    <message>
        <source>%1 must not hold control characters</source>
        <translation>%1 不能包含控制字元</translation>
    </message>
    <message>
        <source>%1 must be a server&apos;s address, not %2</source>
        <translation>%1 必須是伺服器位址，不能是 %2</translation>
    </message>
    <message>
        <source>%1 must be a port from 1 to 65535, not %2</source>
        <translation>%1 必須是 1 到 65535 之間的連接埠，不能是 %2</translation>
    </message>
    <message>
        <source>%1 must be a subnet mask (ones, then zeros: /1 to /30), not %2</source>
        <translation>%1 必須是子網路遮罩（先 1 後 0：/1 到 /30），不能是 %2</translation>
    </message>
</context>
</TS>
