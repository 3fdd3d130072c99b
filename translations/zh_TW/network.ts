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
</context>
</TS>
