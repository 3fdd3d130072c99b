// The ONVIF SOAP answer reader: any bytes a device (or whoever answers in its place) sends.
#include "devices/onvif/OnvifErrors.h"
#include "devices/onvif/SoapAnswer.h"

#include <cstdint>

namespace {

int countNodes(const SoapNode &node, int depth)
{
    if (depth > kMaxSoapDepth)
        __builtin_trap();
    int count = 1;
    for (const SoapNode &child : node.children)
        count += countNodes(child, depth + 1);
    return count;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const SoapAnswer answer = readSoapAnswer(bytes);
    switch (answer.kind) {
    case SoapAnswer::Body:
        if (countNodes(answer.body, 3) > kMaxSoapElements || answer.body.text.size() > kMaxSoapTextLength)
            __builtin_trap();
        (void)answer.body.textAt(QStringLiteral("DNSInformation/DNSManual/IPv4Address"));
        break;
    case SoapAnswer::Fault:
        if (answer.fault.reason.size() > 512)
            __builtin_trap();
        (void)codeForFault(answer.fault);
        (void)faultText(answer.fault);
        break;
    case SoapAnswer::Malformed:
        if (answer.problem.isEmpty())
            __builtin_trap();
        break;
    }
    return 0;
}
