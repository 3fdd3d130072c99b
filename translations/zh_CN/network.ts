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
</TS>
