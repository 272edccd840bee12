// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary replies of the support endpoint: the first two bytes pick the HTTP status, the rest
// is the body. Nothing may crash or hang, success needs a 2xx status, and the user always gets
// a message to read.

#include "FuzzSupport.h"
#include "services/SupportRequestClient.h"

using kelvor::SupportRequestClient;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto status = size >= 2 ? 100 + ((data[0] << 8 | data[1]) % 500) : 200;
    const auto body = size >= 2 ? fuzz::textOf (data + 2, size - 2) : juce::String();
    const auto response = SupportRequestClient::interpretReply (status, body);

    if (response.ok && (status < 200 || status > 299))
        fuzz::fail ("a reply outside 2xx counted as sent");

    if (response.message.isEmpty())
        fuzz::fail ("a reply left the user without a message");

    if (response.statusCode != status)
        fuzz::fail ("the status was not kept");

    return 0;
}
