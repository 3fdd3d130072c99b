<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>NO.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP地址</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Destribe</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>Mac Address</source>
        <translation>MAC地址</translation>
    </message>
    <message>
        <source>CloudID</source>
        <translation>云ID</translation>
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
        <translation>类型</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>Logging in...</source>
        <translation>正在登录...</translation>
    </message>
    <message>
        <source>An ONVIF device, logged in as %1.</source>
        <translation>ONVIF 设备，已以 %1 登录。</translation>
    </message>
    <message>
        <source>%1; plain HTTP</source>
        <translation>%1；明文 HTTP</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>UnSelect All</source>
        <translation>全不选</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>AddDevice</source>
        <translation>添加设备</translation>
    </message>
    <message>
        <source>Web</source>
        <translation>网页</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>ResetConfig</source>
        <translation>恢复出厂</translation>
    </message>
    <message>
        <source>AutoconfigIP</source>
        <translation>自动配置IP</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>FileName：</source>
        <translation>文件名：</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>OnlineUpgrade:</source>
        <translation>在线升级：</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>The search reached its limit: %1 devices are listed, and more devices may have answered than the list shows.</source>
        <translation>搜索已达到上限：已列出 %1 台设备，可能还有更多设备应答但未在列表中显示。</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>本协议</translation>
    </message>
    <message>
        <source>More devices answered from %1 than one address may add (SearchAnswersPerSource); the rest of its answers are not listed.</source>
        <translation>来自 %1 的应答设备超过了单个地址可添加的数量（SearchAnswersPerSource）；其余应答未列出。</translation>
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
        <translation>确定</translation>
    </message>
    <message>
        <source>Devices in the list are still being reset or upgraded. Search again when they have finished.</source>
        <translation>列表中的设备仍在恢复出厂设置或升级，请在完成后再搜索。</translation>
    </message>
    <message>
        <source>Ranges, e.g. 10.1.2.1-254, 10.1.3.0/24</source>
        <translation>地址范围，例如 10.1.2.1-254, 10.1.3.0/24</translation>
    </message>
    <message>
        <source>The search is also sent to each of these addresses (at most %1): addresses, ranges FIRST-LAST and networks ADDRESS/BITS, separated by commas. Leave empty to search the local network only.</source>
        <translation>搜索也会发送到这些地址中的每一个（最多 %1 个）：地址、范围 起始-结束 和网络 地址/位数，用逗号分隔。留空则只搜索本地网络。</translation>
    </message>
    <message>
        <source>Stop (%1 s)</source>
        <translation>停止（%1 秒）</translation>
    </message>
    <message>
        <source>The search ranges cannot be used: %1</source>
        <translation>无法使用搜索范围：%1</translation>
    </message>
    <message>
        <source>An ONVIF device: double-click to log in. Once logged in it can be ticked.</source>
        <translation>ONVIF 设备：双击登录。登录后即可勾选。</translation>
    </message>
</context>
<context>
    <name>SearchRanges</name>
    <message>
        <source>'%1': %2 is not a device address</source>
        <translation>“%1”：%2 不是设备地址</translation>
    </message>
    <message>
        <source>'%1' is not an address, a range FIRST-LAST or a network ADDRESS/BITS</source>
        <translation>“%1”不是地址、范围 起始-结束 或网络 地址/位数</translation>
    </message>
    <message>
        <source>'%1': the last address comes before the first</source>
        <translation>“%1”：结束地址在起始地址之前</translation>
    </message>
    <message>
        <source>'%1': the network needs 8 to 32 bits after the slash</source>
        <translation>“%1”：网络的斜杠后需要 8 到 32 位</translation>
    </message>
    <message>
        <source>an empty entry between commas</source>
        <translation>逗号之间有空项</translation>
    </message>
    <message>
        <source>more than %1 addresses in all</source>
        <translation>总共超过 %1 个地址</translation>
    </message>
</context>
<context>
    <name>DeviceKind</name>
    <message>
        <source>ONVIF devices have no such setting</source>
        <translation>ONVIF 设备没有此设置</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
    <message>
        <source>No Login</source>
        <translation>未登录</translation>
    </message>
    <message>
        <source>Import Plan</source>
        <translation>导入规划</translation>
    </message>
    <message>
        <source>Address Plan</source>
        <translation>地址规划</translation>
    </message>
    <message>
        <source>Filter by address, MAC, cloud ID, version or date</source>
        <translation>按地址、MAC、云ID、版本或日期筛选</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
</context>
<context>
    <name>SearchMarks</name>
    <message>
        <source>MAC conflict</source>
        <translation>MAC 冲突</translation>
    </message>
    <message>
        <source>Address mismatch</source>
        <translation>地址不符</translation>
    </message>
    <message>
        <source>Not where pinned</source>
        <translation>不在固定地址</translation>
    </message>
    <message>
        <source>More than one answer announces the MAC %1: another host may be answering in this device's name. Log in only to the device whose key is the one pinned.</source>
        <translation>有多个应答声明 MAC %1：可能有其他主机冒充此设备应答。请只登录密钥与已固定密钥一致的设备。</translation>
    </message>
    <message>
        <source>This answer came from %1 but announces the address %2: another host may be answering in this device's name.</source>
        <translation>此应答来自 %1，却声明地址为 %2：可能有其他主机冒充此设备应答。</translation>
    </message>
    <message>
        <source>The key of the device with the MAC %1 is pinned, and it was last logged in to at %2; this answer came from %3. Unless the device was moved, another host is answering in its name.</source>
        <translation>MAC 为 %1 的设备密钥已固定，上次登录时位于 %2；此应答来自 %3。除非设备已被移动，否则是其他主机在冒充它应答。</translation>
    </message>
</context>
<context>
    <name>OnvifSession</name>
    <message>
        <source>%1 is reached over plain HTTP: anyone who captures the traffic can crack the password digest offline. Use HTTPS on the device where it offers it.</source>
        <translation>%1 通过明文 HTTP 访问：任何截获流量的人都可以离线破解密码摘要。如果设备支持，请在设备上使用 HTTPS。</translation>
    </message>
</context>
<context>
    <name>DeviceRowCells</name>
    <message>
        <source>... and %1 more</source>
        <translation>……另外还有 %1 台</translation>
    </message>
</context>
</TS>
