<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>netParamWidget</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>IP Address：</source>
        <translation>IP地址：</translation>
    </message>
    <message>
        <source>Subnet Mask：</source>
        <translation>子网掩码：</translation>
    </message>
    <message>
        <source>Gateway：</source>
        <translation>网关：</translation>
    </message>
    <message>
        <source>SameToPC</source>
        <translation>与电脑同网段</translation>
    </message>
    <message>
        <source>HTTPPort：</source>
        <translation>HTTP端口：</translation>
    </message>
    <message>
        <source>TCPPort：</source>
        <translation>TCP端口：</translation>
    </message>
    <message>
        <source>MAC Address：</source>
        <translation>MAC地址：</translation>
    </message>
    <message>
        <source>CloudID：</source>
        <translation>云ID：</translation>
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
        <translation>高级</translation>
    </message>
    <message>
        <source>adminPsw：</source>
        <translation>admin密码：</translation>
    </message>
</context>
<context>
    <name>NetParamWidget</name>
    <message>
        <source>The password is longer than 32 bytes, more than a device takes. Nothing was written.</source>
        <translation>密码长于 32 字节，超出设备可接受的长度。未写入任何内容。</translation>
    </message>
    <message>
        <source>The known devices file cannot be read</source>
        <translation>已知设备文件无法读取</translation>
    </message>
    <message>
        <source>The device did not prove it knows the password</source>
        <translation>设备未能证明其知道密码</translation>
    </message>
    <message>
        <source>The device&apos;s key has changed</source>
        <translation>设备密钥已改变</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Set Gateway Failed</source>
        <translation>设置网关失败</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>Save successful, and will work after restart?</source>
        <translation>保存成功，重启后生效，是否立即重启？</translation>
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
        <translation>设置配置超时</translation>
    </message>
    <message>
        <source>Set Config Fail</source>
        <translation>设置配置失败</translation>
    </message>
    <message>
        <source>No running network interface with an IPv4 address was found.</source>
        <translation>未找到已启用且带IPv4地址的网络接口。</translation>
    </message>
    <message>
        <source>Every address in the PC's segment answered; none is free.</source>
        <translation>电脑所在网段的所有地址均有应答，没有空闲地址。</translation>
    </message>
    <message>
        <source>The reachability probe could not run, so no address can be proposed.</source>
        <translation>无法进行连通性探测，因此无法推荐地址。</translation>
    </message>
    <message>
        <source>Network is error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>System is busying</source>
        <translation>系统忙</translation>
    </message>
    <message>
        <source>Login timeout</source>
        <translation>登录超时</translation>
    </message>
    <message>
        <source>Password is error</source>
        <translation>密码错误</translation>
    </message>
    <message>
        <source>The user is not existed</source>
        <translation>用户不存在</translation>
    </message>
    <message>
        <source>The user is locked</source>
        <translation>用户已被锁定</translation>
    </message>
    <message>
        <source>The user is in blacklist</source>
        <translation>用户在黑名单中</translation>
    </message>
    <message>
        <source>The user has logined</source>
        <translation>用户已登录</translation>
    </message>
    <message>
        <source>Cann't find the device</source>
        <translation>找不到设备</translation>
    </message>
    <message>
        <source>Unknow Error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Admin Password is error</source>
        <translation>管理员密码错误</translation>
    </message>
    <message>
        <source>No cloud ID</source>
        <translation>无云ID</translation>
    </message>
