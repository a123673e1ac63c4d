/*
 * Maps between request names, endpoints and metric labels through fixed tables, so that unknown
 * names share one label.
 */
#include "http/ServedEndpoint.h"

namespace morlix::server {

const std::array<const char*, servedEndpointCount>& servedEndpointLabels()
{
    // A label's position is its enumerator's value, so both lists must change together. A
    // forgotten label compiles and leaves a null pointer at the end.
    static constexpr std::array<const char*, servedEndpointCount> labels = {
        "config_ini", "code_list", "notice", "quote", "chart",     "online",  "login",   "userinfo", "money",
        "stocks",     "order",     "orders", "deals", "community", "healthz", "metrics", "other"};
    return labels;
}

ServedEndpoint applicationEndpointOf(QByteArrayView dllName)
{
    struct Named
    {
        QByteArrayView name;
        ServedEndpoint endpoint;
    };
    static constexpr Named names[] = {
        {"login.dll", ServedEndpoint::Login},   {"userinfo.dll", ServedEndpoint::UserInfo},
        {"money.dll", ServedEndpoint::Money},   {"stocks.dll", ServedEndpoint::Stocks},
        {"wt.dll", ServedEndpoint::Order},      {"entrust.dll", ServedEndpoint::OrderList},
        {"deal.dll", ServedEndpoint::DealList},
    };
    for (const Named& named : names) {
        // The match is exact, letter case included: "Login.dll" counts as Other.
        if (named.name == dllName)
            return named.endpoint;
    }
    return ServedEndpoint::Other;
}

} // namespace morlix::server
