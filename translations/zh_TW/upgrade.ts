<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>LeftWidget</name>
    <message>
        <source>Logo programs are for devices of Quillmark&apos;s own protocol; an ONVIF device takes a program file</source>
        <translation>Logo 程式僅適用於 Quillmark 自有協定的裝置；ONVIF 裝置請使用程式檔案</translation>
    </message>
    <message>
        <source>Login Success</source>
        <translation>登入成功</translation>
    </message>
    <message>
        <source>Get Upgrade information failed</source>
        <translation>取得升級資訊失敗</translation>
    </message>
    <message>
        <source>Make Program Failed</source>
        <translation>產生升級程式失敗</translation>
    </message>
    <message>
        <source>Start Upgrade</source>
        <translation>開始升級</translation>
    </message>
    <message>
        <source>Upgrade Failed</source>
        <translation>升級失敗</translation>
    </message>
    <message>
        <source>Send Progress:</source>
        <translation>傳送進度:</translation>
    </message>
    <message>
        <source>Upgrade Progress:</source>
        <translation>升級進度:</translation>
    </message>
    <message>
        <source>Special Firmware,Need Upgrade Twice</source>
        <translation>特殊韌體，需要升級兩次</translation>
    </message>
    <message>
        <source>Upgrade Success</source>
        <translation>升級成功</translation>
    </message>
    <message>
        <source>Upgrade Fail</source>
        <translation>升級失敗</translation>
    </message>
    <message>
        <source>connect Failed:</source>
        <translation>連線失敗:</translation>
    </message>
    <message>
        <source>select Failed:</source>
        <translation>等待失敗:</translation>
    </message>
    <message>
        <source>recv Error:</source>
        <translation>接收錯誤:</translation>
    </message>
    <message>
        <source>Upgrade status connection closed</source>
        <translation>升級狀態連線已關閉</translation>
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
        <source>Choose a file to open</source>
        <translation>選擇要開啟的檔案</translation>
    </message>
    <message>
        <source>Upgrade File(*.bin);;Logo Picture(*.gif *.jpg *.bmp);;Files(*.*)</source>
        <translation>升級檔案(*.bin);;開機畫面圖片(*.gif *.jpg *.bmp);;所有檔案(*.*)</translation>
    </message>
    <message>
        <source>Please Select a Program</source>
        <translation>請選擇升級程式</translation>
    </message>
    <message>
        <source>The program file cannot be read:</source>
        <translation>無法讀取升級程式檔案:</translation>
    </message>
    <message>
        <source>The program file is empty:</source>
        <translation>升級程式檔案為空:</translation>
    </message>
    <message>
        <source>The program file is larger than 2 GiB, more than a device takes:</source>
        <translation>升級程式檔案大於 2 GiB，超出裝置可接收的大小:</translation>
    </message>
    <message>
        <source>Devices are still being upgraded. Press Upgrade again when they have finished.</source>
        <translation>設備仍在升級中。請在升級結束後再按升級。</translation>
    </message>
    <message>
        <source>Devices are still being upgraded. A device whose upgrade is cut off keeps its old firmware or has to be upgraded again. Quit anyway?</source>
        <translation>設備仍在升級中。升級被中斷的設備將保留舊韌體或需要重新升級。仍要結束嗎？</translation>
    </message>
    <message>
        <source>No enough memory</source>
        <translation>記憶體不足</translation>
    </message>
    <message>
        <source>Invaild upgrade packet</source>
        <translation>無效的升級包</translation>
    </message>
    <message>
        <source>Some part upgrade fail</source>
        <translation>部分升級失敗</translation>
    </message>
    <message>
        <source>Invalid hardware</source>
        <translation>硬體不符</translation>
    </message>
    <message>
        <source>Invalid vendor</source>
        <translation>廠商不符</translation>
    </message>
    <message>
        <source>Invalid compalible</source>
        <translation>相容版本不符</translation>
    </message>
    <message>
        <source>Invalid version</source>
        <translation>版本無效</translation>
    </message>
    <message>
        <source>Invalid wifi drive</source>
        <translation>WiFi驅動無效</translation>
    </message>
    <message>
        <source>Unknow error</source>
        <translation>未知錯誤</translation>
    </message>
    <message>
        <source>This file is a picture, but only GIF, JPG and BMP pictures (named .gif, .jpg or .bmp) become a start-up logo; nothing was sent:</source>
        <translation>此檔案是圖片，但只有 GIF、JPG 和 BMP 圖片（以 .gif、.jpg 或 .bmp 命名）才能作為開機畫面；未傳送任何內容：</translation>
    </message>
</context>
</TS>