</context>
<context>
    <name>ModifyIP</name>
    <message>
        <source>ModifyIP</source>
        <translation>批量修改IP</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>BeginIP:</source>
        <translation>起始IP:</translation>
    </message>
    <message>
        <source>Mask:</source>
        <translation>掩码:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>网关:</translation>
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
        <translation>至少需要选择两台设备！</translation>
    </message>
    <message>
        <source>IP address shortage!</source>
        <translation>IP地址不足！</translation>
    </message>
    <message>
        <source>Set Gateway Failed</source>
        <translation>设置网关失败</translation>
    </message>
    <message>
        <source>Please check the user name password is correct!</source>
        <translation>请检查用户名和密码是否正确！</translation>
    </message>
    <message>
        <source>Write these addresses to %1 devices (mask %2, gateway %3)?</source>
        <translation>将这些地址写入 %1 台设备（掩码 %2，网关 %3）？</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>写入</translation>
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
        <translation>窗体</translation>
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
        <translation>与电脑相同</translation>
    </message>
    <message>
        <source>PhoneInfo</source>
        <translation>手机访问</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>DDNSType</source>
        <translation>DDNS类型</translation>
    </message>
    <message>
        <source>Regsiter</source>
        <translation>注册</translation>
    </message>
    <message>
        <source>IsOnline</source>
        <translation>是否在线</translation>
    </message>
    <message>
        <source>DomainName</source>
        <translation>域名</translation>
    </message>
    <message>
        <source>DDNSName</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>ServerName</source>
        <translation>服务器名</translation>
    </message>
    <message>
        <source>ServerPort</source>
        <translation>服务器端口</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>无线</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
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
        <translation>高级</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>询问</translation>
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
        <translation>保存成功，重启后生效，是否立即重启？</translation>
    </message>
    <message>
        <source>%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.</source>
        <translation>%1 必须是IPv4地址：由点分隔的四个0到255之间的数字。</translation>
    </message>
    <message>
        <source>%1 must be a port: a number from 0 to 65535.</source>
        <translation>%1 必须是端口：0到65535之间的数字。</translation>
    </message>
    <message>
        <source>No registration page is known for the DDNS provider "%1".</source>
        <translation>没有DDNS服务商“%1”的注册页面。</translation>
    </message>
    <message>
        <source>The registration page of "%1" is not configured: set its host in section [DDNS] of Config.ini.</source>
        <translation>“%1”的注册页面未配置：请在Config.ini的[DDNS]节中设置其主机。</translation>
    </message>
    <message>
        <source>The registration host of "%1" in Config.ini is not a host name or address (host or host:port).</source>
        <translation>Config.ini中“%1”的注册主机不是主机名或地址（主机或主机:端口）。</translation>
    </message>
    <message>
        <source>The device's WiFi settings could not be read.</source>
        <translation>无法读取设备的无线设置。</translation>
    </message>
    <message>
        <source>Get Ability Failed.</source>
        <translation>获取设备能力失败。</translation>
    </message>
    <message>
        <source>Get DNS Config Failed.</source>
        <translation>获取DNS配置失败。</translation>
    </message>
    <message>
        <source>Get Mobile Config Failed.</source>
        <translation>获取手机访问配置失败。</translation>
    </message>
    <message>
        <source>Get DDNS ABility Failed.</source>
        <translation>获取DDNS类型失败。</translation>
    </message>
    <message>
        <source>Get DDNS Config Failed.</source>
        <translation>获取DDNS配置失败。</translation>
    </message>
    <message>
        <source>Set DNS Config Failed.</source>
        <translation>设置DNS配置失败。</translation>
    </message>
    <message>
        <source>Set Mobile Config Failed.</source>
        <translation>设置手机访问配置失败。</translation>
    </message>
    <message>
        <source>Set DDNS Config Failed.</source>
        <translation>设置DDNS配置失败。</translation>
    </message>
    <message>
        <source>Set WIFI Config Failed.</source>
        <translation>设置无线配置失败。</translation>
    </message>
    <message>
        <source>Set DHCP Config Failed.</source>
        <translation>设置DHCP配置失败。</translation>
    </message>
    <message>
        <source>Apply to ticked devices</source>
        <translation>应用到勾选的设备</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>Mobile port</source>
        <translation>手机端口</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Tick the settings to apply first.</source>
        <translation>请先勾选要应用的设置。</translation>
    </message>
    <message>
        <source>Tick the devices to apply the settings to in the device list first.</source>
        <translation>请先在设备列表中勾选要应用设置的设备。</translation>
    </message>
    <message>
        <source>Settings applied to %1 of %2 devices; the status column tells how each one went.</source>
        <translation>设置已应用到 %2 台设备中的 %1 台；各设备的结果见状态列。</translation>
    </message>
    <message>
        <source>Saved: %1.</source>
        <translation>已保存：%1。</translation>
    </message>
    <message>
        <source>Nothing was changed, so nothing was written.</source>
        <translation>没有更改，因此未写入任何内容。</translation>
    </message>
    <message>
        <source>mobile port</source>
        <translation>手机端口</translation>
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
        <translation>搜索</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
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
        <translation>加密类型</translation>
    </message>
    <message>
        <source>KeyType</source>
        <translation>密钥类型</translation>
    </message>
    <message>
        <source>PPPoEPassword</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>IPAddress</source>
        <translation>IP地址</translation>
    </message>
    <message>
        <source>NetMask</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>DefaultGateway</source>
        <translation>默认网关</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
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
        <translation>无线设置</translation>
    </message>
    <message>
        <source>SSID</source>
        <translation>SSID</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>认证方式</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>信号</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>%1 must be an IPv4 address: four numbers from 0 to 255 joined by dots.</source>
        <translation>%1 必须是IPv4地址：由点分隔的四个0到255之间的数字。</translation>
    </message>
    <message>
        <source>Set Gateway Failed</source>
        <translation>设置网关失败</translation>
    </message>
    <message>
        <source>No Signal</source>
        <translation>无信号</translation>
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
        <translation>极好</translation>
    </message>
    <message>
        <source>Please select the devices to configure(Same type)</source>
        <translation>请选择要配置的设备（同类型）</translation>
    </message>
    <message>
        <source>No Power</source>
        <translation>没有权限</translation>
    </message>
    <message>
        <source>Get Config failed!</source>
        <translation>获取配置失败！</translation>
    </message>
