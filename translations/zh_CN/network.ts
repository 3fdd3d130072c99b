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
</TS>
