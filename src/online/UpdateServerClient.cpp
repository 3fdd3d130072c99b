/*
 * Stores the server address and the limits every exchange reads.
 */
#include "online/UpdateServerClient.h"

UpdateServerClient::UpdateServerClient(UpdateServerAddress server, ExchangeLimits limits_)
    : address(std::move(server)), limits(limits_)
{
}