</context>
<context>
    <name>SettingsCopy</name>
    <message>
        <source>Copying settings...</source>
        <translation>正在复制设置...</translation>
    </message>
    <message>
        <source>Settings copied; they work after a restart</source>
        <translation>设置已复制，重启后生效</translation>
    </message>
    <message>
        <source>Settings already the same</source>
        <translation>设置已相同</translation>
    </message>
    <message>
        <source>Settings copied</source>
        <translation>设置已复制</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>mobile port</source>
        <translation>手机端口</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>(not offered by the device: %1)</source>
        <translation>（设备不支持：%1）</translation>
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
        <translation>文件没有标题行</translation>
    </message>
    <message>
        <source>the column %1 is named twice</source>
        <translation>列 %1 出现了两次</translation>
    </message>
    <message>
        <source>the header names no column %1</source>
        <translation>标题行中没有列 %1</translation>
    </message>
    <message>
        <source>the file lists no device</source>
        <translation>文件中没有设备</translation>
    </message>
    <message>
        <source>%1 fields where the header has %2</source>
        <translation>有 %1 个字段，而标题行有 %2 个</translation>
    </message>
    <message>
        <source>MAC %1 is not a MAC address (six pairs of hexadecimal digits)</source>
        <translation>MAC %1 不是 MAC 地址（六组十六进制数字）</translation>
    </message>
    <message>
        <source>%1 %2 is not an IPv4 address (four numbers 0-255)</source>
        <translation>%1 %2 不是 IPv4 地址（四个 0-255 的数字）</translation>
    </message>
    <message>
        <source>Mask %1 is not a subnet mask</source>
        <translation>掩码 %1 不是子网掩码</translation>
    </message>
    <message>
        <source>IP %1 is the network or broadcast address of its subnet</source>
        <translation>IP %1 是其子网的网络地址或广播地址</translation>
    </message>
    <message>
        <source>Gateway %1 is outside the subnet of %2</source>
        <translation>网关 %1 不在 %2 的子网内</translation>
    </message>
    <message>
        <source>Gateway %1 is the device's own address</source>
        <translation>网关 %1 是设备自身的地址</translation>
    </message>
    <message>
        <source>%1 %2 is not a port (1 to 65535)</source>
        <translation>%1 %2 不是端口（1 到 65535）</translation>
    </message>
    <message>
        <source>MAC %1 is already planned on line %2</source>
        <translation>MAC %1 已在第 %2 行规划</translation>
    </message>
    <message>
        <source>IP %1 is already planned on line %2</source>
        <translation>IP %1 已在第 %2 行规划</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>文件大于 %1 字节</translation>
    </message>
