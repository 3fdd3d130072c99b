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
</context>
<context>
    <name>LeftWidget</name>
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
        <source>Devices in the list are still being reset or upgraded. Search again when they have finished.</source>
        <translation>列表中的设备仍在恢复出厂设置或升级，请在完成后再搜索。</translation>
    </message>
    <message>
        <source>The search reached its limit: %1 devices are listed, and more devices may have answered than the list shows.</source>
        <translation>搜索已达到上限：已列出 %1 台设备，可能还有更多设备应答但未在列表中显示。</translation>
    </message>
</context>
<context>
    <name>LeftWidget</name>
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
</TS>
