<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>LeftWidget</name>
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
        <source>Unknow Error</source>
        <translation>未知錯誤</translation>
    </message>
    <message>
        <source>The user has logined</source>
        <translation>使用者已登入</translation>
    </message>
    <message>
        <source>Cann&apos;t find the device</source>
        <translation>找不到裝置</translation>
    </message>
</context>
<context>
    <name>LoginDlg</name>
    <message>
        <source>The known devices file cannot be read</source>
        <translation>已知裝置檔案無法讀取</translation>
    </message>
    <message>
        <source>The device did not prove it knows the password</source>
        <translation>裝置未能證明其知道密碼</translation>
    </message>
    <message>
        <source>The device at %1 is %2 (key %3), not %4, the device expected there. Another host may be posing as the device: do not log in unless you know why another device answers at this address. If the device was replaced, accept the new one with &quot;Accept the new key&quot; or with: quillmark-cli trust %1</source>
        <translation>%1 上的裝置是 %2（金鑰 %3），而不是預期在該位址的裝置 %4。可能有其他主機冒充該裝置：除非您知道為何該位址由另一台裝置應答，否則請勿登入。如果裝置已被更換，請用「接受新金鑰」或以下指令接受新裝置：quillmark-cli trust %1</translation>
    </message>
    <message>
        <source>The file of known device keys cannot be read: %1. Without it no device can be told from a host posing as it, so no session is opened. Repair or move the file, or set KnownDevicesFile to another one.</source>
        <translation>無法讀取已知裝置金鑰檔案：%1。沒有它就無法區分裝置與冒充它的主機，因此不會開啟任何工作階段。請修復或移走該檔案，或將 KnownDevicesFile 設為另一個檔案。</translation>
    </message>
    <message>
        <source>The device&apos;s key has changed</source>
        <translation>裝置金鑰已變更</translation>
    </message>
    <message>
        <source>Accept the new key</source>
        <translation>接受新金鑰</translation>
    </message>
    <message>
        <source>The new key could not be accepted: %1</source>
        <translation>無法接受新金鑰：%1</translation>
    </message>
    <message>
        <source>Device %1 at %2 shows a key (%3) other than the one pinned when it was first seen (%4). Another host may be posing as the device: do not log in unless you know why the key changed. If the device was reset or replaced, accept its new key with &quot;Accept the new key&quot; or with: quillmark-cli trust %2</source>
        <translation>%2 上的裝置 %1 出示的金鑰（%3）與首次見到時固定的金鑰（%4）不同。可能有其他主機冒充該裝置：除非您知道金鑰變更的原因，否則請勿登入。如果裝置已被重設或更換，請用「接受新金鑰」或以下指令接受其新金鑰：quillmark-cli trust %2</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登入</translation>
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
        <source>User Name</source>
        <translation>使用者名稱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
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
        <translation>錯誤</translation>
    </message>
    <message>
        <source>The user name may have at most %1 characters.</source>
        <translation>使用者名稱最多 %1 個字元。</translation>
    </message>
    <message>
        <source>The password may have at most %1 characters.</source>
        <translation>密碼最多 %1 個字元。</translation>
    </message>
    <message>
        <source>The address may have at most %1 characters.</source>
        <translation>位址最多 %1 個字元。</translation>
    </message>
    <message>
        <source>The port must be a number from 0 to 65535.</source>
        <translation>連接埠必須是 0 到 65535 之間的數字。</translation>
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
        <source>Unknow Error</source>
        <translation>未知錯誤</translation>
    </message>
    <message>
        <source>The user has logined.</source>
        <translation>使用者已登入。</translation>
    </message>
    <message>
        <source>Cann&apos;t find the device.</source>
        <translation>找不到裝置。</translation>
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
        <translation>未登入</translation>
    </message>
    <message>
        <source>Reboot Success</source>
        <translation>重新啟動成功</translation>
    </message>
    <message>
        <source>Reboot Failed</source>
        <translation>重新啟動失敗</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Reboot %1 devices?</source>
        <translation>重新啟動 %1 台設備？</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>重新啟動</translation>
    </message>
    <message>
        <source>Reset %1 devices to factory settings?</source>
        <translation>將 %1 台設備恢復原廠設定？</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>恢復原廠</translation>
    </message>
    <message>
        <source>No web browser could be opened for:</source>
        <translation>無法開啟網頁瀏覽器：</translation>
    </message>
</context>
<context>
    <name>DeviceMaintenance</name>
    <message>
        <source>Login Success</source>
        <translation>登入成功</translation>
    </message>
    <message>
        <source>Reset Config Success</source>
        <translation>恢復原廠設定成功</translation>
    </message>
    <message>
        <source>Reset config unsuccessful</source>
        <translation>恢復原廠設定失敗</translation>
    </message>
</context>
<context>
    <name>DeviceLogin</name>
    <message>
        <source>Login Success</source>
        <translation>登入成功</translation>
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
        <translation>%1 已存在。是否取代？</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>取代</translation>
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
        <translation>無法寫入 %1：%2</translation>
    </message>
</context>
<context>
    <name>LoginPanel</name>
    <message>
        <source>Use for every ONVIF device in the list (site password)</source>
        <translation>用於清單中的所有 ONVIF 裝置（站點密碼）</translation>
    </message>
</context>
<context>
    <name>MaintenancePanel</name>
    <message>
        <source>How far should the ticked ONVIF devices be reset? Soft keeps their network settings; Hard resets those too, so a device may come back at another address.</source>
        <translation>要將勾選的 ONVIF 裝置重設到什麼程度？軟重設保留其網路設定；硬重設連網路設定一併重設，裝置可能以其他位址重新出現。</translation>
    </message>
    <message>
        <source>Soft</source>
        <translation>軟重設</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>硬重設</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