</context>
<context>
    <name>CommissionDialog</name>
    <message>
        <source>Type the first address, the mask and the gateway, then press Plan.</source>
        <translation>输入起始地址、掩码和网关，然后按“规划”。</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>Not found by the search: %1</source>
        <translation>搜索未找到：%1</translation>
    </message>
    <message>
        <source>Address plan</source>
        <translation>地址规划</translation>
    </message>
    <message>
        <source>First address</source>
        <translation>起始地址</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>掩码</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>规划</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Present address</source>
        <translation>当前地址</translation>
    </message>
    <message>
        <source>Planned address</source>
        <translation>规划地址</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>检查</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>验证</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>The first address and the mask must be IPv4 addresses (four numbers 0-255).</source>
        <translation>起始地址和掩码必须是 IPv4 地址（四个 0-255 的数字）。</translation>
    </message>
    <message>
        <source>The gateway must be an IPv4 address (four numbers 0-255).</source>
        <translation>网关必须是 IPv4 地址（四个 0-255 的数字）。</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Write the planned addresses to %1 devices?</source>
        <translation>将规划的地址写入 %1 台设备？</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>写入</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>%1 of %2 devices answer at their planned address.</source>
        <translation>%2 台设备中有 %1 台在规划的地址上应答。</translation>
    </message>
    <message>
        <source>The listed devices and the gateway hold the other addresses.</source>
        <translation>其余地址已被列表中的设备和网关占用。</translation>
    </message>
    <message>
        <source>%1 addresses answered the probe and were passed over (%2 to %3): other hosts use them, or something on the network answers for every address.</source>
        <translation>%1 个地址响应了探测，已跳过（%2 至 %3）：这些地址被其他主机使用，或网络上有设备应答所有地址。</translation>
    </message>
    <message>
        <source>Whether the planned address is free: not held by a listed device or the gateway, not planned twice, and silent to a probe on the network.</source>
        <translation>计划地址是否空闲：未被列表中的设备或网关占用、未重复计划，且网络探测无应答。</translation>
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
        <translation>请勾选要规划地址的设备。</translation>
    </message>
    <message>
        <source>Import Plan</source>
        <translation>导入规划</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>……另有 %1 条</translation>
    </message>
    <message>
        <source>The file lists no device.</source>
        <translation>文件中没有设备。</translation>
    </message>
    <message>
        <source>%1 cannot be used; nothing is written.</source>
        <translation>无法使用 %1；未写入任何内容。</translation>
    </message>
