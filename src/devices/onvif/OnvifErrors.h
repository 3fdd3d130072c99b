#pragma once
// How the ONVIF client reports a failure: a result code, the SDK's own where one fits (so the
// texts of loginErrorText serve ONVIF devices too), and the device's own reason text.
#include "devices/onvif/SoapAnswer.h"

#include <QString>

// Codes beyond the SDK's (DeviceSdk.h); every failure code is below 0 or 0 (SDK_NETWORK_ERROR).
enum OnvifCode : int {
    ONVIF_DEVICE_FAULT = -11390,       // the device refused; OnvifError::reason says why
    ONVIF_BAD_ANSWER = -11391,         // an answer that cannot be read, or is too large
    ONVIF_HTTP_ERROR = -11392,         // an HTTP status without a SOAP fault
    ONVIF_INVALID_VALUE = -11393,      // the device refused a value (ter:InvalidArgVal, InvalidArgs)
    ONVIF_FIRMWARE_REFUSED = -11394,   // the device found the upgrade file invalid (HTTP 415)
    ONVIF_NOT_BACK = -11395,           // the device did not answer again after an upgrade
    ONVIF_CANCELLED = -11396,          // stopped by the caller
    ONVIF_NOT_LOGGED_IN = -11397,      // a row's ONVIF device has no session: log in first
};

struct OnvifError {
    int code = 1;     // > 0: no failure
    QString reason;   // the device's reason text, or what went wrong
};

// The result code for a fault the device sent: not authorised -> SDK_LOGIN_BAD_PASSWORD,
// not supported -> SDK_ERR_NOT_SUPPORTED, a bad value -> ONVIF_INVALID_VALUE, anything else
// ONVIF_DEVICE_FAULT.
int codeForFault(const SoapFault &fault);

// "Reason (env:Sender ter:InvalidArgVal ter:InvalidHostname)", as shown for a fault.
QString faultText(const SoapFault &fault);

// The warning that a device is reached over plain HTTP, where the UsernameToken digest can be
// cracked offline from a capture (translated in the context OnvifSession).
QString plainHttpWarningText(const QString &device);

// True the first time it is asked in this process for this device (its address or MAC), so
// callers say it once per device.
bool firstPlainHttpWarning(const QString &device);