</context>
<context>
    <name>CommissionPlan</name>
    <message>
        <source>%1 is not an IPv4 address</source>
        <translation>%1 不是 IPv4 地址</translation>
    </message>
    <message>
        <source>not probed yet</source>
        <translation>尚未探测</translation>
    </message>
    <message>
        <source>free</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>不变</translation>
    </message>
    <message>
        <source>%1 is held by the device %2</source>
        <translation>%1 已被设备 %2 占用</translation>
    </message>
    <message>
        <source>%1 is planned for another device too</source>
        <translation>%1 也被规划给了另一台设备</translation>
    </message>
    <message>
        <source>%1 answers on the network: in use</source>
        <translation>%1 在网络上有应答：已被使用</translation>
    </message>
    <message>
        <source>the probe could not run</source>
        <translation>无法进行探测</translation>
    </message>
    <message>
        <source>%1 is not a host address of the subnet, or is the gateway</source>
        <translation>%1 不是该子网的主机地址，或者是网关</translation>
    </message>
    <message>
        <source>written</source>
        <translation>已写入</translation>
    </message>
    <message>
        <source>saved; takes effect after a restart</source>
        <translation>已保存；重启后生效</translation>
    </message>
    <message>
        <source>refused (%1)</source>
        <translation>被拒绝（%1）</translation>
    </message>
    <message>
        <source>answers</source>
        <translation>有应答</translation>
    </message>
    <message>
        <source>did not answer</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>answers at %1</source>
        <translation>在 %1 应答</translation>
    </message>
    <message>
        <source>Every planned address is free.</source>
        <translation>所有规划的地址均空闲。</translation>
    </message>
    <message>
        <source>No device to plan.</source>
        <translation>没有要规划的设备。</translation>
    </message>
    <message>
        <source>The start address, mask and gateway do not form a subnet with the start address as a host.</source>
        <translation>起始地址、掩码和网关不能构成以起始地址为主机的子网。</translation>
    </message>
    <message>
        <source>The subnet has too few free addresses from the start address on.</source>
        <translation>从起始地址起，该子网的空闲地址不足。</translation>
    </message>
    <message>
        <source>The probe could not run, so the planned addresses were not checked.</source>
        <translation>无法进行探测，因此未检查规划的地址。</translation>
    </message>
    <message>
        <source>Some planned addresses are taken; nothing is written.</source>
        <translation>部分规划的地址已被占用；未写入任何内容。</translation>
    </message>
</context>
<context>
    <name>OnvifDeviceView</name>
    <message>
        <source>Set time from this PC</source>
        <translation>从此电脑设置时间</translation>
    </message>
    <message>
        <source>Sets the device clock to this PC&apos;s time (UTC).</source>
        <translation>将设备时钟设为本电脑的时间（UTC）。</translation>
    </message>
    <message>
        <source>RTSP addresses:</source>
        <translation>RTSP 地址：</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Reading the camera&apos;s streams and picture...</source>
        <translation>正在读取摄像机的码流和画面...</translation>
    </message>
    <message>
        <source>The device offers no media profile.</source>
        <translation>设备未提供媒体配置。</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The device clock now shows this PC&apos;s time.</source>
        <translation>设备时钟已与本电脑时间一致。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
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
        <translation>高级设置</translation>
    </message>
    <message>
        <source>NTP servers</source>
        <translation>NTP 服务器</translation>
    </message>
    <message>
        <source>Addresses or host names, separated by spaces</source>
        <translation>地址或主机名，以空格分隔</translation>
    </message>
    <message>
        <source>Host name</source>
        <translation>主机名</translation>
    </message>
    <message>
        <source>PhoneInfo</source>
        <translation>手机访问</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>无线</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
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
        <translation>保存成功</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be used here.</source>
        <translation>此处不能使用“%1”。</translation>
    </message>
</context>
<context>
    <name>SettingsChecks</name>
    <message>
        <source>%1 may have at most %2 bytes</source>
        <translation>%1 最多只能有 %2 个字节</translation>
    </message>
    <message>
        <source>%1 must not hold control characters</source>
        <translation>%1 不能包含控制字符</translation>
    </message>
    <message>
        <source>%1 must be a server&apos;s address, not %2</source>
        <translation>%1 必须是服务器地址，不能是 %2</translation>
    </message>
    <message>
        <source>%1 must be a port from 1 to 65535, not %2</source>
        <translation>%1 必须是 1 到 65535 之间的端口，不能是 %2</translation>
    </message>
    <message>
        <source>%1 must be a subnet mask (ones, then zeros: /1 to /30), not %2</source>
        <translation>%1 必须是子网掩码（先 1 后 0：/1 到 /30），不能是 %2</translation>
    </message>
</context>
</TS>
